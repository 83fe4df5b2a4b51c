// Speed tracking on a fake clock: texts keyed at speeds the decoder is not told (steps, drift,
// Farnsworth spacing, a pause and another hand, a slow dash, contact bounces, the 5 and 60 WPM
// bounds) go through the keying protocol and the decoder exactly as the window keys them, and
// must come out as they were sent; the whole-character decision and the fist figures on their
// own.
#include "morse/CharacterFit.h"
#include "morse/FistStatistics.h"
#include "morse/KeyingReplay.h"
#include "morse/MorseDictionary.h"
#include "morse/ScaleFit.h"
#include "morse/TextDistance.h"

#include <QRandomGenerator>

#include <QtTest>

namespace {

const TMorseCodesArray &dictionary()
{
    static const TMorseCodesArray d = [] {
        TMorseCodesArray codes;
        LoadDictionaryFile(codes, QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat"));
        return codes;
    }();
    return d;
}

// A hand that stretches and shortens its lengths by up to about a tenth, always the same way.
const QList<double> Uneven = {1.00, 1.08, 0.93, 1.05, 0.96, 1.11, 0.90, 1.02, 0.97, 1.06};

// How `text` is keyed: key-down lengths positive, key-up lengths negative (ms). `wpm` gives
// the speed of character i; a Farnsworth overall speed stretches the gaps between characters
// and words; every length is multiplied by the next factor of `hand`.
struct Keying
{
    QList<qint64> lengths;
    QList<qsizetype> starts; // where each character's lengths begin
    int character = 0;
    int factor = 0;

    void add(const QString &text, const std::function<double(int)> &wpm,
             const QList<double> &hand = Uneven, double farnsworth = 0)
    {
        auto length = [&](double ms) {
            return std::max<qint64>(1, qRound64(ms * hand[factor++ % hand.size()]));
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u' ')
                continue;
            const double speed = wpm(character++);
            const double unit = UnitMs(speed);
            const MorseRhythm rhythm =
                farnsworth > 0 ? FarnsworthRhythm(speed, farnsworth) : StandardRhythm;
            const double charGap = rhythm.charGap * unit, wordGap = rhythm.wordGap * unit;
            starts << lengths.size();
            const QByteArray code = *dictionary().FindCodeBySymbol(text.mid(i, 1).toUtf8());
            for (qsizetype e = 0; e < code.size(); ++e) {
                lengths << length((code[e] == '-' ? rhythm.dash : 1) * unit);
                const bool last = e + 1 == code.size();
                const bool wordEnds = i + 1 >= text.size() || text[i + 1] == u' ';
                lengths << -length(!last ? rhythm.elementGap * unit : wordEnds ? wordGap : charGap);
            }
        }
    }
    void pause(qint64 ms) { lengths.last() -= ms; }
};

std::function<double(int)> constant(double wpm)
{
    return [wpm](int) { return wpm; };
}

struct Decoded
{
    QString text;
    int wpm;
};

Decoded decode(const QList<qint64> &lengths, int startWpm)
{
    DecoderSettings settings;
    settings.SpeedTracking = true;
    settings.StartWpm = startWpm;
    KeyingReplay replay(settings, dictionary());
    replay.start();
    replay.key(lengths);
    replay.finish();
    return {replay.text().trimmed(), replay.protocol().tracker()->wpm()};
}

} // namespace

class TestSpeedTracking : public QObject
{
    Q_OBJECT
private slots:
    void trackedKeying_data();
    void trackedKeying();
    void previewAndReadoutFollowTheHand();
    void keyerElementsGoStraightIn();
    void wholeCharacterDecision_data();
    void wholeCharacterDecision();
    void fistFigures();
    void keptLengthsAreTheKeyedOnes();
    void scaleFitFindsTheCheapestCandidate_data();
    void scaleFitFindsTheCheapestCandidate();
};

void TestSpeedTracking::trackedKeying_data()
{
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<int>("startWpm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("errors"); // edits from the text sent, at most
    QTest::addColumn<int>("minWpm"); // the speed tracked at the end
    QTest::addColumn<int>("maxWpm");

    const QString text = QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 73");
    int errors = 0;
    auto row = [&](const char *name, const Keying &k, int start, int low, int high,
                   const QString &expected = {}) {
        QTest::newRow(name) << k.lengths << start << (expected.isEmpty() ? text : expected)
                            << errors << low << high;
        errors = 0;
    };
    {
        Keying k;
        k.add(text, constant(20));
        row("20 WPM, tracking from 15", k, 15, 19, 21);
    }
    {
        Keying k;
        k.add(text, constant(60));
        row("60 WPM, tracking from 15", k, 15, 57, 60);
    }
    {
        Keying k;
        k.add(text, constant(5));
        row("5 WPM, tracking from 15", k, 15, 5, 6);
    }
    {
        Keying k;
        k.add(text, [](int i) { return i < 16 ? 15.0 : 30.0; });
        row("speed steps up from 15 to 30 WPM in a word", k, 15, 28, 32);
    }
    {
        // A hand suddenly half as fast: its first dots read as dashes of the fast hand and its
        // element gaps end characters, until the marks of a few characters tell; the first
        // word at the new speed ("JUMPS", from its 16th character on) is lost, no more.
        Keying k;
        k.add(text, [](int i) { return i < 16 ? 30.0 : 15.0; });
        errors = 10;
        row("speed steps down from 30 to 15 WPM in a word", k, 30, 14, 16);
    }
    {
        Keying k;
        k.add(text + u' ' + text, [](int i) { return 12 + 18 * i / 70.0; });
        row("drift from 12 to 30 WPM", k, 12, 28, 32, text + u' ' + text);
    }
    {
        // Only the first gap after Start is judged without knowing the spacing: it reads as
        // a word gap; from the second on, the spacing is the hand's.
        Keying k;
        k.add(text, constant(25), Uneven, 10);
        errors = 1;
        row("Farnsworth: characters at 25 WPM, spaced for 10", k, 15, 24, 26);
    }
    {
        Keying k;
        k.add(QStringLiteral("CQ CQ DE"), constant(12));
        k.pause(60000);
        k.add(QStringLiteral("GOOD EVENING 73"), constant(30));
        row("a minute's pause, then another hand at 30 WPM (was 12)", k, 12, 28, 32,
            QStringLiteral("CQ CQ DE GOOD EVENING 73"));
    }
    {
        // The second dash of the "O" of "FOX" (the 15th character) held six units, not three.
        Keying k;
        k.add(text, constant(20));
        k.lengths[k.starts[14] + 2] *= 2;
        row("a lone dash held twice as long", k, 20, 19, 21);
    }
    {
        // Every other character's first mark bounces at the make (a 3 ms contact, 2 ms open);
        // the first dash of "Q" opens for 3 ms a third of the way through.
        const QString quick = QStringLiteral("THE QUICK");
        Keying k;
        k.add(quick, constant(20));
        QList<qint64> bounced;
        for (qsizetype i = 0; i < k.lengths.size(); ++i) {
            const qint64 l = k.lengths[i];
            const qsizetype c = k.starts.indexOf(i);
            if (c == 3)
                bounced << l / 3 << -3 << l - l / 3 - 3;
            else if (c >= 0 && c % 2 == 0)
                bounced << 3 << -2 << l - 5;
            else
                bounced << l;
        }
        k.lengths = bounced;
        row("contact bounces at the make and inside a dash", k, 20, 19, 21, quick);
    }
    {
        Keying k;
        k.add(text, constant(80));
        row("80 WPM decodes and reads as the 60 WPM bound", k, 30, 60, 60);
    }
    {
        Keying k;
        k.add(text, constant(4));
        row("4 WPM decodes and reads as the 5 WPM bound", k, 5, 5, 5);
    }
}

void TestSpeedTracking::trackedKeying()
{
    QFETCH(QList<qint64>, lengths);
    QFETCH(int, startWpm);
    QFETCH(QString, text);
    QFETCH(int, errors);
    QFETCH(int, minWpm);
    QFETCH(int, maxWpm);
    const Decoded d = decode(lengths, startWpm);
    if (errors == 0)
        QCOMPARE(d.text, text);
    else
        QVERIFY2(EditDistance(d.text, text) <= errors, qPrintable(d.text));
    QVERIFY2(d.wpm >= minWpm && d.wpm <= maxWpm, qPrintable(QString::number(d.wpm)));
}

void TestSpeedTracking::previewAndReadoutFollowTheHand()
{
    DecoderSettings settings;
    settings.SpeedTracking = true;
    settings.StartWpm = 15;
    KeyingReplay replay(settings, dictionary());
    QList<QPair<qint64, QString>> shown; // elements shown and when (ms)
    int readouts = 0;
    replay.setObserver([&](qint64 now, const KeyingDecoder::Result &r) {
        for (const DecoderStep &s : r.steps) {
            if (s.kind == DecoderStep::ShowCodeElement)
                shown.append({(now - KeyingReplay::clockAt(0)) / 1000000, s.text});
            readouts += s.kind == DecoderStep::ShowSpeed;
        }
    });
    replay.start();
    Keying k;
    k.add(QStringLiteral("PARIS PARIS"), constant(30));
    replay.key(k.lengths);
    qint64 end = 0;
    for (const qint64 l : k.lengths)
        end += qAbs(l);
    replay.runUntil(end + 1000);
    QCOMPARE(replay.text(), QStringLiteral("PARIS PARIS "));
    // A readout step after every character; the speed is the hand's, not the start speed.
    QCOMPARE(readouts, 10);
    const int wpm = replay.protocol().tracker()->wpm();
    QVERIFY2(wpm >= 29 && wpm <= 31, qPrintable(QString::number(wpm)));
    QCOMPARE(replay.protocol().speedText(), QStringLiteral("%1 WPM").arg(wpm));

    // Held now: a dot shows from a quarter unit (10 ms) on, a dash from about one and a half
    // units (the fixed rows would wait 500 and 1500 ms).
    shown.clear();
    const qint64 down = end + 1000;
    replay.press(down);
    replay.runUntil(down + 200);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].second, QStringLiteral("."));
    QVERIFY2(shown[0].first - down >= 10 && shown[0].first - down <= 12,
             qPrintable(QString::number(shown[0].first - down)));
    QCOMPARE(shown[1].second, QStringLiteral("-"));
    QVERIFY2(shown[1].first - down >= 50 && shown[1].first - down <= 80,
             qPrintable(QString::number(shown[1].first - down)));
    replay.release(down + 200);
    QCOMPARE(replay.protocol().collectedCode(), QStringLiteral("-"));
}

void TestSpeedTracking::keyerElementsGoStraightIn()
{
    // An iambic keyer knows what it sends: its elements go into the code whatever their
    // lengths, and the character is not second-guessed.
    for (const bool tracking : {false, true}) {
        DecoderSettings settings;
        settings.SpeedTracking = tracking;
        KeyingState state;
        KeyingProtocol protocol(state);
        protocol.start(0, settings);
        const qint64 ms = 1000000;
        protocol.press(10 * ms);
        QCOMPARE(protocol.release(13 * ms, u'-'), QStringLiteral("-"));
        protocol.press(20 * ms);
        QCOMPARE(protocol.release(21 * ms, u'.'), QStringLiteral("."));
        QCOMPARE(protocol.collectedCode(), QStringLiteral("-."));
        QCOMPARE(protocol.decodeCollectedCode(dictionary(), {}).value_or(QStringLiteral("none")),
                 QStringLiteral("N"));
    }
}

void TestSpeedTracking::wholeCharacterDecision_data()
{
    QTest::addColumn<QList<double>>("marks"); // in units of the tracked 60 ms
    QTest::addColumn<QList<double>>("gaps");
    QTest::addColumn<double>("unitSpread");
    QTest::addColumn<QString>("elementwise");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("a clean character as it stands")
        << QList<double>{3, 1, 3, 1} << QList<double>{1, 1, 1} << 0.05 << "-.-."
        << QStringList{"-.-."};
    // The same short gap between two runs of marks: where the whole is a known code it stays
    // one character, where it is not it splits there.
    QTest::newRow("a gap a little long inside a known code: one character")
        << QList<double>{1, 1, 1, 3} << QList<double>{1, 1.5, 1} << 0.05 << "...-"
        << QStringList{"...-"};
    QTest::newRow("the same gap between two codes run together: split there")
        << QList<double>{1, 1, 1, 3, 3, 3} << QList<double>{1, 1, 1.5, 1, 1} << 0.05 << "...---"
        << QStringList{"...", "---"};
    QTest::newRow("keyed at half the tracked speed while the unit is unsure")
        << QList<double>{6, 2, 2} << QList<double>{2, 2} << 0.7 << "---" << QStringList{"-.."};
    QTest::newRow("no known code: the element-by-element code stays")
        << QList<double>{1, 1, 1, 1, 1, 1, 1} << QList<double>{1, 1, 1, 1, 1, 1} << 0.05
        << "......." << QStringList{"......."};
}

void TestSpeedTracking::wholeCharacterDecision()
{
    QFETCH(QList<double>, marks);
    QFETCH(QList<double>, gaps);
    QFETCH(double, unitSpread);
    QFETCH(QString, elementwise);
    QFETCH(QStringList, codes);
    SenderModel model;
    model.unit = 60;
    model.unitSpread = unitSpread;
    for (double &m : marks)
        m *= model.unit;
    for (double &g : gaps)
        g *= model.unit;
    CodeSet known;
    for (const TMorseCode &entry : dictionary().entries())
        known.add(QString::fromUtf8(entry.Code));
    QCOMPARE(ChooseCodes(marks, gaps, model, known, elementwise), codes);
}

void TestSpeedTracking::fistFigures()
{
    FistStatistics fist;
    QCOMPARE(fist.figures().count, 0);
    QCOMPARE(FistStatistics::symbols(fist.figures()), QString());
    // Dots 0.8, 1.0 and 1.2 units; dashes 2.7 and 3.3; element gaps 0.9 and 1.1; character
    // gaps 2.5 and 3.5.
    for (const double d : {0.8, 1.0, 1.2})
        fist.add(SpeedTracker::Dot, d);
    for (const double d : {2.7, 3.3})
        fist.add(SpeedTracker::Dash, d);
    for (const double g : {0.9, 1.1})
        fist.add(SpeedTracker::ElementGap, g);
    for (const double g : {2.5, 3.5})
        fist.add(SpeedTracker::CharGap, g);
    const FistStatistics::Figures f = fist.figures();
    QCOMPARE(f.count, 5);
    QCOMPARE(qRound(f.dashDotRatio * 100), 300);
    QCOMPARE(qRound(f.dotSpread * 10), 200);        // standard deviation 0.2 unit
    QCOMPARE(qRound(f.dashSpread * 10), 424);       // 0.424
    QCOMPARE(qRound(f.elementGapSpread * 10), 141); // 0.141
    QCOMPARE(qRound(f.charGapSpread * 10), 707);    // 0.707
    QCOMPARE(
        FistStatistics::symbols(f),
        QStringLiteral("-/. 3.00   . ±20%   - ±42%   .\u2423. ±14%   .\u2423\u2423\u2423. ±71%"));
    QVERIFY(FistStatistics::describe(f, 20).contains(QStringLiteral("dash/dot ratio: 3.00")));
}

// The fist picture of a sending exercise is drawn from what the protocol keeps: every mark and
// gap as keyed, in order, each with the unit tracked when it was decided. Only the silence
// after the last character, which no press ends, is not known.
void TestSpeedTracking::keptLengthsAreTheKeyedOnes()
{
    Keying keying;
    keying.add(QStringLiteral("PARIS PARIS"), constant(20));
    DecoderSettings settings;
    settings.SpeedTracking = true;
    settings.StartWpm = 12;
    settings.KeepKeyedLengths = true;
    KeyingReplay replay(settings, dictionary());
    replay.start();
    replay.key(keying.lengths);
    replay.finish();
    QCOMPARE(replay.text().trimmed(), QStringLiteral("PARIS PARIS"));

    const QList<KeyedLength> &kept = replay.protocol().keyedLengths();
    QCOMPARE(kept.size(), keying.lengths.size() - 1);
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept[i].mark, keying.lengths[i] > 0);
        QCOMPARE(kept[i].ms, double(std::abs(keying.lengths[i])));
    }
    // From the second word on the unit is the hand's 60 ms.
    QVERIFY2(std::abs(kept.last().unitMs - 60) < 6,
             qPrintable(QString::number(kept.last().unitMs)));

    // Without tracking the unit is the set speed's (the keyer's): 12 WPM, 100 ms.
    settings.SpeedTracking = false;
    settings.DotTime = 30;
    settings.DashTime = 120;
    settings.CharGapTime = 120;
    settings.WordGapTime = 300;
    KeyingReplay fixed(settings, dictionary());
    fixed.start();
    fixed.key(keying.lengths);
    fixed.finish();
    QCOMPARE(fixed.protocol().keyedLengths().size(), kept.size());
    QCOMPARE(fixed.protocol().keyedLengths().first().unitMs, 100.0);

    // Unasked, nothing is kept.
    settings.KeepKeyedLengths = false;
    KeyingReplay unasked(settings, dictionary());
    unasked.start();
    unasked.key(keying.lengths);
    unasked.finish();
    QCOMPARE(unasked.text().trimmed(), QStringLiteral("PARIS PARIS"));
    QVERIFY(unasked.protocol().keyedLengths().isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeedTracking)
#include "tst_speed_tracking.moc"

void TestSpeedTracking::scaleFitFindsTheCheapestCandidate_data()
{
    // Samples drawn around one or two units (log ms), a share of them wild; the classes as the
    // unit fit (dot, dash, element gap) and the spacing fit (character and word gap, with the
    // costs of their shares) use them.
    QTest::addColumn<QList<double>>("units");
    QTest::addColumn<double>("wild");
    QTest::addColumn<bool>("spacing");
    QTest::addColumn<double>("previous");
    QTest::newRow("one hand, unit fit")
        << QList<double>{std::log(60.0)} << 0.0 << false << std::log(80.0);
    QTest::newRow("two hands, unit fit")
        << QList<double>{std::log(40.0), std::log(150.0)} << 0.0 << false << std::log(60.0);
    QTest::newRow("a third of the lengths wild, unit fit")
        << QList<double>{std::log(100.0)} << 0.33 << false << std::log(100.0);
    QTest::newRow("spacing fit") << QList<double>{std::log(3.0)} << 0.1 << true << std::log(2.5);
}

void TestSpeedTracking::scaleFitFindsTheCheapestCandidate()
{
    // The sweep must find what trying every candidate over every sample finds.
    QFETCH(QList<double>, units);
    QFETCH(double, wild);
    QFETCH(bool, spacing);
    QFETCH(double, previous);
    const QList<FitClass> classes =
        spacing
            ? QList<FitClass>{{0, 0.2, -std::log(0.8)}, {std::log(7.0 / 3), 0.2, -std::log(0.2)}}
            : QList<FitClass>{{0, 0.12, 0}, {std::log(3.0), 0.12, 0}, {0, 0.2, 0}};
    QRandomGenerator random(7);
    for (int round = 0; round < 50; ++round) {
        QList<FitSample> samples;
        const int count = 1 + int(random.bounded(128));
        for (int i = 0; i < count; ++i) {
            const double unit = units[i * units.size() / count];
            const bool mark = spacing || random.bounded(2) == 0;
            const int first = spacing ? 0 : mark ? 0 : 2;
            const int kind = spacing ? int(random.bounded(2)) : mark ? int(random.bounded(2)) : 2;
            double x = unit + classes[kind].offset + 0.15 * (random.generateDouble() - 0.5);
            if (random.generateDouble() < wild)
                x = unit + 4 * (random.generateDouble() - 0.5);
            samples.append({x, std::pow(0.98, count - 1 - i), first, mark ? 2 : 1});
        }
        double cheapest = ScaleCost(samples, classes, previous, 0.7, previous);
        for (const FitSample &s : samples)
            for (int k = s.firstClass; k < s.firstClass + s.classCount; ++k)
                cheapest = std::min(
                    cheapest, ScaleCost(samples, classes, previous, 0.7, s.x - classes[k].offset));
        const double found = BestScaleCandidate(samples, classes, previous, 0.7);
        QVERIFY2(ScaleCost(samples, classes, previous, 0.7, found) <= cheapest + 1e-9,
                 qPrintable(QStringLiteral("round %1: %2 costs %3, the cheapest %4")
                                .arg(round)
                                .arg(found)
                                .arg(ScaleCost(samples, classes, previous, 0.7, found))
                                .arg(cheapest)));
    }
}
