#include "main/TfMain.h"

#include "dialogs/app/TfmAbout.h"
#include "listen/app/ListeningWindow.h"
#include "localization/FurtherTexts.h"
#include "localization/UIStrings.h"
#include "localization/app/Language.h"
#include "main/CommandGuard.h"
#include "morse/MorseDictionary.h"
#include "morse/app/KeyingSession.h"
#include "practice/app/PracticeOpener.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/TFormSettings.h"
#include "settings/app/WindowPropertyStore.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

TfMain::TfMain(const TfMainParts &parts, QWidget *parent)
    : QMainWindow(parent), m_params(parts.params), m_dictionary(parts.dictionary),
      m_tones(parts.tones), m_session(parts.session), m_language(parts.language),
      m_stores(parts.stores), m_settingsWindow(parts.settingsWindow), m_aboutBox(parts.aboutBox),
      m_practice(parts.practice), m_listening(parts.listening)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Keywren"));
    setWindowIcon(QIcon(QStringLiteral(":/images/keywren.png")));
    m_ui = CreateTfMainControls(*this);
    connect(m_ui.tAutoSaveFile, &QTimer::timeout, this,
            [this] { RunGuarded(this, [this] { tAutoSaveFileTimer(); }); });
    createMenu();
    setGeometry(0, 0, 400, 250);
    new WindowPropertyStore(this, {QStringLiteral("Height"), QStringLiteral("Left"),
                                   QStringLiteral("Top"), QStringLiteral("Width")});
    m_language.offerCaptions(Language::MainWindowCaptions, this);
    showSessionSteps();
    // The settings window clears the check mark itself when it is closed from its own
    // controls, and saves the work when it becomes the active window.
    connect(&m_settingsWindow, &TFormSettings::closedByUser, this,
            [this] { m_menu.miShowSettingsForm->setChecked(false); });
    connect(&m_settingsWindow, &TFormSettings::activated, this,
            [this] { RunGuarded(&m_settingsWindow, [this] { SaveCurrentWork(); }); });
}

TfMain::~TfMain()
{
    // The telegraph keys into this window: it ends before the window goes, whichever way the
    // window is destroyed (closing stops it only when the Start command is enabled).
    m_session.CancelPlayback();
    m_session.stop();
}

void TfMain::Click(QAction *item)
{
    if (item && item->isEnabled())
        item->trigger();
}

void TfMain::FormClose()
{
    if (m_session.running())
        Click(m_menu.miStart);
    SaveCurrentWork();
    m_dictionary.clear();
    m_stores.SaveProfile(QString());
}

void TfMain::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // A playback in progress is cancelled first: its wait loop runs inside a command that
    // must unwind before the window can go away, so the close is retried once it has.
    if (m_session.PlayThread()) {
        m_session.CancelPlayback();
        event->ignore();
        QTimer::singleShot(50, this, &QWidget::close);
        return;
    }
    m_closing = true;
    RunGuarded(this, [this] { FormClose(); });
    event->accept();
    // Closing the main window ends the program even while the about box or the settings
    // window is open.
    QCoreApplication::quit();
}

void TfMain::miAboutClick()
{
    m_aboutBox.setVisible(!m_aboutBox.isVisible());
}

void TfMain::miShowSettingsFormClick()
{
    TFormSettings &settings = m_settingsWindow;
    if (settings.isMinimized()) {
        settings.showNormal();
        if (settings.isVisible()) {
            SaveCurrentWork();
            return;
        }
    }
    settings.setVisible(!settings.isVisible());
    if (settings.isVisible())
        SaveCurrentWork();
    m_menu.miShowSettingsForm->setChecked(settings.isVisible());
}

void TfMain::miClearClick()
{
    m_ui.stMorseCode->clear();
    m_ui.stMorseSymbol->clear();
    m_ui.mText->clear();
    // The element being keyed and the code collected so far go with the boxes.
    m_session.setCollectedCode(QString());
}

void TfMain::miExitClick()
{
    close();
}

void TfMain::miPracticeClick()
{
    m_practice.open();
}

void TfMain::miListenClick()
{
    m_listening.open();
}

QList<CaptionTarget> TfMain::captionTargets()
{
    using T = CaptionTarget;
    const TfMainControls &c = m_ui;
    const TfMainMenu &m = m_menu;
    QList<CaptionTarget> targets{
        {this, T::WindowTitle},
        {c.Panel1, T::StoredCaption},
        {c.lKeyPos, T::LabelText},
        {c.leHoldLabel, T::LabelText},
        {c.stMorseCode, T::LabelText},
        {c.stMorseSymbol, T::LabelText},
        {c.lML, T::LabelText},
        {c.lText, T::LabelText},
        {c.Panel2, T::StoredCaption},
        {menuBar(), T::StoredCaption},
        {m.miMainMenu, T::MenuTitle},
        {m.miAbout, T::ActionText},
        {m.miCheckUpdate, T::ActionText},
        {m.miBreak, T::StoredCaption, QStringLiteral("-")},
        {m.miStart, T::ActionText},
        {m.miExtra, T::MenuTitle},
        {m.miPlayTextAsMorse, T::ActionText},
        {m.miPlayMorseAsMorse, T::ActionText},
        {m.miConvertTextToMorse, T::ActionText},
        {m.miConvertMorseToText, T::ActionText},
        {m.miBreak2, T::StoredCaption, QStringLiteral("-")},
        {m.miSettings, T::MenuTitle},
        {m.miShowSettingsForm, T::ActionText},
    };
    targets << m.profile.captionTargets();
    targets << QList<CaptionTarget>{
        {m.miLocalization, T::MenuTitle}, {m.miSetLanguageFile, T::ActionText},
        {m.miSetEnglish, T::ActionText},  {m.miSetFrench, T::ActionText},
        {m.miSetRussian, T::ActionText},  {m.miDumpCurrentLanguage, T::ActionText},
        {m.miClear, T::ActionText},       {m.miBreak1, T::StoredCaption, QStringLiteral("-")},
        {m.miExit, T::ActionText},
    };
    return targets;
}

void TfMain::languageApplied()
{
    // The Start/Stop caption tells whether the telegraph runs; the list's own line for it
    // cannot know.
    m_menu.miStart->setText(GetUIString(m_session.running() ? uiStop : uiStart));
    // Newer than the language lists' captions, so named by the further texts.
    m_menu.miPractice->setText(GetFurtherText(ftPractice));
    m_menu.miListen->setText(GetFurtherText(ftListen));
    m_session.setCollectedCode(m_ui.stMorseSymbol->text());
}
