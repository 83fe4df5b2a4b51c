// The main menu: its entries in display order, their shortcuts and the handler each runs.
#include "main/TfMain.h"

#include "localization/FurtherTexts.h"
#include "main/CommandGuard.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// Builds the whole menu tree and stores its actions and submenus in m_menu, through which the
// other handlers later enable, disable or retitle them. Entries are appended as they are made, so
// the order of the statements is the order on screen. A triggered item runs its TfMain handler
// inside RunGuarded; the profile entries are added by ProfileActions instead. This must run before
// any code that touches m_menu, whose pointers are null until then.
void TfMain::createMenu()
{
    QMenuBar *mm = menuBar();
    mm->setObjectName(QStringLiteral("mm"));
    TfMainMenu &m = m_menu;
    m.miMainMenu = mm->addMenu(QStringLiteral("Menu"));
    m.miMainMenu->setObjectName(QStringLiteral("miMainMenu"));

    // Makes one command. Callers that hide an item without a shortcut pass {} for the shortcut to
    // reach the last parameter.
    auto item = [this](QMenu *parent, const char *name, const QString &caption,
                       void (TfMain::*handler)(), QKeySequence shortcut = {}, bool visible = true) {
        QAction *a = parent->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(visible);
        // An item made hidden gets no shortcut, and showing it later would not add one.
        // runShortcutBesidePaddles compares against the shortcut set here: with Ctrl held as a
        // paddle, F2 arrives as Ctrl+F2, Ctrl is taken off, and the plain F2 matches miStart.
        if (visible && !shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            // With the default window context the keys would work in the main window alone; this
            // way they also reach it from the program's other windows.
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        // The handler pointer is captured by value because the connection outlives this call and
        // its locals.
        connect(a, &QAction::triggered, this,
                [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); });
        return a;
    };
    auto submenu = [](QMenu *parent, const char *name, const QString &caption) {
        QMenu *sub = parent->addMenu(caption);
        sub->setObjectName(QString::fromLatin1(name));
        // The menu and the action that represents it in its parent are separate objects, so both
        // get the name and a lookup by either type succeeds.
        sub->menuAction()->setObjectName(QString::fromLatin1(name));
        return sub;
    };
    auto separator = [](QMenu *parent, const char *name) {
        QAction *a = parent->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    QMenu *root = m.miMainMenu;
    m.miAbout = item(root, "miAbout", QStringLiteral("About"), &TfMain::miAboutClick, Qt::Key_F1);
    m.miCheckUpdate =
        item(root, "miCheckUpdate", QStringLiteral("Check Update"), &TfMain::miCheckUpdateClick);
    m.miBreak = separator(root, "miBreak");
    m.miStart = item(root, "miStart", QStringLiteral("Start"), &TfMain::miStartClick, Qt::Key_F2);
    m.miExtra = submenu(root, "miExtra", QStringLiteral("Extra"));
    m.miPlayTextAsMorse = item(m.miExtra, "miPlayTextAsMorse", QStringLiteral("Play Text as Morse"),
                               &TfMain::miPlayTextAsMorseClick, {}, false);
    m.miPlayMorseAsMorse =
        item(m.miExtra, "miPlayMorseAsMorse", QStringLiteral("Play Morse as Morse"),
             &TfMain::miPlayMorseAsMorseClick, {}, false);
    m.miConvertTextToMorse =
        item(m.miExtra, "miConvertTextToMorse", QStringLiteral("Convert Text to Morse"),
             &TfMain::miConvertTextToMorseClick);
    m.miConvertMorseToText =
        item(m.miExtra, "miConvertMorseToText", QStringLiteral("Convert Morse to Text"),
             &TfMain::miConvertMorseToTextClick);
    m.miListen =
        item(root, "miListen", GetFurtherText(ftListen), &TfMain::miListenClick, Qt::Key_F6);
    m.miPractice = item(root, "miPractice", GetFurtherText(ftPractice), &TfMain::miPracticeClick);
    m.miBreak2 = separator(root, "miBreak2");
    m.miSettings = submenu(root, "miSettings", QStringLiteral("Settings"));
    m.miShowSettingsForm =
        item(m.miSettings, "miShowSettingsForm", QStringLiteral("Show Settings Form"),
             &TfMain::miShowSettingsFormClick, Qt::Key_F3);
    // Qt flips the check mark before it emits triggered, so the handler already finds the new
    // state.
    m.miShowSettingsForm->setCheckable(true);
    // Their commands are the profile commands', which serve the settings window's too.
    m.profile = ProfileActions::AddTo(m.miSettings);
    m.miLocalization = submenu(root, "miLocalization", QStringLiteral("Localization"));
    m.miSetLanguageFile =
        item(m.miLocalization, "miSetLanguageFile", QStringLiteral("Set Language File"),
             &TfMain::miSetLanguageFileClick);
    m.miSetEnglish = item(m.miLocalization, "miSetEnglish", QStringLiteral("Set English"),
                          &TfMain::miSetEnglishClick);
    m.miSetFrench = item(m.miLocalization, "miSetFrench", QStringLiteral("Set French"),
                         &TfMain::miSetFrenchClick, {}, false);
    m.miSetRussian = item(m.miLocalization, "miSetRussian", QStringLiteral("Set Russian"),
                          &TfMain::miSetRussianClick, {}, false);
    m.miDumpCurrentLanguage =
        item(m.miLocalization, "miDumpCurrentLanguage", QStringLiteral("Dump Current Language"),
             &TfMain::miDumpCurrentLanguageClick, {}, false);
    m.miClear =
        item(root, "miClear", QStringLiteral("Clear Text"), &TfMain::miClearClick, Qt::Key_F4);
    m.miBreak1 = separator(root, "miBreak1");
    m.miExit = item(root, "miExit", QStringLiteral("Exit"), &TfMain::miExitClick, Qt::Key_F10);
}
