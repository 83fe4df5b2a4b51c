#include "main/KeywrenApp.h"

KeywrenApp::KeywrenApp(AudioOutput &audio)
    : session(params, MorseCodes, tones, audio), language(params),
      FormSettings(params, language, stores),
      fMain({params, MorseCodes, tones, session, language, stores, FormSettings, fmAbout}),
      profiles(params, stores, FormSettings,
               {[this] { fMain.ApplySettings(); }, [this] { fMain.SaveCurrentWork(); }})
{
    // A profile lists the windows in this order.
    stores.setWindows(&fMain, &fmAbout, &FormSettings);
    profiles.serve(fMain.menu().profile, &fMain);
    profiles.serve(FormSettings.profileActions, &FormSettings);
}
