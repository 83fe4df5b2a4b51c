// Live keying on the real main window: key events follow the real routing through the
// window's key preview, the real decoder thread decides on the real clock (thresholds are
// chosen far apart so the outcome does not depend on the machine's load), and the steps
// change the real controls.
#include "AppFixture.h"
#include "localization/BuiltinLanguages.h"
#include "localization/FurtherTexts.h"
#include "localization/UIStrings.h"
#include "localization/app/Language.h"
#include "main/TfMain.h"
#include "morse/MorseConversion.h"
#include "morse/MorseDictionary.h"
#include "morse/app/TMorseThread.h"
#include "platform/AudioOutput.h"
#include "settings/ParamTable.h"
#include "settings/app/TFormSettings.h"
#include "sound/app/ToneSlots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts what the key handlers ask of the audio layer (atomically: the keyer's thread sounds
// its elements itself on a player without a time line, like this one).
class RecordingAudio : public AudioOutput
{
public:
    std::atomic<int> plays{0};
    std::atomic<int> stops{0};
    std::atomic<bool> looped{false};
    void reset()
    {
        plays = 0;
        stops = 0;
        looped = false;
        stopDelayMs = 0;
    }
    void play(const ToneImage &, bool loop) override
    {
        ++plays;
        looped = loop;
    }
    void stopAll() override
    {
        ++stops;
        std::this_thread::sleep_for(std::chrono::milliseconds(stopDelayMs.load()));
    }
    std::atomic<int> stopDelayMs{0}; // a player slow to stop (its server gone)
};

} // namespace

class TestKeying : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startAndStop();
    void startStopFollowsTheTelegraphNotItsCaption();
    void keyedCharactersAndWords();
    void heldKeyIsOneIntervalWhateverRepeats();
    void keyDoesNothingWhileStopped();
    void shortPressesInARowAreExplained();
    void slowSideToneStopDoesNotLengthenThePress();
    void escWithoutPlaybackDoesNothing();
    void clearWhileHeldKeepsThePress();
    void clearEmptiesTheCollectedCode();
    void speedTrackingReadout();
    void focusLossCountsAsRelease();
    void stopWhileHeld();
    void keyerPaddles();
    void stopLeavesTheSameDisplayForKeyerAndStraightKey_data();
    void stopLeavesTheSameDisplayForKeyerAndStraightKey();
    void keyerGapThatEndedBeforeItWasDueEndsNoCharacter();
    void shortcutsWorkWhileAModifierKeyIsHeld_data();
    void shortcutsWorkWhileAModifierKeyIsHeld();
    void destroyingTheWindowEndsTheDecoderFirst();
    void overloadCodeRunsItsCommand();
    void commandThatCannotStartStopsTheTelegraph();
    void heldKeyDoesNotAnswerTheErrorBox();
    void conversionsRewriteTheMemo();
    void conversionIsUndoableAndNeverBlanksTheMemo();
    void conversionIsSafeFromReloadAndClose();

private:
    QWindow *window() const { return m_main->windowHandle(); }
    void press(Qt::Key key = Qt::Key_Return) { QTest::keyPress(window(), key); }
    void release(Qt::Key key = Qt::Key_Return) { QTest::keyRelease(window(), key); }
    void start()
    {
        TfMain::Click(m_main->menu().miStart);
        QVERIFY(m_app->session.running());
    }
    // Waits until the decoder has taken in the first `events` key events of this run and the
    // window has shown the steps they made.
    void caughtUp(quint64 events)
    {
        QTRY_COMPARE(m_app->session.snapshot().seen, events);
        QTest::qWait(20);
    }
    // Keys one element, releasing as soon as the decoder shows it.
    void key(const QString &element)
    {
        press();
        QTRY_COMPARE(m_main->controls().stMorseCode->text(), element);
        release();
    }

    RecordingAudio m_audio;
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
};

void TestKeying::init()
{
    m_audio.reset();
    m_fixture = new AppFixture(&m_audio);
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    ParamTable *table = (&m_app->params);
    table->Refill(ParamTable::DefaultValues());
    // Milliseconds, far apart: a dot from 100 ms, a dash from 1000, rejected from 3000; the
    // character ends after 1500 ms up, the word after 2500.
    const QList<QPair<int, QString>> values = {{prmTimeMode, "1"},
                                               {prmDotOnTime, "100"},
                                               {prmDashOnTime, "1000"},
                                               {prmRejectOnTime, "3000"},
                                               {prmCharGapOffTime, "1500"},
                                               {prmWordGapOffTime, "2500"},
                                               {prmExtCommandOnTime, "60000"},
                                               {prmExtCommandOffTime, "60000"},
                                               {prmAutoStart, "0"}};
    for (const auto &[row, value] : values)
        table->SetParam(row, value);
    LoadDictionaryFile(m_app->MorseCodes,
                       QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat"));
    m_app->tones.KeyToneImage = std::make_shared<const QByteArray>("tone");
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestKeying::cleanup()
{
    if (m_app && m_app->session.running())
        TfMain::Click(m_main->menu().miStart);
    delete m_fixture;
}

void TestKeying::startAndStop()
{
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStart));
    QVERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));
    start();
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStop));
    QVERIFY(!m_main->menu().miExtra->menuAction()->isEnabled());
    QVERIFY(m_main->controls().mText->isReadOnly());
    QVERIFY(m_main->controls().iKeyOpen->isVisibleTo(m_main));
    QVERIFY(!m_main->controls().iKeyClose->isVisibleTo(m_main));
    QCOMPARE(m_main->controls().leHoldLabel->text(), GetUIString(uiOff));
    QTRY_VERIFY(m_app->session.snapshot().state.OffActive);

    TfMain::Click(m_main->menu().miStart);
    QVERIFY(!m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStart));
    QVERIFY(m_main->menu().miExtra->menuAction()->isEnabled());
    QVERIFY(!m_main->controls().mText->isReadOnly());
}

void TestKeying::startStopFollowsTheTelegraphNotItsCaption()
{
    // A language file whose Start and Stop texts are the same.
    QStringList lines = BuiltinLanguageList(BuiltinLanguage::English);
    lines[1] = lines[2] = QStringLiteral("Go");
    const QString path = m_fixture->path(QStringLiteral("same.lng"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    file.close();
    m_app->language.LoadLanguageFile(path);
    QCOMPARE(GetUIString(uiStart), GetUIString(uiStop));

    start();
    TfMain::Click(m_main->menu().miStart);
    QVERIFY(!m_app->session.running());
    start();
    // Applying the settings restarts a running telegraph and leaves it running.
    m_app->params.SetParam(prmAutoStart, QStringLiteral("1"));
    m_main->ApplySettings();
    QVERIFY(m_app->session.running());
    TfMain::Click(m_main->menu().miStart);
    QVERIFY(!m_app->session.running());
}

void TestKeying::keyedCharactersAndWords()
{
    start();
    key(QStringLiteral("."));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
    QCOMPARE(m_main->controls().stMorseCode->text(), QString());
    key(QStringLiteral("-"));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral(".-"));
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("A"));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QString());
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("A "));
    key(QStringLiteral("-"));
    QTRY_COMPARE_WITH_TIMEOUT(m_main->controls().mText->toPlainText(), QStringLiteral("A T "),
                              10000);
    // The hold time shows the OFF length in milliseconds mode.
    QVERIFY(m_main->controls().leHold->text().contains(u'\''));
}

void TestKeying::heldKeyIsOneIntervalWhateverRepeats()
{
    start();
    press();
    QTRY_VERIFY(m_app->session.snapshot().state.OnActive);
    const qint64 onStart = m_app->session.snapshot().state.OnStart;
    // Presses of a key already down, with and without the auto-repeat mark, and a release
    // marked as auto-repeat: none of them ends or restarts the interval.
    press();
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(window(), &repeatedRelease);
    QKeyEvent repeatedPress(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(window(), &repeatedPress);
    QTRY_VERIFY(m_app->session.snapshot().state.OnActive);
    QCOMPARE(m_app->session.snapshot().state.OnStart, onStart);
    QCOMPARE(m_audio.plays.load(), 1);
    QVERIFY(m_audio.looped.load());
    QCOMPARE(m_main->controls().leHoldLabel->text(), GetUIString(uiOn));
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    release();
    QCOMPARE(m_audio.stops.load(), 1);
    QCOMPARE(m_main->controls().leHold->text(), QStringLiteral("0")); // the release zeroes it
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
    QTRY_VERIFY(m_app->session.snapshot().state.OffActive);
}

void TestKeying::keyDoesNothingWhileStopped()
{
    press();
    QTest::qWait(150);
    release();
    QCOMPARE(m_audio.plays.load(), 0);
    QCOMPARE(m_audio.stops.load(), 0);
    QVERIFY(!m_app->session.running());
    QVERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QString());
}

void TestKeying::shortPressesInARowAreExplained()
{
    // Presses shorter than a dot give nothing, as they should; the third in a row gets a word
    // in the status bar on why and what to change. A dot between starts the count again.
    start();
    const QString explanation = GetFurtherText(ftShortPresses).arg(100);
    QVERIFY(explanation.contains(QStringLiteral("100")));
    for (int i = 0; i < 2; ++i) {
        press();
        release();
    }
    key(QStringLiteral("."));
    for (int i = 0; i < 2; ++i) {
        press();
        release();
    }
    caughtUp(10);
    QVERIFY(m_main->controls().sb->currentMessage().isEmpty());
    press();
    release();
    QTRY_COMPARE(m_main->controls().sb->currentMessage(), explanation);
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
}

void TestKeying::slowSideToneStopDoesNotLengthenThePress()
{
    // A dot held about 150 ms; stopping its tone takes longer than a whole dash. The press ends
    // when the key comes up, not when the tone has stopped: it stays a dot.
    start();
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    m_audio.stopDelayMs = 1200;
    release();
    m_audio.stopDelayMs = 0;
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
    QTRY_COMPARE_WITH_TIMEOUT(m_main->controls().mText->toPlainText(), QStringLiteral("E"), 5000);
}

void TestKeying::escWithoutPlaybackDoesNothing()
{
    start();
    press(Qt::Key_Escape);
    release(Qt::Key_Escape);
    QCOMPARE(m_audio.stops.load(), 0);
    QTRY_VERIFY(m_app->session.snapshot().state.OffActive);
}

void TestKeying::clearWhileHeldKeepsThePress()
{
    start();
    m_main->controls().mText->setPlainText(QStringLiteral("old"));
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    QTest::keyClick(window(), Qt::Key_F4); // Clear Text
    QCOMPARE(m_main->controls().mText->toPlainText(), QString());
    QCOMPARE(m_main->controls().stMorseCode->text(), QString());
    QTRY_VERIFY(m_app->session.snapshot().state.OnActive);
    release();
    // The press had reached a dot: the dot is collected although the box was cleared.
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("E"));
}

void TestKeying::clearEmptiesTheCollectedCode()
{
    start();
    key(QStringLiteral("."));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
    QTest::keyClick(window(), Qt::Key_F4); // Clear Text
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QString());
    // The character gap comes and goes with nothing to decode; the next press starts afresh.
    QTRY_VERIFY(m_app->session.snapshot().state.CharGapMark > 0);
    QCOMPARE(m_main->controls().mText->toPlainText(), QString());
    key(QStringLiteral("-"));
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("T"));
}

void TestKeying::speedTrackingReadout()
{
    // Without tracking, the status bar shows no speed.
    start();
    QVERIFY(!m_main->controls().lSpeed || !m_main->controls().lSpeed->isVisibleTo(m_main));
    TfMain::Click(m_main->menu().miStart);

    // Tracking from 5 WPM (a unit of 240 ms: wide margins on a loaded machine). Row 12 is
    // out of reach, so a dash can only come from the tracked boundary (about 370 ms).
    m_app->params.SetParam(prmSpeedTracking, QStringLiteral("1"));
    m_app->params.SetParam(prmKeyerSpeed, QStringLiteral("5"));
    m_app->params.SetParam(prmDashOnTime, QStringLiteral("60000"));
    start();
    QVERIFY(m_main->controls().lSpeed && m_main->controls().lSpeed->isVisibleTo(m_main));
    QCOMPARE(m_main->controls().lSpeed->text(), QStringLiteral("5 WPM"));
    QCOMPARE(m_main->controls().lSpeed->toolTip(), QString()); // no figures before a character
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("-"));
    QTest::qWait(350); // held on to a whole dash
    release();
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("T"));
    // The readout follows each character; its tooltip holds the fist figures.
    QTRY_VERIFY(m_main->controls().lSpeed->toolTip().startsWith(QStringLiteral("-/. ")));
    QVERIFY(m_main->controls().lSpeed->text().endsWith(QStringLiteral(" WPM")));

    // Tracking off again: the readout goes.
    TfMain::Click(m_main->menu().miStart);
    m_app->params.SetParam(prmSpeedTracking, QStringLiteral("0"));
    start();
    QVERIFY(!m_main->controls().lSpeed->isVisibleTo(m_main));
}

void TestKeying::focusLossCountsAsRelease()
{
    start();
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(m_app->session.snapshot().state.OffActive);
    QCOMPARE(m_audio.stops.load(), 1);
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("."));
    // The release that arrives later changes nothing; the next press starts a new interval.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    release();
    QCOMPARE(m_audio.stops.load(), 1);
    key(QStringLiteral("."));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral(".."));
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("I"));
}

void TestKeying::stopWhileHeld()
{
    start();
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    TfMain::Click(m_main->menu().miStart);
    QCOMPARE(m_audio.stops.load(), 1);
    QVERIFY(!m_app->session.running());
    QCOMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    QVERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));
    release();
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QString());
    QCOMPARE(m_audio.stops.load(), 1);
}

void TestKeying::keyerPaddles()
{
    // Iambic A at 5 WPM (240 ms units: wide margins on a loaded machine), Return the dot
    // paddle and A the dash paddle.
    m_app->params.SetParam(prmKeyerMode, QStringLiteral("1"));
    m_app->params.SetParam(prmDashKeyCode, QStringLiteral("65"));
    m_app->params.SetParam(prmKeyerSpeed, QStringLiteral("5"));
    start();
    QVERIFY(m_app->session.keyerRunning());
    const qint64 silenceStart = m_app->session.snapshot().state.OffStart;
    QVERIFY(silenceStart > 0);
    // A tap sends one whole element, shown while it sounds (a dash: 720 ms to see it even on a
    // loaded machine); the elements decode as sent, the character ending after 2 units of
    // silence and the word after 5.
    press(Qt::Key_A);
    release(Qt::Key_A);
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("-"));
    QVERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));
    // The decoder's clear for the silence before the element, run late on a busy machine, does
    // not wipe the element shown.
    m_app->session.carryOut({DisplayStep::ClearElement, {}, {}, 0, 0, silenceStart});
    QCOMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("-"));
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("T "));
    press();
    release();
    // Other keys are no paddles.
    press(Qt::Key_B);
    release(Qt::Key_B);
    QTRY_COMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("T E "));
    QCOMPARE(m_audio.plays.load(), 2);
    QCOMPARE(m_audio.stops.load(), 2);
    // Losing the focus with the dash paddle held releases it: the keyer ends its element, and
    // the word ends (a held paddle would repeat its dashes a unit apart, never leaving a word
    // gap). A stalled machine may let a second dash start before the focus goes.
    press(Qt::Key_A);
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("-"));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(m_main->controls().mText->toPlainText() == QStringLiteral("T E T ") ||
                m_main->controls().mText->toPlainText() == QStringLiteral("T E M "));
    QCOMPARE(m_audio.plays.load(),
             m_main->controls().mText->toPlainText().endsWith(QStringLiteral("T ")) ? 3 : 4);
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    release(Qt::Key_A);
    // Stop while an element sounds (the dot paddle held: dots repeat): the keyer ends, and the
    // tone with it.
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    const int stops = m_audio.stops.load();
    TfMain::Click(m_main->menu().miStart);
    QVERIFY(!m_app->session.keyerRunning());
    QVERIFY(!m_app->session.running());
    QVERIFY(m_audio.stops.load() > stops);
    release();
}

void TestKeying::stopLeavesTheSameDisplayForKeyerAndStraightKey_data()
{
    QTest::addColumn<bool>("keyer");
    QTest::newRow("straight key") << false;
    QTest::newRow("iambic keyer") << true;
}

void TestKeying::stopLeavesTheSameDisplayForKeyerAndStraightKey()
{
    // A dash collected, then Stop before the character gap, then Start, a dot pressed and Stop
    // while it is held (sounds). Whoever keys, Stop silences the tone and leaves the display as
    // it is: the closed key beside OFF, the element in its box, the collected code undecoded.
    // The code is not lost: the next Start ends the character after its gap.
    QFETCH(bool, keyer);
    const qint64 unit = 240 * 1000000; // 5 WPM
    if (keyer) {
        m_app->params.SetParam(prmKeyerMode, QStringLiteral("1"));
        m_app->params.SetParam(prmDashKeyCode, QStringLiteral("65"));
        m_app->params.SetParam(prmKeyerSpeed, QStringLiteral("5"));
    }
    // The keyer's elements are given as the keyer thread reports them, at exact times: a dash
    // of 3 units, or a dot held far longer than Stop takes to come.
    const auto element = [&](IambicKeyer::Element which, qint64 length) {
        const qint64 t = KeyingState::now();
        m_app->session.keyerElement({which, t, t + length});
    };
    start();
    if (keyer) {
        element(IambicKeyer::Element::Dash, 3 * unit);
        QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("-"));
    } else {
        key(QStringLiteral("-"));
    }
    TfMain::Click(m_main->menu().miStart);
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("-"));
    QCOMPARE(m_main->controls().mText->toPlainText(), QString());

    start();
    m_audio.reset();
    if (keyer)
        element(IambicKeyer::Element::Dot, 100 * unit);
    else
        press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    TfMain::Click(m_main->menu().miStart);
    QVERIFY(m_audio.stops.load() >= 1);
    QVERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));
    QVERIFY(!m_main->controls().iKeyOpen->isVisibleTo(m_main));
    QCOMPARE(m_main->controls().leHoldLabel->text(), GetUIString(uiOff));
    QCOMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QStringLiteral("-"));
    if (!keyer)
        release();
    QTest::qWait(100);
    QCOMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    QVERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));

    start();
    QTRY_COMPARE_WITH_TIMEOUT(m_main->controls().mText->toPlainText(), QStringLiteral("T"),
                              int(keyer ? 4 * unit / 1000000 : 4000));
}

void TestKeying::keyerGapThatEndedBeforeItWasDueEndsNoCharacter()
{
    // A dash, one unit of silence, then a dot ("N"), reported by the keyer ahead of time as it
    // decides them. The character gap after the dash would have been due two units into the
    // silence; the dot began one unit into it, so no character ends there, whenever the
    // decoder happens to look, and "-." decodes as one.
    m_app->params.SetParam(prmKeyerMode, QStringLiteral("1"));
    m_app->params.SetParam(prmDashKeyCode, QStringLiteral("65"));
    m_app->params.SetParam(prmKeyerSpeed, QStringLiteral("5"));
    start();
    const qint64 unit = 240 * 1000000;
    const qint64 t0 = KeyingState::now();
    m_app->session.keyerElement({IambicKeyer::Element::Dash, t0, t0 + 3 * unit});
    m_app->session.keyerElement({IambicKeyer::Element::Dot, t0 + 4 * unit, t0 + 5 * unit});
    QTRY_COMPARE_WITH_TIMEOUT(m_main->controls().stMorseSymbol->text(), QStringLiteral("-."), 5000);
    QCOMPARE(m_main->controls().mText->toPlainText(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_main->controls().mText->toPlainText(), QStringLiteral("N "), 5000);
}

void TestKeying::shortcutsWorkWhileAModifierKeyIsHeld_data()
{
    QTest::addColumn<QString>("keyerMode");
    QTest::newRow("Ctrl as the straight key") << QStringLiteral("0");
    QTest::newRow("Ctrl as the keyer's dot paddle") << QStringLiteral("1");
}

void TestKeying::shortcutsWorkWhileAModifierKeyIsHeld()
{
    // With Ctrl held as the key or a paddle, F2 arrives as Ctrl+F2: it still stops the
    // telegraph, as F2 does; a key that is no shortcut without Ctrl does nothing.
    QFETCH(QString, keyerMode);
    m_app->params.SetParam(prmKeyerMode, keyerMode);
    m_app->params.SetParam(prmInputKeyCode, QStringLiteral("17"));
    m_app->params.SetParam(prmDashKeyCode, QStringLiteral("65"));
    m_app->params.SetParam(prmKeyerSpeed, QStringLiteral("5"));
    start();
    QTest::keyPress(window(), Qt::Key_Control);
    QTRY_VERIFY(m_main->controls().iKeyClose->isVisibleTo(m_main));
    QTest::keyClick(window(), Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(m_app->session.running());
    QTest::keyPress(window(), Qt::Key_F2, Qt::ControlModifier);
    QVERIFY(!m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStart));
    QTest::keyRelease(window(), Qt::Key_F2, Qt::ControlModifier);
    QTest::keyRelease(window(), Qt::Key_Control);
}

void TestKeying::destroyingTheWindowEndsTheDecoderFirst()
{
    start();
    press();
    QTRY_COMPARE(m_main->controls().stMorseCode->text(), QStringLiteral("."));
    // The window goes first when the program's objects go; the session it keys into outlives
    // it. Not closed: nothing stopped the telegraph before.
    KeyingSession &session = m_app->session;
    QStringList order;
    connect(m_main, &QObject::destroyed, this, [&order, &session] {
        order << (session.running() ? "window gone, decoder running" : "window gone");
    });
    m_fixture->app.reset();
    m_app = nullptr;
    QCOMPARE(order, QStringList({"window gone"}));
}

void TestKeying::overloadCodeRunsItsCommand()
{
    const QString marker = m_fixture->path(QStringLiteral("ran"));
    m_app->params.SetParam(prmOverloadCode1, QStringLiteral(".."));
    m_app->params.SetParam(prmOverloadCommand1, QStringLiteral("\"/usr/bin/touch\" ") + marker);
    start();
    key(QStringLiteral("."));
    key(QStringLiteral("."));
    QTRY_VERIFY(QFile::exists(marker));
    QTRY_COMPARE(m_main->controls().stMorseSymbol->text(), QString());
    QTest::qWait(200);
    QCOMPARE(m_main->controls().mText->toPlainText(), QString()); // "I" is not printed
    QVERIFY(m_app->session.running());
}

void TestKeying::commandThatCannotStartStopsTheTelegraph()
{
    m_app->params.SetParam(prmExtCommandOffTime, QStringLiteral("200"));
    m_app->params.SetParam(prmExtCommandOff, QStringLiteral("/nonexistent/keywren-test-program"));
    QString shown;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start(20);
    start();
    QTRY_VERIFY(!shown.isEmpty());
    QVERIFY2(
        shown.startsWith(QStringLiteral("Failed to execute /nonexistent/keywren-test-program : ")),
        qPrintable(shown));
    QVERIFY(!m_app->session.running());
    QCOMPARE(m_main->menu().miStart->text(), GetUIString(uiStart));
    QVERIFY(m_main->menu().miExtra->menuAction()->isEnabled());
}

void TestKeying::heldKeyDoesNotAnswerTheErrorBox()
{
    // The long-ON command fails while Enter, the telegraph key, is still held.
    m_app->params.SetParam(prmExtCommandOnTime, QStringLiteral("200"));
    m_app->params.SetParam(prmExtCommandOn, QStringLiteral("/nonexistent/keywren-test-program"));
    QStringList seen;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&seen, &answerer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answerer.stop();
        QWidget *target = box->focusWidget() ? box->focusWidget() : box;
        auto send = [target](QEvent::Type type, bool autoRepeat) {
            QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::KeyPress, true); // the held key repeats
        send(QEvent::KeyPress, true);
        seen << (box->isVisible() ? "open after repeats" : "closed by repeats");
        send(QEvent::KeyRelease, false); // the key comes up
        seen << (box->isVisible() ? "open after release" : "closed by release");
        send(QEvent::KeyPress, false); // a new press answers the box
        send(QEvent::KeyRelease, false);
        seen << (box->isVisible() ? "open after a new press" : "answered");
    });
    answerer.start(20);
    start();
    press();
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, 20000);
    QCOMPARE(seen, QStringList({"open after repeats", "open after release", "answered"}));
    QVERIFY(!m_app->session.running());
}

void TestKeying::conversionsRewriteTheMemo()
{
    m_main->controls().mText->setPlainText(QStringLiteral("AB CD\n<SK>"));
    TfMain::Click(m_main->menu().miConvertTextToMorse);
    // The line break joins CD and <SK> into one word, converted letter by letter.
    QCOMPARE(m_main->controls().mText->toPlainText(),
             QStringLiteral(".- -...    -.-. -.. ... -.-"));
    QCOMPARE(m_main->controls().mText->textCursor().position(),
             m_main->controls().mText->toPlainText().size());
    QVERIFY(m_main->menu().miStart->isEnabled());
    TfMain::Click(m_main->menu().miConvertMorseToText);
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("AB CDSK"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestKeying::conversionIsUndoableAndNeverBlanksTheMemo()
{
    const QString typed = QStringLiteral("SOS\nCQ");
    m_main->controls().mText->setPlainText(typed);
    TfMain::Click(m_main->menu().miConvertTextToMorse);
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("... --- ... -.-. --.-"));
    m_main->controls().mText->undo();
    QCOMPARE(m_main->controls().mText->toPlainText(), typed);

    // Lower-case text: the dictionary holds none of its characters.
    m_main->controls().mText->setPlainText(QStringLiteral("a paragraph in lower case"));
    TfMain::Click(m_main->menu().miConvertTextToMorse);
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("a paragraph in lower case"));
    // No dictionary at all, in either direction.
    m_app->MorseCodes.clear();
    m_main->controls().mText->setPlainText(QStringLiteral("... ---"));
    TfMain::Click(m_main->menu().miConvertMorseToText);
    QCOMPARE(m_main->controls().mText->toPlainText(), QStringLiteral("... ---"));
    // An empty memo stays empty.
    m_main->controls().mText->clear();
    TfMain::Click(m_main->menu().miConvertTextToMorse);
    QCOMPARE(m_main->controls().mText->toPlainText(), QString());
}

void TestKeying::conversionIsSafeFromReloadAndClose()
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("CQ DE K1ABC ");
    m_main->controls().mText->setPlainText(text);
    const QString expected = QString::fromUtf8(TextToMorse(text.toUtf8(), m_app->MorseCodes));
    // Both fire at the conversion's first slice of event processing, if it is long enough
    // to have one; the outcome must be the same either way.
    QTimer::singleShot(0, [this] { m_app->MorseCodes.clear(); });
    QTimer::singleShot(0, m_main, &QWidget::close);
    TfMain::Click(m_main->menu().miConvertTextToMorse);
    const QString morse = m_main->controls().mText->toPlainText();
    QVERIFY(
        morse.startsWith(QStringLiteral("-.-. --.-    -.. .    -.- .---- .- -... -.-.    -.-.")));
    QCOMPARE(morse, expected);
    QTRY_VERIFY(!m_main->isVisible());
    QFile work(QStringLiteral("CurrentWork.txt"));
    QVERIFY(work.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(work.readAll()), morse);
}

QTEST_MAIN(TestKeying)
#include "tst_keying.moc"
