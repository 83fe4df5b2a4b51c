// Live keying on the real main window: key events follow the real routing through the
// window's key preview, the real decoder thread decides on the real clock (thresholds are
// chosen far apart so the outcome does not depend on the machine's load), and the steps
// change the real controls.
#include "dialogs/app/TfmAbout.h"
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
    }
    void play(const ToneImage &, bool loop) override
    {
        ++plays;
        looped = loop;
    }
    void stopAll() override { ++stops; }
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
        TfMain::Click(m_main->miStart);
        QVERIFY(m_main->MorseThread);
    }
    // Keys one element, releasing as soon as the decoder shows it.
    void key(const QString &element)
    {
        press();
        QTRY_COMPARE(m_main->stMorseCode->text(), element);
        release();
    }

    QTemporaryDir *m_dir = nullptr;
    QString m_oldCwd;
    TfMain *m_main = nullptr;
    TfmAbout *m_about = nullptr;
    TFormSettings *m_settings = nullptr;
    RecordingAudio m_audio;
};

void TestKeying::init()
{
    m_dir = new QTemporaryDir;
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    m_main = new TfMain;
    m_about = new TfmAbout;
    m_settings = new TFormSettings;
    ParamTable *table = ParamTable::instance();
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
    LoadDictionaryFile(MorseCodes,
                       QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat"));
    m_audio.reset();
    AudioOutput::setInstance(&m_audio);
    KeyToneImage = std::make_shared<const QByteArray>("tone");
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestKeying::cleanup()
{
    if (m_main->MorseThread)
        TfMain::Click(m_main->miStart);
    AudioOutput::setInstance(nullptr);
    KeyToneImage.reset();
    MorseCodes.clear();
    delete m_settings;
    delete m_about;
    delete m_main;
    QDir::setCurrent(m_oldCwd);
    delete m_dir;
}

void TestKeying::startAndStop()
{
    QCOMPARE(m_main->miStart->text(), GetUIString(uiStart));
    QVERIFY(m_main->iKeyClose->isVisibleTo(m_main));
    start();
    QCOMPARE(m_main->miStart->text(), GetUIString(uiStop));
    QVERIFY(!m_main->miExtra->menuAction()->isEnabled());
    QVERIFY(m_main->mText->isReadOnly());
    QVERIFY(m_main->iKeyOpen->isVisibleTo(m_main));
    QVERIFY(!m_main->iKeyClose->isVisibleTo(m_main));
    QCOMPARE(m_main->leHoldLabel->text(), GetUIString(uiOff));
    QVERIFY(m_main->keying.OffActive.load());

    TfMain::Click(m_main->miStart);
    QVERIFY(!m_main->MorseThread);
    QVERIFY(!m_main->keying.running());
    QCOMPARE(m_main->miStart->text(), GetUIString(uiStart));
    QVERIFY(m_main->miExtra->menuAction()->isEnabled());
    QVERIFY(!m_main->mText->isReadOnly());
}

void TestKeying::startStopFollowsTheTelegraphNotItsCaption()
{
    // A language file whose Start and Stop texts are the same.
    QStringList lines = BuiltinLanguageList(BuiltinLanguage::English);
    lines[1] = lines[2] = QStringLiteral("Go");
    const QString path = m_dir->filePath(QStringLiteral("same.lng"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    file.close();
    LoadLanguageFile(path);
    QCOMPARE(GetUIString(uiStart), GetUIString(uiStop));

    start();
    TfMain::Click(m_main->miStart);
    QVERIFY(!m_main->MorseThread);
    QVERIFY(!m_main->keying.running());
    start();
    // Applying the settings restarts a running telegraph and leaves it running.
    SetParam(prmAutoStart, QStringLiteral("1"));
    m_main->ApplySettings();
    QVERIFY(m_main->MorseThread);
    QVERIFY(m_main->keying.running());
    TfMain::Click(m_main->miStart);
    QVERIFY(!m_main->MorseThread);
}

void TestKeying::keyedCharactersAndWords()
{
    start();
    key(QStringLiteral("."));
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("."));
    QCOMPARE(m_main->stMorseCode->text(), QString());
    key(QStringLiteral("-"));
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral(".-"));
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("A"));
    QCOMPARE(m_main->stMorseSymbol->text(), QString());
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("A "));
    key(QStringLiteral("-"));
    QTRY_COMPARE_WITH_TIMEOUT(m_main->mText->toPlainText(), QStringLiteral("A T "), 10000);
    // The hold time shows the OFF length in milliseconds mode.
    QVERIFY(m_main->leHold->text().contains(u'\''));
}

void TestKeying::heldKeyIsOneIntervalWhateverRepeats()
{
    start();
    press();
    const qint64 onStart = m_main->keying.OnStart.load();
    // Presses of a key already down, with and without the auto-repeat mark, and a release
    // marked as auto-repeat: none of them ends or restarts the interval.
    press();
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(window(), &repeatedRelease);
    QKeyEvent repeatedPress(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(window(), &repeatedPress);
    QVERIFY(m_main->keying.OnActive.load());
    QCOMPARE(m_main->keying.OnStart.load(), onStart);
    QCOMPARE(m_audio.plays.load(), 1);
    QVERIFY(m_audio.looped.load());
    QCOMPARE(m_main->leHoldLabel->text(), GetUIString(uiOn));
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    release();
    QCOMPARE(m_audio.stops.load(), 1);
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("."));
    QCOMPARE(m_main->leHold->text(), QStringLiteral("0"));
    QVERIFY(m_main->keying.OffActive.load());
}

void TestKeying::keyDoesNothingWhileStopped()
{
    press();
    QTest::qWait(150);
    release();
    QCOMPARE(m_audio.plays.load(), 0);
    QCOMPARE(m_audio.stops.load(), 0);
    QVERIFY(!m_main->keying.running());
    QVERIFY(m_main->iKeyClose->isVisibleTo(m_main));
    QCOMPARE(m_main->stMorseSymbol->text(), QString());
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
    QVERIFY(m_main->sb->currentMessage().isEmpty());
    press();
    release();
    QCOMPARE(m_main->sb->currentMessage(), explanation);
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("."));
}

void TestKeying::escWithoutPlaybackDoesNothing()
{
    start();
    press(Qt::Key_Escape);
    release(Qt::Key_Escape);
    QCOMPARE(m_audio.stops.load(), 0);
    QVERIFY(m_main->keying.OffActive.load());
}

void TestKeying::clearWhileHeldKeepsThePress()
{
    start();
    m_main->mText->setPlainText(QStringLiteral("old"));
    press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    QTest::keyClick(window(), Qt::Key_F4); // Clear Text
    QCOMPARE(m_main->mText->toPlainText(), QString());
    QCOMPARE(m_main->stMorseCode->text(), QString());
    QVERIFY(m_main->keying.OnActive.load());
    release();
    // The press had reached a dot: the dot is collected although the box was cleared.
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("."));
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("E"));
}

void TestKeying::clearEmptiesTheCollectedCode()
{
    start();
    key(QStringLiteral("."));
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("."));
    QTest::keyClick(window(), Qt::Key_F4); // Clear Text
    QCOMPARE(m_main->stMorseSymbol->text(), QString());
    // The character gap comes and goes with nothing to decode; the next press starts afresh.
    QTRY_VERIFY(m_main->keying.CharGapMark.load() > 0);
    QCOMPARE(m_main->mText->toPlainText(), QString());
    key(QStringLiteral("-"));
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("T"));
}

void TestKeying::speedTrackingReadout()
{
    // Without tracking, the status bar shows no speed.
    start();
    QVERIFY(!m_main->lSpeed || !m_main->lSpeed->isVisibleTo(m_main));
    TfMain::Click(m_main->miStart);

    // Tracking from 5 WPM (a unit of 240 ms: wide margins on a loaded machine). Row 12 is
    // out of reach, so a dash can only come from the tracked boundary (about 370 ms).
    SetParam(prmSpeedTracking, QStringLiteral("1"));
    SetParam(prmKeyerSpeed, QStringLiteral("5"));
    SetParam(prmDashOnTime, QStringLiteral("60000"));
    start();
    QVERIFY(m_main->lSpeed && m_main->lSpeed->isVisibleTo(m_main));
    QCOMPARE(m_main->lSpeed->text(), QStringLiteral("5 WPM"));
    QCOMPARE(m_main->lSpeed->toolTip(), QString()); // no figures before a character
    press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("-"));
    QTest::qWait(350); // held on to a whole dash
    release();
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("T"));
    // The readout follows each character; its tooltip holds the fist figures.
    QTRY_VERIFY(m_main->lSpeed->toolTip().startsWith(QStringLiteral("-/. ")));
    QVERIFY(m_main->lSpeed->text().endsWith(QStringLiteral(" WPM")));

    // Tracking off again: the readout goes.
    TfMain::Click(m_main->miStart);
    SetParam(prmSpeedTracking, QStringLiteral("0"));
    start();
    QVERIFY(!m_main->lSpeed->isVisibleTo(m_main));
}

void TestKeying::focusLossCountsAsRelease()
{
    start();
    press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(m_main->keying.OffActive.load());
    QCOMPARE(m_audio.stops.load(), 1);
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("."));
    // The release that arrives later changes nothing; the next press starts a new interval.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    release();
    QCOMPARE(m_audio.stops.load(), 1);
    key(QStringLiteral("."));
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral(".."));
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("I"));
}

void TestKeying::stopWhileHeld()
{
    start();
    press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    TfMain::Click(m_main->miStart);
    QCOMPARE(m_audio.stops.load(), 1);
    QVERIFY(!m_main->keying.running());
    QCOMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    QVERIFY(m_main->iKeyClose->isVisibleTo(m_main));
    release();
    QCOMPARE(m_main->stMorseSymbol->text(), QString());
    QCOMPARE(m_audio.stops.load(), 1);
}

void TestKeying::keyerPaddles()
{
    // Iambic A at 5 WPM (240 ms units: wide margins on a loaded machine), Return the dot
    // paddle and A the dash paddle.
    SetParam(prmKeyerMode, QStringLiteral("1"));
    SetParam(prmDashKeyCode, QStringLiteral("65"));
    SetParam(prmKeyerSpeed, QStringLiteral("5"));
    start();
    QVERIFY(m_main->KeyerThread);
    const qint64 silenceStart = m_main->keying.OffStart.load();
    // A tap sends one whole element, shown while it sounds (a dash: 720 ms to see it even on a
    // loaded machine); the elements decode as sent, the character ending after 2 units of
    // silence and the word after 5.
    press(Qt::Key_A);
    release(Qt::Key_A);
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("-"));
    QVERIFY(m_main->iKeyClose->isVisibleTo(m_main));
    // The decoder's clear for the silence before the element, run late on a busy machine, does
    // not wipe the element shown.
    m_main->ClearCodeElement(silenceStart);
    QCOMPARE(m_main->stMorseCode->text(), QStringLiteral("-"));
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("T "));
    press();
    release();
    // Other keys are no paddles.
    press(Qt::Key_B);
    release(Qt::Key_B);
    QTRY_COMPARE(m_main->mText->toPlainText(), QStringLiteral("T E "));
    QCOMPARE(m_audio.plays.load(), 2);
    QCOMPARE(m_audio.stops.load(), 2);
    // Losing the focus with the dash paddle held releases it: the keyer ends its element, and
    // the word ends (a held paddle would repeat its dashes a unit apart, never leaving a word
    // gap). A stalled machine may let a second dash start before the focus goes.
    press(Qt::Key_A);
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("-"));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(m_main->mText->toPlainText() == QStringLiteral("T E T ") ||
                m_main->mText->toPlainText() == QStringLiteral("T E M "));
    QCOMPARE(m_audio.plays.load(),
             m_main->mText->toPlainText().endsWith(QStringLiteral("T ")) ? 3 : 4);
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    release(Qt::Key_A);
    // Stop while an element sounds (the dot paddle held: dots repeat): the keyer ends, and the
    // tone with it.
    press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    const int stops = m_audio.stops.load();
    TfMain::Click(m_main->miStart);
    QVERIFY(!m_main->KeyerThread);
    QVERIFY(!m_main->keying.running());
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
        SetParam(prmKeyerMode, QStringLiteral("1"));
        SetParam(prmDashKeyCode, QStringLiteral("65"));
        SetParam(prmKeyerSpeed, QStringLiteral("5"));
    }
    // The keyer's elements are given as the keyer thread reports them, at exact times.
    const auto element = [&](bool dash, bool end) {
        const qint64 t = KeyingState::now();
        if (!end)
            m_main->KeyerElementStarted(dash, t);
        else
            m_main->KeyerElementEnded(dash, m_main->keying.OnStart.load(), t);
    };
    start();
    if (keyer) {
        element(true, false);
        element(true, true);
    } else {
        key(QStringLiteral("-"));
    }
    TfMain::Click(m_main->miStart);
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("-"));
    QCOMPARE(m_main->mText->toPlainText(), QString());

    start();
    m_audio.reset();
    if (keyer)
        element(false, false);
    else
        press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    TfMain::Click(m_main->miStart);
    QVERIFY(m_audio.stops.load() >= 1);
    QVERIFY(m_main->iKeyClose->isVisibleTo(m_main));
    QVERIFY(!m_main->iKeyOpen->isVisibleTo(m_main));
    QCOMPARE(m_main->leHoldLabel->text(), GetUIString(uiOff));
    QCOMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("-"));
    if (!keyer)
        release();
    QTest::qWait(100);
    QCOMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    QVERIFY(m_main->iKeyClose->isVisibleTo(m_main));

    start();
    QTRY_COMPARE_WITH_TIMEOUT(m_main->mText->toPlainText(), QStringLiteral("T"),
                              int(keyer ? 4 * unit / 1000000 : 4000));
}

void TestKeying::keyerGapThatEndedBeforeItWasDueEndsNoCharacter()
{
    // A dash, one unit of silence, then a dot ("N"). On a busy machine the decoder may see the
    // silence grow past two units before the dot's report reaches the window, and decide the
    // character gap; by the time that step runs the window knows the dot began one unit into
    // the silence: the step ends no character, and "-." decodes as one.
    SetParam(prmKeyerMode, QStringLiteral("1"));
    SetParam(prmDashKeyCode, QStringLiteral("65"));
    SetParam(prmKeyerSpeed, QStringLiteral("5"));
    start();
    const qint64 unit = 240 * 1000000;
    const qint64 t0 = KeyingState::now();
    m_main->KeyerElementStarted(true, t0);
    m_main->KeyerElementEnded(true, t0, t0 + 3 * unit);
    m_main->KeyerElementStarted(false, t0 + 4 * unit);
    m_main->DecodeCollectedCode(t0 + 3 * unit, t0 + 5 * unit);
    m_main->AppendWordSpace(t0 + 3 * unit, t0 + 8 * unit);
    QCOMPARE(m_main->mText->toPlainText(), QString());
    QCOMPARE(m_main->stMorseSymbol->text(), QStringLiteral("-"));
    m_main->KeyerElementEnded(false, t0 + 4 * unit, t0 + 5 * unit);
    // A gap step for the silence in force, due in it, stands.
    m_main->DecodeCollectedCode(t0 + 5 * unit, t0 + 7 * unit);
    QCOMPARE(m_main->mText->toPlainText(), QStringLiteral("N"));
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
    SetParam(prmKeyerMode, keyerMode);
    SetParam(prmInputKeyCode, QStringLiteral("17"));
    SetParam(prmDashKeyCode, QStringLiteral("65"));
    SetParam(prmKeyerSpeed, QStringLiteral("5"));
    start();
    QTest::keyPress(window(), Qt::Key_Control);
    QTRY_VERIFY(m_main->iKeyClose->isVisibleTo(m_main));
    QTest::keyClick(window(), Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(m_main->keying.running());
    QTest::keyPress(window(), Qt::Key_F2, Qt::ControlModifier);
    QVERIFY(!m_main->keying.running());
    QCOMPARE(m_main->miStart->text(), GetUIString(uiStart));
    QTest::keyRelease(window(), Qt::Key_F2, Qt::ControlModifier);
    QTest::keyRelease(window(), Qt::Key_Control);
}

void TestKeying::destroyingTheWindowEndsTheDecoderFirst()
{
    start();
    press();
    QTRY_COMPARE(m_main->stMorseCode->text(), QStringLiteral("."));
    QStringList order;
    connect(
        m_main->MorseThread, &QThread::finished, this, [&order] { order << "decoder ended"; },
        Qt::DirectConnection);
    connect(m_main, &QObject::destroyed, this, [&order] { order << "window gone"; });
    delete m_main; // not closed: nothing stopped the telegraph before
    m_main = new TfMain;
    QCOMPARE(order, QStringList({"decoder ended", "window gone"}));
}

void TestKeying::overloadCodeRunsItsCommand()
{
    const QString marker = m_dir->filePath(QStringLiteral("ran"));
    SetParam(prmOverloadCode1, QStringLiteral(".."));
    SetParam(prmOverloadCommand1, QStringLiteral("\"/usr/bin/touch\" ") + marker);
    start();
    key(QStringLiteral("."));
    key(QStringLiteral("."));
    QTRY_VERIFY(QFile::exists(marker));
    QCOMPARE(m_main->stMorseSymbol->text(), QString());
    QTest::qWait(200);
    QCOMPARE(m_main->mText->toPlainText(), QString()); // "I" is not printed
    QVERIFY(m_main->MorseThread);
}

void TestKeying::commandThatCannotStartStopsTheTelegraph()
{
    SetParam(prmExtCommandOffTime, QStringLiteral("200"));
    SetParam(prmExtCommandOff, QStringLiteral("/nonexistent/keywren-test-program"));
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
    QVERIFY(!m_main->MorseThread);
    QVERIFY(!m_main->keying.running());
    QCOMPARE(m_main->miStart->text(), GetUIString(uiStart));
    QVERIFY(m_main->miExtra->menuAction()->isEnabled());
}

void TestKeying::heldKeyDoesNotAnswerTheErrorBox()
{
    // The long-ON command fails while Enter, the telegraph key, is still held.
    SetParam(prmExtCommandOnTime, QStringLiteral("200"));
    SetParam(prmExtCommandOn, QStringLiteral("/nonexistent/keywren-test-program"));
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
    QVERIFY(!m_main->MorseThread);
}

void TestKeying::conversionsRewriteTheMemo()
{
    m_main->mText->setPlainText(QStringLiteral("AB CD\n<SK>"));
    TfMain::Click(m_main->miConvertTextToMorse);
    // The line break joins CD and <SK> into one word, converted letter by letter.
    QCOMPARE(m_main->mText->toPlainText(), QStringLiteral(".- -...    -.-. -.. ... -.-"));
    QCOMPARE(m_main->mText->textCursor().position(), m_main->mText->toPlainText().size());
    QVERIFY(m_main->miStart->isEnabled());
    TfMain::Click(m_main->miConvertMorseToText);
    QCOMPARE(m_main->mText->toPlainText(), QStringLiteral("AB CDSK"));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestKeying::conversionIsUndoableAndNeverBlanksTheMemo()
{
    const QString typed = QStringLiteral("SOS\nCQ");
    m_main->mText->setPlainText(typed);
    TfMain::Click(m_main->miConvertTextToMorse);
    QCOMPARE(m_main->mText->toPlainText(), QStringLiteral("... --- ... -.-. --.-"));
    m_main->mText->undo();
    QCOMPARE(m_main->mText->toPlainText(), typed);

    // Lower-case text: the dictionary holds none of its characters.
    m_main->mText->setPlainText(QStringLiteral("a paragraph in lower case"));
    TfMain::Click(m_main->miConvertTextToMorse);
    QCOMPARE(m_main->mText->toPlainText(), QStringLiteral("a paragraph in lower case"));
    // No dictionary at all, in either direction.
    MorseCodes.clear();
    m_main->mText->setPlainText(QStringLiteral("... ---"));
    TfMain::Click(m_main->miConvertMorseToText);
    QCOMPARE(m_main->mText->toPlainText(), QStringLiteral("... ---"));
    // An empty memo stays empty.
    m_main->mText->clear();
    TfMain::Click(m_main->miConvertTextToMorse);
    QCOMPARE(m_main->mText->toPlainText(), QString());
}

void TestKeying::conversionIsSafeFromReloadAndClose()
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QStringLiteral("CQ DE K1ABC ");
    m_main->mText->setPlainText(text);
    const QString expected = QString::fromUtf8(TextToMorse(text.toUtf8(), MorseCodes));
    // Both fire at the conversion's first slice of event processing, if it is long enough
    // to have one; the outcome must be the same either way.
    QTimer::singleShot(0, [] { MorseCodes.clear(); });
    QTimer::singleShot(0, m_main, &QWidget::close);
    TfMain::Click(m_main->miConvertTextToMorse);
    const QString morse = m_main->mText->toPlainText();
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
