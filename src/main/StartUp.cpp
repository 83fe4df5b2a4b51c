#include "main/StartUp.h"

#include "dialogs/app/TfmAbout.h"
#include "localization/FurtherTexts.h"
#include "main/CommandGuard.h"
#include "main/TfMain.h"
#include "platform/app/PulseAudioOutput.h"
#include "platform/app/SdlAudioOutput.h"
#include "settings/app/TFormSettings.h"

#include <QApplication>
#include <QStatusBar>
#include <cstdio>

int RunKeywren(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    // The sound device is opened once, before any window can key a tone.
    std::unique_ptr<AudioOutput> audio;
#if KEYWREN_HAVE_PULSE
    // PulseAudio unless SDL is asked for (KEYWREN_AUDIO=sdl, or an SDL driver that is not
    // PulseAudio's, as in the tests); SDL when no server answers.
    const QByteArray forced = qgetenv("KEYWREN_AUDIO");
    const QByteArray sdlDriver = qgetenv("SDL_AUDIODRIVER");
    if (forced == "pulse" ||
        (forced != "sdl" &&
         (sdlDriver.isEmpty() || sdlDriver == "pulseaudio" || sdlDriver == "pulse"))) {
        // While the server is away the side tone plays through SDL if it finds a device.
        auto pulse = std::make_unique<PulseAudioOutput>([] {
            SdlAudioOutput::Options fallback;
            fallback.openAtOnce = false;
            fallback.quiet = true;
            return std::make_unique<SdlAudioOutput>(fallback);
        });
        if (pulse->isOpen()) {
            std::fprintf(stderr, "Keywren: sound through PulseAudio (%d Hz, %d samples queued).\n",
                         pulse->rate(), pulse->bufferSamples());
            audio = std::move(pulse);
        } else {
            std::fprintf(stderr, "Keywren: no PulseAudio server (%s); trying SDL audio.\n",
                         pulse->failure().c_str());
        }
    }
#endif
    bool silent = false;
    if (!audio) {
        auto sdl = std::make_unique<SdlAudioOutput>();
        if (sdl->isOpen())
            std::fprintf(stderr, "Keywren: sound through SDL audio (%d Hz, %d-sample period).\n",
                         sdl->rate(), sdl->periodSamples());
        silent = !sdl->isOpen();
        audio = std::move(sdl);
    }
    AudioOutput::setInstance(audio.get());
    auto *fMain = new TfMain;
    auto *fmAbout = new TfmAbout;
    auto *formSettings = new TFormSettings;

    int exitCode = 0;
    bool endNow = false;
    RunGuarded(fMain, [&] { endNow = ProcessCommandLine(*fMain, exitCode); });
    if (!endNow) {
        // Said once, in the language just applied: the side tone will not sound.
        if (silent)
            fMain->sb->showMessage(GetFurtherText(ftNoSound));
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
