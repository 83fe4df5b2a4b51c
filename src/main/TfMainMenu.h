#pragma once

#include "settings/app/ProfileActions.h"

class QAction;
class QMenu;

// The main window's menu "mm": one top item and its entries, in display order. Children of
// the window; GUI thread only.
struct TfMainMenu
{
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
    QAction *miPractice = nullptr; // not among the captions a language list sets
    QAction *miListen = nullptr;   // nor this one
    QAction *miBreak2 = nullptr;
    QMenu *miSettings = nullptr;
    QAction *miShowSettingsForm = nullptr;
    ProfileActions profile; // Set Current ... Reset Profile, served by ProfileCommands
    QMenu *miLocalization = nullptr;
    QAction *miSetLanguageFile = nullptr;
    QAction *miSetEnglish = nullptr;
    QAction *miSetFrench = nullptr;
    QAction *miSetRussian = nullptr;
    QAction *miDumpCurrentLanguage = nullptr;
    QAction *miClear = nullptr;
    QAction *miBreak1 = nullptr;
    QAction *miExit = nullptr;
};
