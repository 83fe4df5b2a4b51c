/*
 * Builds the program's objects and connects profiles and language changes to the windows. Members
 * are constructed in the order the header declares them, each from earlier ones, and destroyed in
 * reverse; the main window must therefore stay declared after the session, which its destructor
 * stops.
 */
#include "main/KeywrenApp.h"

#include "practice/PracticeFile.h"

#include <QDir>

KeywrenApp::KeywrenApp(AudioOutput &audio)
    : session(params, MorseCodes, tones, audio), language(params),
      practicePlayer(audio, MorseCodes, tones), sending(params, MorseCodes, tones, audio),
      practice(practicePlayer, sending, QDir::current().absoluteFilePath(PracticeFile::DefaultName),
               MorseCodes),
      listening(MorseCodes), listeningWindow(listening, params),
      FormSettings(params, language, stores),
      fMain({params, MorseCodes, tones, session, language, stores, FormSettings, fmAbout, practice,
             listeningWindow}),
      profiles(params, stores, FormSettings,
               {[this] { fMain.ApplySettings(); }, [this] { fMain.SaveCurrentWork(); }})
{
    // A profile lists the windows in this order.
    stores.setWindows(&fMain, &fmAbout, &FormSettings);
    profiles.serve(fMain.menu().profile, &fMain);
    profiles.serve(FormSettings.profileActions, &FormSettings);
    // Applying a language does not itself touch the practice and listening texts, so they are
    // chosen anew each time, from the built-in language if there is one and the current list.
    language.followLanguage([this] {
        practice.setTexts(PracticeTexts::forLanguage(language.CurrentBuiltinLanguage(),
                                                     language.CurrentLanguageList()));
        listeningWindow.setTexts(ListenTexts::forLanguage(language.CurrentBuiltinLanguage(),
                                                          language.CurrentLanguageList()));
    });
}
