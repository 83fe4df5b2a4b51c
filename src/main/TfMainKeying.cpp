// Key input, the Start/Stop command and what the keying session shows in the main window.
#include "main/TfMain.h"

#include "localization/UIStrings.h"
#include "main/CommandGuard.h"
#include "main/HeldKeyGuard.h"
#include "morse/KeyingProtocol.h"
#include "morse/app/KeyingSession.h"
#include "platform/KeywrenError.h"
#include "platform/VirtualKeys.h"
#include "platform/app/X11AutoRepeat.h"
#include "settings/app/ProfileStores.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

void TfMain::FormKeyDown(int key, int sidedKey)
{
    m_session.keyDown(key, sidedKey);
}

void TfMain::FormKeyUp(int key, int sidedKey)
{
    m_session.keyUp(key, sidedKey);
}

void TfMain::FocusLost()
{
    m_session.focusLost();
    m_keysDown.clear();
    SetHeldKeys(m_keysDown);
}

void TfMain::miStartClick()
{
    // Decided by the telegraph's own state: the captions come from a language file and may
    // well be equal.
    if (!m_session.running()) {
        m_stores.SetProfileStores(QString(), StoreMode::Save);
        m_menu.miExtra->menuAction()->setEnabled(false);
        m_ui.mText->setReadOnly(true);
        showKeyDown(false);
        m_menu.miStart->setText(GetUIString(uiStop));
        // Shown again by the session's first steps while speed tracking is on.
        showSpeedReadout(false);
        m_session.start(m_ui.stMorseSymbol->text());
        // Paddles already held when the keyer starts are not seen as presses: they count
        // from their next press.
        if (m_session.keyerRunning()) {
            m_keysDown.clear();
            SetHeldKeys(m_keysDown);
        }
        return;
    }

    // Stop. A failure to save the stores must not leave the decoder running (closing the
    // window relies on Stop): the telegraph stops and the failure is reported afterwards.
    std::optional<KeywrenError> saveError;
    try {
        m_stores.SetProfileStores(QString(), StoreMode::Save);
    } catch (const KeywrenError &e) {
        saveError = e;
    }
    m_session.stop();
    m_ui.leHoldLabel->setText(GetUIString(uiOff));
    m_menu.miStart->setText(GetUIString(uiStart));
    m_menu.miExtra->menuAction()->setEnabled(true);
    m_ui.mText->setReadOnly(false);
    if (saveError)
        throw *saveError;
}

void TfMain::telegraphFailed(const QString &message, quint64 run)
{
    // The telegraph stops (unless it already has, or a later Start runs now) and says why.
    if (m_session.running() && m_session.run() == run)
        RunGuarded(this, [this] { miStartClick(); });
    ShowErrorReport(this, message);
}

void TfMain::showSessionSteps()
{
    const KeyingSession *s = &m_session;
    connect(s, &KeyingSession::keyShown, this, &TfMain::showKeyDown);
    connect(s, &KeyingSession::elementShown, m_ui.stMorseCode, &QLabel::setText);
    connect(s, &KeyingSession::elementCleared, this, [this] {
        if (!m_ui.stMorseCode->text().isEmpty())
            m_ui.stMorseCode->clear();
    });
    connect(s, &KeyingSession::collectedCodeShown, this, [this](const QString &code) {
        if (m_ui.stMorseSymbol->text() != code)
            m_ui.stMorseSymbol->setText(code);
    });
    connect(s, &KeyingSession::textDecoded, this, &TfMain::AppendToMemo);
    connect(s, &KeyingSession::wordEnded, this, &TfMain::AppendWordSpace);
    connect(s, &KeyingSession::holdTimeShown, m_ui.leHold, &QLineEdit::setText);
    connect(s, &KeyingSession::speedShown, this, &TfMain::ShowSpeed);
    connect(s, &KeyingSession::statusMessage, m_ui.sb,
            [this](const QString &text) { m_ui.sb->showMessage(text); });
    connect(s, &KeyingSession::failed, this, &TfMain::telegraphFailed);
}

void TfMain::showKeyDown(bool down)
{
    m_ui.iKeyClose->setVisible(down);
    m_ui.iKeyOpen->setVisible(!down);
    m_ui.leHoldLabel->setText(GetUIString(down ? uiOn : uiOff));
    if (!down)
        m_ui.leHold->setText(QStringLiteral("0"));
}

void TfMain::AppendToMemo(const QString &text)
{
    QTextCursor cursor(m_ui.mText->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_ui.mText->setTextCursor(cursor);
}

void TfMain::AppendWordSpace()
{
    const QTextDocument *document = m_ui.mText->document();
    // The last character before the document's closing paragraph separator.
    const QString end = document->isEmpty()
                            ? QString()
                            : QString(document->characterAt(document->characterCount() - 2));
    const QString space = KeyingProtocol::WordSpaceAfter(end);
    if (!space.isEmpty())
        AppendToMemo(space);
}

void TfMain::ShowSpeed(const QString &speed, const QString &figures)
{
    showSpeedReadout(true);
    m_ui.lSpeed->setText(speed);
    m_ui.lSpeed->setToolTip(figures);
}

void TfMain::showSpeedReadout(bool tracking)
{
    if (!tracking) {
        if (m_ui.lSpeed)
            m_ui.lSpeed->hide();
        return;
    }
    if (!m_ui.lSpeed) {
        m_ui.lSpeed = new QLabel(m_ui.sb);
        m_ui.lSpeed->setObjectName(QStringLiteral("lSpeed"));
        m_ui.sb->addPermanentWidget(m_ui.lSpeed);
    }
    m_ui.lSpeed->show();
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
            if (e->isAutoRepeat() || m_keysDown.contains(held))
                break;
            if (runShortcutBesidePaddles(*e))
                return true;
            m_keysDown << held;
            SetHeldKeys(m_keysDown);
            RunGuarded(this, [this, key, sided] { FormKeyDown(key, sided); });
            break;
        }
        case QEvent::KeyRelease: {
            const auto *e = static_cast<QKeyEvent *>(event);
            if (e->isAutoRepeat())
                break;
            const int key = VirtualKeyFromKeyEvent(e->key(), e->nativeVirtualKey(), e->modifiers());
            const int sided = SidedVirtualKey(e->nativeVirtualKey(), e->nativeScanCode());
            m_keysDown.removeAll(sided != 0 ? sided : key);
            SetHeldKeys(m_keysDown);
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
    if (watched == this && event->type() == QEvent::Close && m_conversionRunning) {
        // Closing saves the work and empties the dictionary: wait for the conversion's result.
        m_closeAfterConversion = true;
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfMain::runShortcutBesidePaddles(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & m_session.keyModifiers();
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
