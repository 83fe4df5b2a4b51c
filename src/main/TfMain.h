#pragma once

#include "morse/KeyingProtocol.h"
#include "morse/KeyingState.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class TKeyerThread;
class TMorseThread;
class TPlayTextAsMorseThread;

// The main window: the controls seen while keying, the keying state shared with the decoder
// thread, and the main menu. Lives on the GUI thread; workers reach it only through steps
// handed to the GUI thread. The handlers of each subsystem live in their own file
// (TfMainKeying.cpp, TfMainPlayback.cpp, ...), each delegating to that subsystem's code.
class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);
    ~TfMain() override;

    // Controls.
    QWidget *Panel1 = nullptr;
    QLineEdit *leHold = nullptr;
    QLabel *leHoldLabel = nullptr; // the attached label of leHold: ON or OFF
    QLabel *lML = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *iKeyOpen = nullptr;
    QLabel *iKeyClose = nullptr;
    QLabel *stMorseCode = nullptr;
    QLabel *stMorseSymbol = nullptr;
    QLabel *lKeyPos = nullptr;
    QLabel *lText = nullptr;
    QPlainTextEdit *mText = nullptr;
    QStatusBar *sb = nullptr;
    QTimer *tAutoSaveFile = nullptr;

    // The main menu "mm" and its items.
    QMenu *miMainMenu = nullptr;
    QAction *miAbout = nullptr;
    QAction *miCheckUpdate = nullptr;
    QAction *miBreak = nullptr;
    QAction *miStart = nullptr;
    QMenu *miExtra = nullptr;
    QAction *miPlayTextAsMorse = nullptr;
    QAction *miPlayMorseAsMorse = nullptr;
    QAction *miConvertTextToMorse = nullptr;
    QAction *miConvertMorseToText = nullptr;
    QAction *miBreak2 = nullptr;
    QMenu *miSettings = nullptr;
    QAction *miShowSettingsForm = nullptr;
    QAction *miSetCurrentProfile = nullptr;
    QAction *miLoadProfile = nullptr;
    QAction *miSaveProfile = nullptr;
    QAction *miLoadSettingsOnly = nullptr;
    QAction *miResetSettingsOnly = nullptr;
    QAction *miResetProfile = nullptr;
    QMenu *miLocalization = nullptr;
    QAction *miSetLanguageFile = nullptr;
    QAction *miSetEnglish = nullptr;
    QAction *miSetFrench = nullptr;
    QAction *miSetRussian = nullptr;
    QAction *miDumpCurrentLanguage = nullptr;
    QAction *miClear = nullptr;
    QAction *miBreak1 = nullptr;
    QAction *miExit = nullptr;

    // Keying state shared with the decoder thread, changed through the keying protocol.
    KeyingState keying;
    KeyingProtocol keyingProtocol{keying};
    TMorseThread *MorseThread = nullptr;
    // The iambic keyer while the telegraph runs in a keyer mode; null for the straight key.
    TKeyerThread *KeyerThread = nullptr;
    TPlayTextAsMorseThread *PlayThread = nullptr;
    QString CurrentProfilePath;

    // Shell (TfMain.cpp).
    void FormCreate();
    void FormClose();
    void miAboutClick();
    void miShowSettingsFormClick();
    void miClearClick();
    void miExitClick();
    // Clicks a menu item in code: the handler runs unless the item is disabled.
    static void Click(QAction *item);

    // Keying, keyer, decoder and conversions (TfMainKeying.cpp).
    // `key` is the key's virtual-key code, `sidedKey` its left/right code (160-165) or 0.
    void FormKeyDown(int key, int sidedKey = 0);
    void FormKeyUp(int key, int sidedKey = 0);
    void FocusLost();
    void miStartClick();
    void miConvertTextToMorseClick();
    void miConvertMorseToTextClick();
    // The decoder thread's steps, run on the GUI thread while the thread waits.
    void ClearCodeElement(qint64 offStart);
    void ShowCodeElement(const QString &element, qint64 pressStart);
    // The gap steps: decided at `dueAt` in the silence that began at `offStart`.
    void AppendWordSpace(qint64 offStart, qint64 dueAt);
    void DecodeCollectedCode(qint64 offStart, qint64 dueAt);
    void ShowHoldTime(const QString &text);
    void ShowSpeed();
    // The keyer's elements as they start and end (times on the monotonic clock).
    void KeyerElementStarted(bool dash, qint64 start);
    void KeyerElementEnded(bool dash, qint64 start, qint64 end);
    // Starts the keyer thread of the run `run` (a Start in a keyer mode).
    void startKeyer(const DecoderSettings &settings, quint64 run);
    // The key pictures and the ON/OFF label for a key (or keyer element) down or up; up also
    // zeroes the hold display.
    void showKeyDown(bool down);
    // Ends and deletes the keyer and decoder threads, if running.
    void stopKeyingThreads();
    // Inserts text at the end of mText and puts the caret there; the memo reads exactly as if
    // its whole text had been replaced, at a cost independent of its length.
    void AppendToMemo(const QString &text);
    // The tracked speed at the right of the status bar, the fist figures as its tooltip; made
    // at the first Start with speed tracking and shown only while it is on.
    QLabel *lSpeed = nullptr;
    QList<int> KeysDown;  // virtual-key codes held, as the key preview saw them
    int DotPaddleKey = 0; // the keyer's paddles, as read at Start
    int DashPaddleKey = 0;
    bool ConversionRunning = false;    // a conversion is processing events
    bool CloseAfterConversion = false; // a close asked for during a conversion
    quint64 MorseRun = 0;              // counts Starts, to match a late failure report

    // Playback (TfMainPlayback.cpp).
    void miPlayTextAsMorseClick();
    void miPlayMorseAsMorseClick();
    // Asks a running playback to end at once (Esc, closing the window).
    void CancelPlayback();
    // Plays `text` on a playback thread and returns once it has ended, processing events in
    // 50 ms slices meanwhile; a failure of the thread is raised again here. GUI thread only.
    void StartPlayback(const QByteArray &text, bool isMorse, qint64 dotLength, qint64 dashLength,
                       qint64 elementGap, qint64 charGap, qint64 wordGap);
    // The two play commands: status texts, busy cursor and Start disabled around StartPlayback.
    void PlayMemo(bool isMorse);

    // Current work and autosave (TfMainWork.cpp).
    void LoadCurrentWork();
    void SaveCurrentWork();
    void tAutoSaveFileTimer();
    // The work file last loaded or saved and the memo text it then held: a reload first saves
    // the memo there when the text has changed since, so nothing typed is lost.
    QString LastWorkPath;
    QString LastWorkText;
    // Work files found not to be UTF-8 and already kept under a backup name (path + content
    // hash), so each is backed up and reported once.
    QStringList BackedUpWorkFiles;
    // True while an autosave error box is open: further firings wait for it to close.
    bool AutoSaveErrorOpen = false;

    // Settings, profiles and the apply step (TfMainSettings.cpp).
    void ApplySettings();
    void ApplySkin();
    void LoadProfile(const QString &fileName, bool apply, const QString &overrides = {},
                     QChar itemSeparator = u'&', QChar pairSeparator = u'=');
    void SaveProfile(const QString &fileName);
    void ResetSettingsOnly();
    void ResetProfile();
    void ChooseAndLoadProfile(bool apply);
    void ChooseAndSaveProfile();
    void miSetCurrentProfileClick();
    void miLoadProfileClick();
    void miSaveProfileClick();
    void miLoadSettingsOnlyClick();
    void miResetSettingsOnlyClick();
    void miResetProfileClick();

    // Localization (TfMainLanguage.cpp).
    void miSetLanguageFileClick();
    void miSetEnglishClick();
    void miSetFrenchClick();
    void miSetRussianClick();
    void miDumpCurrentLanguageClick();

    // Update check (TfMainUpdate.cpp).
    void miCheckUpdateClick();

    static TfMain *instance() { return s_instance; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    // The code box shows the protocol's collected code; what else writes the box (Clear Text,
    // a language's captions) changes the collected code, as the box once held it.
    void takeCollectedCodeFromBox();
    void showCollectedCode();
    void showSpeedReadout(bool tracking);
    void createMenu();
    void installKeyPreview();
    // A key pressed while a modifier key serves as the telegraph key or a paddle carries that
    // modifier (F2 comes as Ctrl+F2): runs the menu command whose shortcut the key is without
    // it. True when one ran.
    bool runShortcutBesidePaddles(const QKeyEvent &event);

    static TfMain *s_instance;
    bool m_closing = false;
};
