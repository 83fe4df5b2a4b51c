// The rhythm of playback: which tones and silences a text or a Morse notation gives.
#include "morse/MorseDictionary.h"
#include "settings/MorseTiming.h"
#include "settings/ParamTable.h"
#include "sound/PlaybackSchedule.h"

#include <QtTest>

using Schedule = QList<PlaybackSegment>;

namespace {
PlaybackSegment dot(qint64 ms)
{
    return {PlaybackSegment::Dot, ms};
}
PlaybackSegment dash(qint64 ms)
{
    return {PlaybackSegment::Dash, ms};
}
PlaybackSegment gap(qint64 ms)
{
    return {PlaybackSegment::Silence, ms};
}

// The default timing in milliseconds: dot 500, dash 1500, element gap 2000, character gap
// 2500, word gap 3500.
const MorseTimings Defaults{500, 1500, 2000, 2500, 3500};
} // namespace

QT_BEGIN_NAMESPACE
namespace QTest {
// QCOMPARE calls this to print segments that differ, for instance "dot 500". The text is
// duplicated on the heap because the temporary QByteArray dies with the statement; Qt Test frees
// the copy.
template <> char *toString(const PlaybackSegment &s)
{
    const char *kind = s.kind == PlaybackSegment::Dot    ? "dot"
                       : s.kind == PlaybackSegment::Dash ? "dash"
                                                         : "gap";
    return qstrdup(QByteArray(kind).append(' ').append(QByteArray::number(s.ms)).constData());
}
} // namespace QTest
QT_END_NAMESPACE

class TestPlaybackSchedule : public QObject
{
    Q_OBJECT
private slots:
    void schedule_data();
    void schedule();
    void times_data();
    void times();
    void standardTimings_data();
    void standardTimings();
};

void TestPlaybackSchedule::schedule_data()
{
    QTest::addColumn<QByteArray>("dictionary");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isMorse");
    QTest::addColumn<MorseTimings>("times");
    QTest::addColumn<Schedule>("expected");

    // There are no lower-case entries, and one symbol is two characters long; rows below depend on
    // both.
    const QByteArray latin = "A .-\nB -...\nE .\nAB --\n";
    // Every tone is followed by an element gap, even the last one of a character. The character
    // gap is added to it, so 2000 + 2500 = 4500 ms of silence follow the dash.
    QTest::newRow("text A: tones, element gaps, then the character gap")
        << latin << QByteArray("A") << false << Defaults
        << Schedule{dot(500), gap(2000), dash(1500), gap(2000), gap(2500)};
    QTest::newRow("empty text sounds nothing")
        << latin << QByteArray() << false << Defaults << Schedule{};
    // The letters find no entry and add nothing, but the space still yields its word gap.
    QTest::newRow("lower-case text with upper-case dictionary sounds nothing")
        << latin << QByteArray("ab e") << false << Defaults << Schedule{gap(3500)};
    // Text is looked up one character at a time, so neither A nor B is found and the entry AB is
    // never reached.
    QTest::newRow("symbol of several characters is never played")
        << QByteArray("AB --\n") << QByteArray("AB") << false << Defaults << Schedule{};
    // Silences add up: 2000 + 2500 + 3500 = 8000 ms lie between the two dots.
    QTest::newRow("space between words is one word gap")
        << latin << QByteArray("E E") << false << Defaults
        << Schedule{dot(500), gap(2000), gap(2500), gap(3500), dot(500), gap(2000), gap(2500)};
    QTest::newRow("character without entry and line break are skipped without pause")
        << latin << QByteArray("E?\nE") << false << Defaults
        << Schedule{dot(500), gap(2000), gap(2500), dot(500), gap(2000), gap(2500)};
    // The two bytes are one UTF-8 character. A lookup byte by byte would find nothing.
    QTest::newRow("Cyrillic letter is looked up whole")
        << QByteArray("\xD0\x90 .-\n") << QByteArray("\xD0\x90") << false << Defaults
        << Schedule{dot(500), gap(2000), dash(1500), gap(2000), gap(2500)};
    // The entry exists, but x is neither dot nor dash. The character gap depends on finding the
    // entry, not on sounding a tone.
    QTest::newRow("code of other signs still ends with the character gap")
        << QByteArray("Q x\n") << QByteArray("Q") << false << Defaults << Schedule{gap(2500)};
    // In Morse input a space gives the word gap directly, and no character gap is ever added.
    QTest::newRow("Morse dot space dash")
        << latin << QByteArray(". -") << true << Defaults
        << Schedule{dot(500), gap(2000), gap(3500), dash(1500), gap(2000)};
    QTest::newRow("Morse line breaks and letters cause no pause")
        << latin << QByteArray(".\r\nA-") << true << Defaults
        << Schedule{dot(500), gap(2000), dash(1500), gap(2000)};
    QTest::newRow("Morse three spaces between words pause three word gaps")
        << latin << QByteArray(".   .") << true << MorseTimings{10, 30, 10, 30, 70}
        << Schedule{dot(10), gap(10), gap(70), gap(70), gap(70), dot(10), gap(10)};
    // Negative times are raised to 0, but their segments stay in the list, so its length does not
    // depend on the timing.
    QTest::newRow("negative times count as silence of 0")
        << latin << QByteArray("E") << false << MorseTimings{60, 180, -5, -1, 420}
        << Schedule{dot(60), gap(0), gap(0)};
}

void TestPlaybackSchedule::schedule()
{
    QFETCH(QByteArray, dictionary);
    QFETCH(QByteArray, text);
    QFETCH(bool, isMorse);
    QFETCH(MorseTimings, times);
    QFETCH(Schedule, expected);

    // A new dictionary is loaded for each row, before the schedule is built from it, so entries
    // cannot leak between rows.
    TMorseCodesArray codes;
    codes.loadFromBytes(dictionary);
    QCOMPARE(BuildPlaybackSchedule(text, isMorse, times, codes), expected);
}

void TestPlaybackSchedule::times_data()
{
    QTest::addColumn<QStringList>("settings"); // row=value
    QTest::addColumn<QList<qint64>>("expected");

    // With no settings changed, the other times are multiples of the 500 ms dot: 3, 4, 5 and 7
    // times give 1500, 2000, 2500 and 3500.
    QTest::newRow("defaults in dot units")
        << QStringList{} << QList<qint64>{500, 1500, 2000, 2500, 3500};
    // Row 10 set to 1 turns the multiplication off: the dash is 300 ms as written, and the
    // untouched defaults 4, 5 and 7 are now taken as milliseconds.
    QTest::newRow("millisecond mode: dash 300 whatever the dot time")
        << QStringList{QStringLiteral("10=1"), QStringLiteral("11=80"), QStringLiteral("12=300")}
        << QList<qint64>{80, 300, 4, 5, 7};
    QTest::newRow("dot time 0 counts as 500")
        << QStringList{QStringLiteral("11=0")} << QList<qint64>{500, 1500, 2000, 2500, 3500};
    QTest::newRow("negative dot time counts as 500")
        << QStringList{QStringLiteral("11=-20")} << QList<qint64>{500, 1500, 2000, 2500, 3500};
    // 100000 times 100000 is 10000000000, far above the int32 maximum of 2147483647, so the
    // product must be formed in 64 bits.
    QTest::newRow("dot-unit product beyond 32 bits does not wrap")
        << QStringList{QStringLiteral("11=100000"), QStringLiteral("15=100000")}
        << QList<qint64>{100000, 300000, 400000, 500000, 10000000000};
}

void TestPlaybackSchedule::times()
{
    QFETCH(QStringList, settings);
    QFETCH(QList<qint64>, expected);

    ParamTable table;
    // "11=80" is split at the equals sign into row 11 and cell text "80".
    for (const QString &item : settings)
        table.SetParam(item.section(u'=', 0, 0).toInt(), item.section(u'=', 1));
    const MorseTimings t = ReadMorseTimings(table);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QList<qint64>{t.DotTime, t.DashTime, t.RejectTime, t.CharGapTime, t.WordGapTime}),
             expected);
}

// The unit is 1200 ms divided by the words per minute. Gaps are stored as the part added to the
// shorter ones, since playback emits them one after another.
void TestPlaybackSchedule::standardTimings_data()
{
    QTest::addColumn<int>("wpm");
    QTest::addColumn<int>("overall");
    // dot, dash, element gap, character gap beyond it, word gap beyond both.
    QTest::addColumn<QList<qint64>>("expected");
    // 1200 / 20 = 60. A full character gap of 3 units is 60 + 120 = 180 ms, and a word gap of 7
    // units is 60 + 120 + 240 = 420 ms.
    QTest::newRow("20 WPM: a 60 ms unit") << 20 << 20 << QList<qint64>{60, 180, 60, 120, 240};
    QTest::newRow("12 WPM: a 100 ms unit") << 12 << 12 << QList<qint64>{100, 300, 100, 200, 400};
    // The overall speed can only stretch the gaps; 30 over 20 gives the same result as 20 over 20.
    QTest::newRow("an overall speed above the character speed changes nothing")
        << 20 << 30 << QList<qint64>{60, 180, 60, 120, 240};
    // 25 WPM characters, "PARIS " in 6 s: 31 units of 48 ms, 4 gaps of 712.4 ms, one of 1662.3.
    QTest::newRow("Farnsworth 25/10") << 25 << 10 << QList<qint64>{48, 144, 48, 664, 950};
}

void TestPlaybackSchedule::standardTimings()
{
    QFETCH(int, wpm);
    QFETCH(int, overall);
    QFETCH(QList<qint64>, expected);
    const MorseTimings t = StandardTimings(wpm, overall);
    QCOMPARE((QList<qint64>{t.DotTime, t.DashTime, t.RejectTime, t.CharGapTime, t.WordGapTime}),
             expected);
}

QTEST_GUILESS_MAIN(TestPlaybackSchedule)
#include "tst_playback_schedule.moc"
