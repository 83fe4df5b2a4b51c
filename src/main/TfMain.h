#pragma once

#include "localization/app/CaptionWalk.h"
#include "main/TfMainControls.h"
#include "main/TfMainMenu.h"
#include "morse/MorseConversion.h"

#include <QMainWindow>

class KeyingSession;
class Language;
class ParamTable;
class ListeningWindow;
class PracticeOpener;
class ProfileStores;
class QKeyEvent;
class TFormSettings;
class TMorseCodesArray;
class TfmAbout;
struct ToneSlots;

// What the main window uses, made before it at start-up.
struct TfMainParts
{
    ParamTable &params;
    TMorseCodesArray &dictionary;
    ToneSlots &tones;
    KeyingSession &session;
    Language &language;
    ProfileStores &stores;
    TFormSettings &settingsWindow;
    TfmAbout &aboutBox;
    PracticeOpener &practice;
    ListeningWindow &listening;
};

// The main window: the controls seen while keying, the main menu and its handlers. It shows
// what the keying session tells it and forwards the keys to it; the session runs the
// telegraph. Lives on the GUI thread. The handlers of each subsystem live in their own file
// (TfMainKeying.cpp, TfMainPlayback.cpp, ...), each delegating to that subsystem's code.
class TfMain : public QMainWindow, public CaptionedWindow
{
    Q_OBJECT
public:
    explicit TfMain(const TfMainParts &parts, QWidget *parent = nullptr);
    ~TfMain() override;

    const TfMainControls &controls() const { return m_ui; }
    const TfMainMenu &menu() const { return m_menu; }
    // Clicks a menu item in code: the handler runs unless the item is disabled.
    static void Click(QAction *item);

    // The key events of the window (`key` the virtual-key code, `sidedKey` its left/right
    // code 160-165 or 0), as the key preview passes them on.
    void FormKeyDown(int key, int sidedKey = 0);
    void FormKeyUp(int key, int sidedKey = 0);

    // Settings and skin (TfMainSettings.cpp): every parameter takes effect, in a fixed order.
    void ApplySettings();
    void ApplySkin();

    // Current work and autosave (TfMainWork.cpp).
    void LoadCurrentWork();
    void SaveCurrentWork();
    void tAutoSaveFileTimer();

    // Inserts text at the end of mText and puts the caret there; the memo reads exactly as if
    // its whole text had been replaced, at a cost independent of its length.
    void AppendToMemo(const QString &text);
    // The word gap: one space, unless the memo is empty or already ends in one.
    void AppendWordSpace();

    QList<CaptionTarget> captionTargets() override;
    // The Start/Stop caption follows the telegraph; a code box rewritten by the captions
    // rewrites the collected code.
    void languageApplied() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Shell (TfMain.cpp).
    void FormClose();
    void miAboutClick();
    void miShowSettingsFormClick();
    void miClearClick();
    void miExitClick();
    void miPracticeClick();
    void miListenClick();
    void createMenu(); // TfMainMenu.cpp

    // Keying (TfMainKeying.cpp).
    void miStartClick();
    void FocusLost();
    void showSessionSteps();
    // The key pictures and the ON/OFF label for a key (or keyer element) down or up; up also
    // zeroes the hold display.
    void showKeyDown(bool down);
    void ShowSpeed(const QString &speed, const QString &figures);
    void showSpeedReadout(bool tracking);
    void telegraphFailed(const QString &message, quint64 run);
    void installKeyPreview();
    // A key pressed while a modifier key serves as the telegraph key or a paddle carries that
    // modifier (F2 comes as Ctrl+F2): runs the menu command whose shortcut the key is without
    // it. True when one ran.
    bool runShortcutBesidePaddles(const QKeyEvent &event);

    // Conversions (TfMainConversion.cpp).
    void miConvertTextToMorseClick();
    void miConvertMorseToTextClick();
    void runConversion(Conversion convert);

    // Playback (TfMainPlayback.cpp): the two play commands, with status texts, the busy cursor
    // and Start disabled around the session's playback.
    void miPlayTextAsMorseClick();
    void miPlayMorseAsMorseClick();
    void PlayMemo(bool isMorse);

    // Localization and update check (TfMainLanguage.cpp, TfMainUpdate.cpp).
    void miSetLanguageFileClick();
    void miSetEnglishClick();
    void miSetFrenchClick();
    void miSetRussianClick();
    void miDumpCurrentLanguageClick();
    void miCheckUpdateClick();

    ParamTable &m_params;
    TMorseCodesArray &m_dictionary;
    ToneSlots &m_tones;
    KeyingSession &m_session;
    Language &m_language;
    ProfileStores &m_stores;
    TFormSettings &m_settingsWindow;
    TfmAbout &m_aboutBox;
    PracticeOpener &m_practice;
    ListeningWindow &m_listening;
    TfMainControls m_ui;
    TfMainMenu m_menu;

    QList<int> m_keysDown;               // virtual-key codes held, as the key preview saw them
    bool m_conversionRunning = false;    // a conversion is processing events
    bool m_closeAfterConversion = false; // a close asked for during a conversion
    bool m_closing = false;
    // The work file last loaded or saved and the memo text it then held: a reload first saves
    // the memo there when the text has changed since, so nothing typed is lost.
    QString LastWorkPath;
    QString LastWorkText;
    // Work files found not to be UTF-8 and already kept under a backup name (path + content
    // hash), so each is backed up and reported once.
    QStringList BackedUpWorkFiles;
    // True while an autosave error box is open: further firings wait for it to close.
    bool AutoSaveErrorOpen = false;
};
