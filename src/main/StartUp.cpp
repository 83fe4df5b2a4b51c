#include "main/StartUp.h"

#include "dialogs/app/TfmAbout.h"
#include "main/CommandGuard.h"
#include "main/TfMain.h"
#include "platform/app/SdlAudioOutput.h"
#include "settings/app/TFormSettings.h"

#include <QApplication>

int RunKeywren(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    // The sound device is opened once, before any window can key a tone.
    auto audio = std::make_unique<SdlAudioOutput>();
    AudioOutput::setInstance(audio.get());
    auto *fMain = new TfMain;
    auto *fmAbout = new TfmAbout;
    auto *formSettings = new TFormSettings;

    int exitCode = 0;
    bool endNow = false;
    RunGuarded(fMain, [&] { endNow = ProcessCommandLine(*fMain, exitCode); });
    if (!endNow) {
        fmAbout->FillAboutBox();
        fMain->show();
        exitCode = app.exec();
    }
    delete formSettings;
    delete fmAbout;
    delete fMain;
    AudioOutput::setInstance(nullptr);
    audio.reset();
    return exitCode;
}
