#include "main/StartUp.h"

#include "localization/FurtherTexts.h"
#include "main/CommandGuard.h"
#include "main/KeywrenApp.h"
#include "platform/app/AudioBackends.h"
#include "platform/app/InputContextWarmUp.h"
#include "settings/app/ProcessCommandLine.h"

#include <QApplication>
#include <QStatusBar>

int RunKeywren(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    // The sound device is opened once, before any window can key a tone; it outlives them.
    const OpenedAudio audio = OpenAudioOutput();
    KeywrenApp keywren(*audio.output);

    int exitCode = 0;
    bool endNow = false;
    RunGuarded(&keywren.fMain, [&] {
        endNow = ProcessCommandLine(keywren.profiles, keywren.stores, keywren.language, exitCode);
    });
    if (endNow)
        return exitCode;
    // Said once, in the language just applied: the side tone will not sound.
    if (audio.silent)
        keywren.fMain.controls().sb->showMessage(GetFurtherText(ftNoSound));
    keywren.fmAbout.FillAboutBox();
    // So the first telegraph press sounds as soon as every other.
    WarmUpInputContextOnFirstFocus();
    keywren.fMain.show();
    return app.exec();
}
