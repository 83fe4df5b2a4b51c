#include "platform/app/SdlAudioOutput.h"

#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int DefaultRate = 48000;
constexpr int DefaultPeriod = 64;

int environmentNumber(const char *name, int fallback, int low, int high)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value >= low && value <= high ? int(value) : fallback;
}

void reportSilentOnce(const char *reason)
{
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        std::fprintf(stderr, "Keywren: no sound device (%s); running without sound.\n", reason);
}

} // namespace

SdlAudioOutput::SdlAudioOutput()
{
    // SDL would otherwise turn SIGINT and SIGTERM into events of its own loop, which this
    // program never runs, and the process could no longer be ended by them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reportSilentOnce(SDL_GetError());
        return;
    }
    m_subsystemStarted = true;

    SDL_AudioSpec want{};
    want.freq = environmentNumber("KEYWREN_AUDIO_RATE", DefaultRate, 8000, 192000);
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = Uint16(environmentNumber("KEYWREN_AUDIO_SAMPLES", DefaultPeriod, 16, 8192));
    want.callback = &SdlAudioOutput::feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The format and channel count are fixed (SDL converts if the device differs); the rate may
    // follow the device, which spares the sound server a resampler, and the mixer follows it.
    m_mixer = std::make_unique<ToneMixer>(want.freq);
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        reportSilentOnce(SDL_GetError());
        m_mixer.reset();
        return;
    }
    if (have.freq != want.freq) {
        SDL_LockAudioDevice(device);
        m_mixer = std::make_unique<ToneMixer>(have.freq);
        SDL_UnlockAudioDevice(device);
    }
    m_periodSamples = have.samples;
    m_device = device;
    SDL_PauseAudioDevice(m_device, 0);
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device); // joins the audio thread: no callback after this
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::play(const ToneImage &image, bool loop)
{
    if (m_device != 0)
        m_mixer->play(image, loop);
}

void SdlAudioOutput::stopAll()
{
    if (m_device != 0)
        m_mixer->stop();
}

void SDLCALL SdlAudioOutput::feed(void *self, Uint8 *stream, int length)
{
    auto *output = static_cast<SdlAudioOutput *>(self);
    auto *samples = reinterpret_cast<float *>(stream);
    const int count = length / int(sizeof(float));
    if (output->m_mixer)
        output->m_mixer->render(samples, count);
    else
        std::fill(samples, samples + count, 0.0f);
}
