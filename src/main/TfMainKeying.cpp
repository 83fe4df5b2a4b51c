// Key input, the Start/Stop command with the decoder thread's steps, and the conversions of
// the main window.
#include "main/TfMain.h"

#include "localization/FurtherTexts.h"
#include "localization/UIStrings.h"
#include "main/CommandGuard.h"
#include "morse/FistStatistics.h"
#include "morse/MorseConversion.h"
#include "morse/MorseDictionary.h"
#include "morse/app/TKeyerThread.h"
#include "morse/app/TMorseThread.h"
#include "platform/AudioOutput.h"
#include "platform/KeywrenError.h"
#include "platform/VirtualKeys.h"
#include "platform/app/BusyCursor.h"
#include "platform/app/X11AutoRepeat.h"
#include "settings/ParamTable.h"
#include "settings/app/ProfileStores.h"
#include "sound/app/ToneSlots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

namespace {

constexpr int VkEscape = 27;

void stopSideTone()
{
    if (KeyToneImage)
        AudioOutput::instance().stopAll();
}

// The busy cursor and the disabled Start command of a conversion, restored on every way out.
class ConversionGuard
{
public:
    explicit ConversionGuard(TfMain &window) : m_window(window)
    {
        m_window.ConversionRunning = true;
    }
    ~ConversionGuard()
    {
        m_window.miStart->setEnabled(true);
        m_window.ConversionRunning = false;
        if (m_window.CloseAfterConversion) {
            m_window.CloseAfterConversion = false;
            QTimer::singleShot(0, &m_window, &QWidget::close);
        }
    }
    ConversionGuard(const ConversionGuard &) = delete;
    ConversionGuard &operator=(const ConversionGuard &) = delete;

private:
    TfMain &m_window;
    BusyCursor m_busy;
};

void runConversion(TfMain &window, Conversion convert)
{
    // A conversion lets events run; a second one started from them would interleave with it.
    if (window.ConversionRunning)
        return;
    ConversionGuard guard(window);
    SaveSettingsWindowStore();
    window.miStart->setEnabled(false);
    QString text = window.mText->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    // The conversion reads its own copy (implicitly shared, so free): a dictionary reload or
    // the close handler emptying the dictionary while events run cannot change it.
    const TMorseCodesArray dictionary = MorseCodes;
    const QByteArray result =
        convert(text.toUtf8(), dictionary, [] { QCoreApplication::processEvents(); });
    // A dictionary that holds none of the memo's characters (or is empty) would turn the text
    // into blanks: the memo keeps its text instead.
    if (QString::fromUtf8(result).trimmed().isEmpty() && !text.trimmed().isEmpty())
        return;
    // One edit of the document, so Ctrl+Z brings the text back.
    QTextCursor cursor(window.mText->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(QString::fromUtf8(result));
    cursor.endEditBlock();
    window.mText->setTextCursor(cursor);
}

// The paddle a key is, if any: the dash key first, so a dot key of "any Ctrl" leaves the right
// Ctrl to a dash key set to it.
std::optional<IambicKeyer::Element> paddleFor(int dotKey, int dashKey, int key, int sidedKey)
{
    if (KeyCodeMatches(dashKey, key, sidedKey))
        return IambicKeyer::Element::Dash;
    if (KeyCodeMatches(dotKey, key, sidedKey))
        return IambicKeyer::Element::Dot;
    return std::nullopt;
}

} // namespace

void TfMain::FormKeyDown(int key, int sidedKey)
{
    if (PlayThread && key == VkEscape) {
        CancelPlayback();
        stopSideTone();
    }
    if (KeyerThread) {
        if (const auto paddle = paddleFor(DotPaddleKey, DashPaddleKey, key, sidedKey))
            KeyerThread->paddle(*paddle, true);
        return;
    }
    if (keying.OffActive.load() && KeyCodeMatches(GetParamInt(prmInputKeyCode), key, sidedKey)) {
        if (KeyToneImage) {
            try {
                AudioOutput::instance().play(KeyToneImage, true);
            } catch (...) {
                // A tone that cannot sound must not stop the keying.
            }
        }
        showKeyDown(true);
        takeCollectedCodeFromBox();
        keyingProtocol.press(KeyingState::now());
        showCollectedCode(); // a bounce inside a mark takes its element back
        if (MorseThread)
            MorseThread->wake();
    }
}

void TfMain::FormKeyUp(int key, int sidedKey)
{
    if (KeyerThread) {
        if (const auto paddle = paddleFor(DotPaddleKey, DashPaddleKey, key, sidedKey))
            KeyerThread->paddle(*paddle, false);
        return;
    }
    if (!keying.OnActive.load() || !KeyCodeMatches(GetParamInt(prmInputKeyCode), key, sidedKey))
        return;
    const qint64 now = KeyingState::now();
    stopSideTone();
    showKeyDown(false);
    // The element is the one the press's length gives. The decoder shows it within a
    // millisecond of its threshold, but a release in that millisecond, or after the box was
    // cleared by another command, must still add the element the press reached.
    takeCollectedCodeFromBox();
    keyingProtocol.release(now);
    stMorseCode->clear();
    showCollectedCode();
    // The defaults want a dot of half a second: a brisk hand gets nothing and must learn why.
    constexpr int ShortPressesToExplain = 3;
    if (keyingProtocol.shortPressesInARow() == ShortPressesToExplain)
        sb->showMessage(GetFurtherText(ftShortPresses).arg(keyingProtocol.settings().DotTime));
    if (MorseThread)
        MorseThread->wake();
}

void TfMain::FocusLost()
{
    // A key released while another window has the focus never reaches us: losing the focus
    // while the key is down counts as its release, or the ON interval and the tone never end.
    // The keyer finishes the element it sends, as when both paddles are released.
    if (KeyerThread)
        KeyerThread->releaseAll();
    else if (keying.OnActive.load())
        FormKeyUp(GetParamInt(prmInputKeyCode));
    KeysDown.clear();
}

void TfMain::showKeyDown(bool down)
{
    iKeyClose->setVisible(down);
    iKeyOpen->setVisible(!down);
    leHoldLabel->setText(GetUIString(down ? uiOn : uiOff));
    if (!down)
        leHold->setText(QStringLiteral("0"));
}

void TfMain::KeyerElementStarted(bool dash, qint64 start)
{
    takeCollectedCodeFromBox();
    if (!keyingProtocol.press(start))
        return;
    showKeyDown(true);
    stMorseCode->setText(dash ? QStringLiteral("-") : QStringLiteral("."));
    showCollectedCode();
    if (MorseThread)
        MorseThread->wake();
}

void TfMain::KeyerElementEnded(bool dash, qint64 start, qint64 end)
{
    if (!keyingProtocol.isCurrentPress(start))
        return;
    showKeyDown(false);
    takeCollectedCodeFromBox();
    keyingProtocol.release(end, dash ? u'-' : u'.');
    stMorseCode->clear();
    showCollectedCode();
    if (MorseThread)
        MorseThread->wake();
}

void TfMain::miStartClick()
{
    // Decided by the decoder's own state: the captions come from a language file and may
    // well be equal.
    if (!keying.running()) {
        SetProfileStores(QString(), StoreMode::Save);
        miExtra->menuAction()->setEnabled(false);
        mText->setReadOnly(true);
        showKeyDown(false);
        miStart->setText(GetUIString(uiStop));

        const DecoderSettings settings = ReadDecoderSettings(*ParamTable::instance());
        keyingProtocol.start(KeyingState::now(), settings);
        MorseThread = new TMorseThread(keying, this);
        MorseThread->SetParameters(settings);
        showSpeedReadout(settings.SpeedTracking);
        MorseThread->setStepHandler([this](const DecoderStep &step) {
            switch (step.kind) {
            case DecoderStep::ClearCodeElement:
                ClearCodeElement(step.interval);
                break;
            case DecoderStep::ShowCodeElement:
                ShowCodeElement(step.text, step.interval);
                break;
            case DecoderStep::AppendWordSpace:
                AppendWordSpace(step.interval, step.dueAt);
                break;
            case DecoderStep::DecodeCollectedCode:
                DecodeCollectedCode(step.interval, step.dueAt);
                break;
            case DecoderStep::ShowHoldTime:
                ShowHoldTime(step.text);
                break;
            case DecoderStep::RunExtCommand:
                MorseThread->RunExtCommand(step.text);
                break;
            case DecoderStep::ShowSpeed:
                ShowSpeed();
                break;
            }
        });
        // A command that cannot start fails inside a step the decoder waits on: stopping
        // there would wait for the waiting thread. The report comes back queued, after the
        // step has returned; the telegraph then stops (unless it already has) and says why.
        const quint64 run = ++MorseRun;
        connect(
            MorseThread, &TMorseThread::failed, this,
            [this, run](const QString &message) {
                if (MorseThread && MorseRun == run)
                    RunGuarded(this, [this] { miStartClick(); });
                ShowErrorReport(this, message);
            },
            Qt::QueuedConnection);
        MorseThread->start();
        if (settings.KeyerMode != 0)
            startKeyer(settings, run);
        return;
    }

    // Stop. A failure to save the stores must not leave the decoder running (closing the
    // window relies on Stop): the telegraph stops and the failure is reported afterwards.
    std::optional<KeywrenError> saveError;
    try {
        SetProfileStores(QString(), StoreMode::Save);
    } catch (const KeywrenError &e) {
        saveError = e;
    }
    stopKeyingThreads();
    if (keying.OnActive.load())
        stopSideTone();
    leHoldLabel->setText(GetUIString(uiOff));
    miStart->setText(GetUIString(uiStart));
    keyingProtocol.stop();
    miExtra->menuAction()->setEnabled(true);
    mText->setReadOnly(false);
    if (saveError)
        throw *saveError;
}

void TfMain::stopKeyingThreads()
{
    // The keyer first: it reports to the decoder's protocol.
    if (KeyerThread) {
        KeyerThread->Stop();
        delete KeyerThread;
        KeyerThread = nullptr;
    }
    if (MorseThread) {
        MorseThread->Stop();
        delete MorseThread;
        MorseThread = nullptr;
    }
}

void TfMain::startKeyer(const DecoderSettings &settings, quint64 run)
{
    DotPaddleKey = GetParamInt(prmInputKeyCode);
    DashPaddleKey = GetParamInt(prmDashKeyCode);
    KeyerThread =
        new TKeyerThread(settings.KeyerMode == 2 ? IambicKeyer::Mode::B : IambicKeyer::Mode::A,
                         settings.unitNs(), this);
    KeyerThread->setTone(KeyToneImage);
    // Reports still queued from a keyer that has been stopped since must not key a later run.
    connect(
        KeyerThread, &TKeyerThread::elementStarted, this,
        [this, run](bool dash, qint64 start) {
            if (KeyerThread && MorseRun == run)
                KeyerElementStarted(dash, start);
        },
        Qt::QueuedConnection);
    connect(
        KeyerThread, &TKeyerThread::elementEnded, this,
        [this, run](bool dash, qint64 start, qint64 end) {
            if (KeyerThread && MorseRun == run)
                KeyerElementEnded(dash, start, end);
        },
        Qt::QueuedConnection);
    // Paddles already held when the keyer starts are not seen as presses: they count from
    // their next press.
    KeysDown.clear();
    KeyerThread->start();
}

void TfMain::ClearCodeElement(qint64 offStart)
{
    // A clear decided for a silence that has ended since (the key went down meanwhile, or the
    // keyer started its next element) would wipe the element of the press that followed it.
    if (keyingProtocol.isCurrentGap(offStart) && !stMorseCode->text().isEmpty())
        stMorseCode->clear();
}

void TfMain::ShowCodeElement(const QString &element, qint64 pressStart)
{
    // A step decided just before the key went up is out of date once it runs.
    if (keyingProtocol.isCurrentPress(pressStart))
        stMorseCode->setText(element);
}

void TfMain::AppendToMemo(const QString &text)
{
    QTextCursor cursor(mText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    mText->setTextCursor(cursor);
}

void TfMain::AppendWordSpace(qint64 offStart, qint64 dueAt)
{
    if (!keyingProtocol.silenceReached(offStart, dueAt))
        return;
    const QTextDocument *document = mText->document();
    // The last character before the document's closing paragraph separator.
    const QString end = document->isEmpty()
                            ? QString()
                            : QString(document->characterAt(document->characterCount() - 2));
    const QString space = KeyingProtocol::WordSpaceAfter(end);
    if (!space.isEmpty())
        AppendToMemo(space);
}

void TfMain::DecodeCollectedCode(qint64 offStart, qint64 dueAt)
{
    // A gap that ended before it was due (the keyer's next element was on its way) ends no
    // character: the code goes on with that element.
    if (!MorseThread || !keyingProtocol.silenceReached(offStart, dueAt))
        return;
    takeCollectedCodeFromBox();
    const std::optional<QString> text = keyingProtocol.decodeCollectedCode(
        MorseCodes, [this](const QString &command) { MorseThread->RunExtCommand(command); });
    if (text)
        AppendToMemo(*text);
    showCollectedCode();
}

void TfMain::ShowSpeed()
{
    if (!lSpeed)
        return;
    lSpeed->setText(keyingProtocol.speedText());
    lSpeed->setToolTip(FistStatistics::symbols(keyingProtocol.fistFigures()));
}

void TfMain::showSpeedReadout(bool tracking)
{
    if (!tracking) {
        if (lSpeed)
            lSpeed->hide();
        return;
    }
    if (!lSpeed) {
        lSpeed = new QLabel(sb);
        lSpeed->setObjectName(QStringLiteral("lSpeed"));
        sb->addPermanentWidget(lSpeed);
    }
    ShowSpeed();
    lSpeed->show();
}

void TfMain::takeCollectedCodeFromBox()
{
    if (stMorseSymbol->text() != keyingProtocol.collectedCode())
        keyingProtocol.setCollectedCode(stMorseSymbol->text());
}

void TfMain::showCollectedCode()
{
    if (stMorseSymbol->text() != keyingProtocol.collectedCode())
        stMorseSymbol->setText(keyingProtocol.collectedCode());
}

void TfMain::ShowHoldTime(const QString &text)
{
    leHold->setText(text);
}

void TfMain::miConvertTextToMorseClick()
{
    runConversion(*this, &TextToMorse);
}

void TfMain::miConvertMorseToTextClick()
{
    runConversion(*this, &MorseToText);
}

void TfMain::installKeyPreview()
{
    static bool autoRepeatAsked = false;
    if (!autoRepeatAsked) {
        autoRepeatAsked = true;
        EnableDetectableAutoRepeat();
    }
    if (QWindow *handle = windowHandle()) {
        // Installing twice would deliver every event twice; removing first keeps it single.
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
    removeEventFilter(this);
    installEventFilter(this);
}

bool TfMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto *e = static_cast<QKeyEvent *>(event);
            const int key = VirtualKeyFromKeyEvent(e->key(), e->nativeVirtualKey(), e->modifiers());
            const int sided = SidedVirtualKey(e->nativeVirtualKey(), e->nativeScanCode());
            // A held key repeats its presses; only the first one counts. The left and right
            // Ctrl (Shift, Alt) are two keys.
            const int held = sided != 0 ? sided : key;
            if (e->isAutoRepeat() || KeysDown.contains(held))
                break;
            if (runShortcutBesidePaddles(*e))
                return true;
            KeysDown << held;
            RunGuarded(this, [this, key, sided] { FormKeyDown(key, sided); });
            break;
        }
        case QEvent::KeyRelease: {
            const auto *e = static_cast<QKeyEvent *>(event);
            if (e->isAutoRepeat())
                break;
            const int key = VirtualKeyFromKeyEvent(e->key(), e->nativeVirtualKey(), e->modifiers());
            const int sided = SidedVirtualKey(e->nativeVirtualKey(), e->nativeScanCode());
            KeysDown.removeAll(sided != 0 ? sided : key);
            RunGuarded(this, [this, key, sided] { FormKeyUp(key, sided); });
            break;
        }
        case QEvent::FocusOut:
            FocusLost();
            break;
        default:
            break;
        }
        // The focused control still receives every key.
        return false;
    }
    if (watched == this && event->type() == QEvent::Close && ConversionRunning) {
        // Closing saves the work and empties the dictionary: wait for the conversion's result.
        CloseAfterConversion = true;
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfMain::runShortcutBesidePaddles(const QKeyEvent &event)
{
    if (!keying.running())
        return false;
    Qt::KeyboardModifiers keys = ModifierOfVirtualKey(GetParamInt(prmInputKeyCode));
    if (KeyerThread)
        keys |= ModifierOfVirtualKey(DashPaddleKey);
    const Qt::KeyboardModifiers held = event.modifiers() & keys;
    if (held == Qt::NoModifier ||
        ModifierOfVirtualKey(VirtualKeyFromQtKey(event.key())) != Qt::NoModifier)
        return false;
    const QKeySequence plain(QKeyCombination(event.modifiers() & ~held, Qt::Key(event.key())));
    for (QAction *action : findChildren<QAction *>()) {
        if (action->isEnabled() && action->shortcut() == plain) {
            Click(action);
            return true;
        }
    }
    return false;
}

void TfMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    installKeyPreview();
}
