#pragma once

#include "dialogs/app/TfmAbout.h"
#include "listen/app/ListeningWindow.h"
#include "listen/app/LiveListening.h"
#include "localization/app/Language.h"
#include "main/TfMain.h"
#include "morse/MorseDictionary.h"
#include "morse/app/KeyingSession.h"
#include "practice/app/PracticeOpener.h"
#include "practice/app/SendingSession.h"
#include "practice/app/ThreadPracticePlayer.h"
#include "settings/ParamTable.h"
#include "settings/app/ProfileCommands.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/TFormSettings.h"
#include "sound/app/ToneSlots.h"

class AudioOutput;

// The program's objects, each made once and handed what it uses: the parameter table, the
// dictionary, the tone slots, the keying session on the sound output, the language, the
// practice player, the sending exercise's own keying session and the practice window (the practice
// file in the work folder), live listening and its window, and the profile stores; then the three
// windows, and the profile commands that serve both windows' menus. Start-up makes one; so do the
// tests of the main window. GUI thread only.
class KeywrenApp
{
public:
    explicit KeywrenApp(AudioOutput &audio);
    KeywrenApp(const KeywrenApp &) = delete;
    KeywrenApp &operator=(const KeywrenApp &) = delete;

    ParamTable params;
    TMorseCodesArray MorseCodes;
    ToneSlots tones;
    KeyingSession session;
    Language language;
    ThreadPracticePlayer practicePlayer;
    SendingSession sending;
    PracticeOpener practice;
    LiveListening listening;
    ListeningWindow listeningWindow;
    ProfileStores stores;
    TfmAbout fmAbout;
    TFormSettings FormSettings;
    TfMain fMain;
    ProfileCommands profiles;
};
