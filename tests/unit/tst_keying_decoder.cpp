// The keying decoder's decisions on a fake clock: every deadline it names is visited exactly,
// key changes go through the keying protocol as the key handlers send them, and the steps are
// carried out as the window carries them out.
#include "morse/HoldTime.h"
#include "morse/KeyingReplay.h"
#include "morse/MorseDictionary.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"

#include <QtTest>

namespace {

const TMorseCodesArray &dictionary()
{
    static const TMorseCodesArray d = [] {
        TMorseCodesArray codes;
        codes.loadFromBytes("E .\nT -\nA .-\nN -.\nI ..\nS ...\n");
        return codes;
    }();
    return d;
}

// What the view-only steps and the key handlers show: the element box and the hold time.
struct Window
{
    QString element, hold = QStringLiteral("0");
};

// The keying protocol and the decoder on a fake clock (KeyingReplay), with a model of the
// element box and the hold-time display; every step is logged with its time.
class Telegraph
{
public:
    explicit Telegraph(const DecoderSettings &settings = {}) : m_replay(settings, dictionary())
    {
        m_replay.setObserver([this](qint64 now, const KeyingDecoder::Result &r) {
            for (const DecoderStep &s : r.steps) {
                QVERIFY2(s.dueAt <= now, "a step ran before it fell due");
                log.append({(now - KeyingReplay::clockAt(0)) / 1000000, s});
                if (s.kind == DecoderStep::ClearCodeElement)
                    w.element.clear();
                else if (s.kind == DecoderStep::ShowCodeElement)
                    w.element = s.text;
                else if (s.kind == DecoderStep::ShowHoldTime)
                    w.hold = s.text;
            }
            QVERIFY2(r.nextDeadline > now, "the decoder asked to run again at once: it would spin");
        });
    }

    Window w;
    QList<QPair<qint64, DecoderStep>> log; // time in ms and step

    void start(qint64 t = 0) { m_replay.start(t); }
    // Visits every deadline up to and including t.
    void runUntil(qint64 t) { m_replay.runUntil(t); }
    void keyDown(qint64 t) { m_replay.press(t); }
    void keyUp(qint64 t, std::optional<QChar> element = std::nullopt)
    {
        m_replay.release(t, element);
        w.element.clear();
        w.hold = QStringLiteral("0");
    }

    // Presses for `length` ms at t and returns the time of the release.
    qint64 press(qint64 t, qint64 length)
    {
        keyDown(t);
        keyUp(t + length);
        return t + length;
    }
    // The keyer sends `element` for `length` ms from t; returns its end.
    qint64 sent(qint64 t, QChar element, qint64 length)
    {
        keyDown(t);
        keyUp(t + length, element);
        return t + length;
    }

    QString memo() const { return m_replay.text(); }
    void setMemo(const QString &text) { m_replay.setText(text); }
    QString collected() { return m_replay.protocol().collectedCode(); }
    QStringList commands() const { return m_replay.commands(); }
    int passes() const { return m_replay.passes(); }

    // Times (ms) of the steps of one kind.
    QList<qint64> timesOf(DecoderStep::Kind kind) const
    {
        QList<qint64> out;
        for (const auto &[t, s] : log)
            if (s.kind == kind)
                out << t;
        return out;
    }

private:
    KeyingReplay m_replay;
};

DecoderSettings withCommands()
{
    DecoderSettings s;
    s.ExtOnCommand = QStringLiteral("on-cmd");
    s.ExtOffCommand = QStringLiteral("off-cmd");
    return s;
}

} // namespace

class TestKeyingDecoder : public QObject
{
    Q_OBJECT
private slots:
    void onLength_data();
    void onLength();
    void offTimeline();
    void longOffRunsOncePerPause();
    void longOnRunsOncePerPressAndKeepsTheElement();
    void rejectedPressKeepsTheCollectedCode();
    void outOfOrderThresholds();
    void marksRearmAtEveryRelease();
    void unknownCodeAndOverloads();
    void keyedWords();
    void keyerElementsAndGaps();
    void keyerSettings_data();
    void keyerSettings();
    void holdTimeDisplay();
    void idleDecoderSleeps();
    void degenerateThresholdsDoNotSpin();
    void formatHoldTime_data();
    void formatHoldTime();
};

void TestKeyingDecoder::onLength_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("commandSet");
    QTest::addColumn<QString>("shownBeforeRelease");
    QTest::addColumn<QString>("collected");
    QTest::addColumn<int>("commandsRun");

    QTest::newRow("under a dot: nothing") << qint64(499) << false << ""
                                          << "" << 0;
    QTest::newRow("exactly a dot: dot") << qint64(500) << false << "."
                                        << "." << 0;
    QTest::newRow("just under a dash: dot") << qint64(1499) << false << "."
                                            << "." << 0;
    QTest::newRow("exactly a dash: dash") << qint64(1500) << false << "-"
                                          << "-" << 0;
    QTest::newRow("just under reject: dash") << qint64(1999) << false << "-"
                                             << "-" << 0;
    QTest::newRow("exactly reject: rejected") << qint64(2000) << false << ""
                                              << "" << 0;
    QTest::newRow("long press, no command: rejected") << qint64(5000) << false << ""
                                                      << "" << 0;
    QTest::newRow("long ON with command: runs once, nothing added") << qint64(5000) << true << ""
                                                                    << "" << 1;
    QTest::newRow("twice the long ON: still once") << qint64(10001) << true << ""
                                                   << "" << 1;
}

void TestKeyingDecoder::onLength()
{
    QFETCH(qint64, length);
    QFETCH(bool, commandSet);
    QFETCH(QString, shownBeforeRelease);
    QFETCH(QString, collected);
    QFETCH(int, commandsRun);

    DecoderSettings settings;
    if (commandSet)
        settings.ExtOnCommand = QStringLiteral("on-cmd");
    Telegraph t(settings);
    t.start();
    t.keyDown(100);
    t.runUntil(100 + length);
    QCOMPARE(t.w.element, shownBeforeRelease);
    t.keyUp(100 + length);
    QCOMPARE(t.collected(), collected);
    QCOMPARE(t.commands().size(), commandsRun);
    QCOMPARE(t.w.element, QString());
}

void TestKeyingDecoder::offTimeline()
{
    Telegraph t;
    t.start();
    const qint64 up = t.press(8000, 600); // E
    t.runUntil(up + 11000);
    // Each step recurs when the OFF length has grown its threshold beyond its last run.
    QCOMPARE(t.timesOf(DecoderStep::DecodeCollectedCode),
             (QList<qint64>{2500, 5000, 7500, up + 2500, up + 5000, up + 7500, up + 10000}));
    QCOMPARE(t.timesOf(DecoderStep::AppendWordSpace),
             (QList<qint64>{3500, 7000, up + 3500, up + 7000, up + 10500}));
    QCOMPARE(t.memo(), QStringLiteral("E "));
    QVERIFY(t.timesOf(DecoderStep::RunExtCommand).isEmpty());
    // Every OFF interval starts by clearing the element box.
    QCOMPARE(t.timesOf(DecoderStep::ClearCodeElement), (QList<qint64>{0, up}));
}

void TestKeyingDecoder::longOffRunsOncePerPause()
{
    Telegraph t(withCommands());
    t.start();
    t.runUntil(20000);
    QCOMPARE(t.timesOf(DecoderStep::RunExtCommand), QList<qint64>{6000});
    // In the pass where the command runs nothing else of the OFF block runs; the word gap due
    // at 7000 is unaffected.
    QVERIFY(t.timesOf(DecoderStep::AppendWordSpace).contains(7000));
    const qint64 up = t.press(20000, 600);
    t.runUntil(up + 20000);
    QCOMPARE(t.timesOf(DecoderStep::RunExtCommand), (QList<qint64>{6000, up + 6000}));
    QCOMPARE(t.commands(), (QStringList{"off-cmd", "off-cmd"}));
}

void TestKeyingDecoder::longOnRunsOncePerPressAndKeepsTheElement()
{
    DecoderSettings s = withCommands();
    s.ExtOffCommand.clear();
    s.ExtOnTime = 800; // below the dash: fires while a dot is shown
    Telegraph t(s);
    t.start();
    t.keyDown(0);
    t.runUntil(1000);
    QCOMPARE(t.timesOf(DecoderStep::RunExtCommand), QList<qint64>{800});
    QCOMPARE(t.w.element, QStringLiteral("."));
    t.keyUp(1000);
    QCOMPARE(t.collected(), QStringLiteral("."));
    t.press(1200, 1700);
    QCOMPARE(t.commands(), (QStringList{"on-cmd", "on-cmd"}));
    QCOMPARE(t.collected(), QStringLiteral(".-"));
}

void TestKeyingDecoder::rejectedPressKeepsTheCollectedCode()
{
    Telegraph t;
    t.start();
    qint64 up = t.press(0, 600);  // .
    up = t.press(up + 500, 1600); // -
    up = t.press(up + 500, 2100); // rejected
    QCOMPARE(t.collected(), QStringLiteral(".-"));
    t.runUntil(up + 2500);
    QCOMPARE(t.memo(), QStringLiteral("A"));
}

void TestKeyingDecoder::outOfOrderThresholds()
{
    {
        // Reject below dash: no dash can ever be shown.
        DecoderSettings s;
        s.RejectTime = 1200;
        Telegraph t(s);
        t.start();
        t.keyDown(0);
        t.runUntil(1800);
        QCOMPARE(t.w.element, QString());
        for (const auto &[when, step] : t.log)
            QVERIFY(step.kind != DecoderStep::ShowCodeElement || step.text != QStringLiteral("-"));
    }
    {
        // Character gap at the word gap: the space comes before the symbol.
        DecoderSettings s;
        s.CharGapTime = 3500;
        Telegraph t(s);
        t.start();
        t.press(0, 2100); // rejected, nothing collected yet
        t.setMemo(QStringLiteral("X"));
        const qint64 up = t.press(3000, 600);
        t.runUntil(up + 3500);
        QCOMPARE(t.memo(), QStringLiteral("X E"));
    }
}

void TestKeyingDecoder::marksRearmAtEveryRelease()
{
    Telegraph t;
    t.start();
    t.runUntil(5200); // marks advanced by the idle pause
    const qint64 up = t.press(5200, 600);
    t.runUntil(up + 2499);
    QCOMPARE(t.memo(), QString());
    t.runUntil(up + 2500);
    QCOMPARE(t.memo(), QStringLiteral("E"));
}

void TestKeyingDecoder::unknownCodeAndOverloads()
{
    DecoderSettings s;
    s.UnknownSymbol = QStringLiteral("?");
    s.OverloadList = QStringList(10);
    s.OverloadList[0] = QStringLiteral("..");
    s.OverloadList[1] = QStringLiteral("run-for-I");
    s.OverloadList[2] = QStringLiteral("-");
    Telegraph t(s);
    t.start();
    qint64 up = t.press(0, 600);
    up = t.press(up + 500, 600); // ".." has a command: runs, prints nothing
    t.runUntil(up + 2500);
    QCOMPARE(t.commands(), QStringList{"run-for-I"});
    QCOMPARE(t.memo(), QString());
    up = t.press(up + 2600, 1600); // "-" pair has no command: decoded normally
    t.runUntil(up + 2500);
    QCOMPARE(t.memo(), QStringLiteral("T"));
    for (int i = 0; i < 6; ++i)
        up = t.press(up + 500, 600); // "......" is unknown
    t.runUntil(up + 2500);
    QCOMPARE(t.memo(), QStringLiteral("T?"));
}

void TestKeyingDecoder::keyedWords()
{
    Telegraph t;
    t.start();
    qint64 up = t.press(0, 700);   // .
    up = t.press(up + 1000, 1700); // -   -> A
    up = t.press(up + 4000, 1700); // -
    up = t.press(up + 1000, 700);  // .   -> N
    t.runUntil(up + 4000);
    QCOMPARE(t.memo(), QStringLiteral("A N "));
}

void TestKeyingDecoder::keyerElementsAndGaps()
{
    // The keyer at 15 WPM (80 ms units): its elements are taken as sent, the character ends at
    // 2 units of silence and the word at 5, nothing is shown during an element and the long-ON
    // command (shorter here than any element) never runs.
    DecoderSettings s = withCommands();
    s.KeyerMode = 1;
    s.StartWpm = 15;
    s.ExtOnTime = 50;
    s.ExtOffTime = 100000;
    s.SpeedTracking = false;
    Telegraph t(s);
    t.start();
    qint64 up = t.sent(0, u'.', 80);
    up = t.sent(up + 80, u'-', 240);
    // An element the keyer calls a dash is one, however short (a speed change).
    up = t.sent(up + 160, u'-', 80);
    t.runUntil(up + 159);
    QCOMPARE(t.memo(), QStringLiteral("A"));
    QCOMPARE(t.collected(), QStringLiteral("-"));
    t.runUntil(up + 160);
    QCOMPARE(t.memo(), QStringLiteral("AT"));
    t.runUntil(up + 399);
    QCOMPARE(t.memo(), QStringLiteral("AT"));
    t.runUntil(up + 400);
    QCOMPARE(t.memo(), QStringLiteral("AT "));
    // Once per silence, however long it lasts.
    t.runUntil(up + 5000);
    QCOMPARE(t.timesOf(DecoderStep::DecodeCollectedCode), (QList<qint64>{560, 800}));
    QCOMPARE(t.timesOf(DecoderStep::AppendWordSpace), (QList<qint64>{1040}));
    QVERIFY(t.timesOf(DecoderStep::ShowCodeElement).isEmpty());
    QVERIFY(t.commands().isEmpty());
}

void TestKeyingDecoder::keyerSettings_data()
{
    QTest::addColumn<QString>("items"); // rows 2, 8, 9, 18 as "dash|input|mode|tracking"
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("tracking");
    QTest::newRow("straight key by default") << "|32|0|0" << 0 << false;
    QTest::newRow("mode A") << "163|162|1|0" << 1 << false;
    QTest::newRow("mode B overrides tracking") << "163|17|2|1" << 2 << false;
    QTest::newRow("no dash key") << "|17|1|1" << 0 << true;
    QTest::newRow("dash key equal to the input key") << "17|17|2|0" << 0 << false;
    QTest::newRow("dash key not a number") << "Ctrl|17|1|0" << 0 << false;
    QTest::newRow("mode out of range") << "163|17|3|0" << 0 << false;
}

void TestKeyingDecoder::keyerSettings()
{
    QFETCH(QString, items);
    QFETCH(int, mode);
    QFETCH(bool, tracking);
    const QStringList v = items.split(u'|');
    ParamTable table;
    table.SetParam(prmDashKeyCode, v[0]);
    table.SetParam(prmInputKeyCode, v[1]);
    table.SetParam(prmKeyerMode, v[2]);
    table.SetParam(prmSpeedTracking, v[3]);
    table.SetParam(prmKeyerSpeed, QStringLiteral("25"));
    const DecoderSettings s = ReadDecoderSettings(table);
    QCOMPARE(s.KeyerMode, mode);
    QCOMPARE(s.SpeedTracking, tracking);
    QCOMPARE(s.unitNs(), 48000000);
}

void TestKeyingDecoder::holdTimeDisplay()
{
    {
        Telegraph t;
        t.start();
        t.runUntil(499);
        QCOMPARE(t.w.hold, QStringLiteral("0"));
        t.runUntil(500);
        QCOMPARE(t.w.hold, QStringLiteral("1"));
        t.runUntil(1099);
        QCOMPARE(t.w.hold, QStringLiteral("2"));
        // The display follows the ON interval once it is refreshed after a key down.
        t.keyDown(1150);
        QCOMPARE(t.w.hold, QStringLiteral("2"));
        t.runUntil(1200);
        QCOMPARE(t.w.hold, QStringLiteral("0"));
        // Only the first refresh of an interval and changes are handed over: in dots, twice
        // per second.
        QCOMPARE(t.timesOf(DecoderStep::ShowHoldTime), (QList<qint64>{100, 500, 1000, 1200}));
    }
    {
        DecoderSettings s;
        s.TimeMode = 1;
        Telegraph t(s);
        t.start();
        t.runUntil(1250);
        QCOMPARE(t.w.hold, QStringLiteral("1'200"));
        QCOMPARE(t.timesOf(DecoderStep::ShowHoldTime).size(), 12);
    }
}

void TestKeyingDecoder::idleDecoderSleeps()
{
    Telegraph t;
    t.start();
    t.runUntil(60000);
    // Wake-ups: the dot-based display changes twice a second, the gap steps recur; nothing
    // close to a busy loop.
    QVERIFY2(t.passes() < 800, qPrintable(QString::number(t.passes())));
}

void TestKeyingDecoder::degenerateThresholdsDoNotSpin()
{
    DecoderSettings s;
    s.TimeMode = 1;
    s.DotTime = 0; // counts as 500
    s.CharGapTime = 0;
    s.WordGapTime = -5;
    s.LabelsUpdateTime = 0;
    Telegraph t(s);
    t.start();
    t.keyDown(10);
    t.runUntil(499 + 10);
    QCOMPARE(t.w.element, QString());
    t.runUntil(500 + 10);
    QCOMPARE(t.w.element, QStringLiteral("."));
    t.keyUp(600);
    t.runUntil(650);
    QCOMPARE(t.memo(), QStringLiteral("E "));
    // A refresh period of 0 counts as 1 ms: at most one pass per millisecond.
    QVERIFY2(t.passes() <= 660, qPrintable(QString::number(t.passes())));
}

void TestKeyingDecoder::formatHoldTime_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<qint64>("dot");
    QTest::addColumn<QString>("text");

    QTest::newRow("dots: 0 ms") << 0 << qint64(0) << qint64(500) << "0";
    QTest::newRow("dots: 499 ms") << 0 << qint64(499) << qint64(500) << "0";
    QTest::newRow("dots: 500 ms") << 0 << qint64(500) << qint64(500) << "1";
    QTest::newRow("dots: 1000 ms") << 0 << qint64(1000) << qint64(500) << "2";
    QTest::newRow("dots: dot time 0 counts as 500") << 0 << qint64(1000) << qint64(0) << "2";
    QTest::newRow("dots: negative dot time") << 0 << qint64(1500) << qint64(-7) << "3";
    QTest::newRow("dots: negative interval") << 0 << qint64(-1000) << qint64(500) << "2";
    QTest::newRow("ms: 1250") << 1 << qint64(1250) << qint64(500) << "1'250";
    QTest::newRow("ms: 2007") << 1 << qint64(2007) << qint64(500) << "2'007";
    QTest::newRow("ms: 5") << 2 << qint64(5) << qint64(500) << "0'005";
    QTest::newRow("ms: 65432 shows minutes") << 1 << qint64(65432) << qint64(500) << "1:5'432";
    QTest::newRow("ms: an hour shows zero minutes left out")
        << 1 << qint64(3600500) << qint64(500) << "1:0'500";
    QTest::newRow("ms: hours and minutes") << 1 << qint64(3723004) << qint64(500) << "1:2:3'004";
    QTest::newRow("ms: wraps at a day") << 1 << qint64(86400000 + 2007) << qint64(500) << "2'007";
}

void TestKeyingDecoder::formatHoldTime()
{
    QFETCH(int, mode);
    QFETCH(qint64, interval);
    QFETCH(qint64, dot);
    QFETCH(QString, text);
    QCOMPARE(FormatHoldTime(mode, interval, dot), text);
}

QTEST_GUILESS_MAIN(TestKeyingDecoder)
#include "tst_keying_decoder.moc"
