#include "platform/app/SdlAudioOutput.h"

#include "platform/app/AlsaMessages.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr int DefaultRate = 48000;
constexpr int DefaultPeriod = 64;
// How often the player's thread looks for silence while the device runs.
constexpr std::chrono::milliseconds IdleCheck{250};

} // namespace

SdlAudioOutput::SdlAudioOutput(Options options)
    : m_options(options),
      m_mixer(EnvironmentNumber("KEYWREN_AUDIO_RATE", DefaultRate, 8000, 192000))
{
    m_thread = std::thread([this] { run(); });
    if (m_options.openAtOnce) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_started; });
    }
}

SdlAudioOutput::~SdlAudioOutput()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SdlAudioOutput::run()
{
    if (m_options.openAtOnce)
        openDevice();
    std::unique_lock lock(m_mutex);
    m_started = true;
    m_wake.notify_all();
    while (!m_quit) {
        if (!m_running.load()) {
            m_wake.wait(lock, [this] { return m_quit || m_wanted; });
            if (m_quit)
                break;
            m_wanted = false;
            lock.unlock();
            openDevice();
            lock.lock();
            continue;
        }
        m_wake.wait_for(lock, IdleCheck, [this] { return m_quit; });
        if (m_quit)
            break;
        // A command that comes after this is seen once the device is closed: it opens again.
        m_wanted = false;
        lock.unlock();
        if (idleLongEnough())
            closeDevice();
        lock.lock();
    }
    lock.unlock();
    closeDevice();
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::openDevice()
{
    auto fail = [this] {
        if (!m_failureSaid && !m_options.quiet)
            std::fprintf(stderr, "Keywren: no sound device (%s); running without sound.\n",
                         SDL_GetError());
        m_failureSaid = true;
        // Nothing will take them: commands must not pile up while there is no device.
        m_mixer.discard();
        return false;
    };
    if (!m_subsystemStarted) {
        // SDL would otherwise turn SIGINT and SIGTERM into events of its own loop, which this
        // program never runs, and the process could no longer be ended by them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SilenceAlsaMessages();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return fail();
        m_subsystemStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = m_mixer.outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = Uint16(EnvironmentNumber("KEYWREN_AUDIO_SAMPLES", DefaultPeriod, 16, 8192));
    want.callback = &SdlAudioOutput::feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The format, channels and rate are fixed (SDL converts if the device differs), so the
    // mixer's time line runs on across a close and a reopen.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0)
        return fail();
    m_periodSamples = have.samples;
    m_device = device;
    m_available = true;
    m_running = true;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioOutput::closeDevice()
{
    if (m_device == 0)
        return;
    SDL_CloseAudioDevice(m_device); // joins the audio thread: no callback after this
    m_device = 0;
    m_running = false;
}

bool SdlAudioOutput::idleLongEnough()
{
    SDL_LockAudioDevice(m_device); // the mixer's rendering side belongs to the audio thread
    const ToneMixer::Position quiet =
        ToneMixer::Position(m_options.idleCloseMs) * m_mixer.outputRate() / 1000;
    const bool idle =
        !m_mixer.commandsWaiting() && m_mixer.soundEnd() <= m_mixer.renderPosition() - quiet;
    SDL_UnlockAudioDevice(m_device);
    return idle;
}

void SdlAudioOutput::wanted()
{
    {
        std::lock_guard lock(m_mutex);
        m_wanted = true;
    }
    m_wake.notify_all();
}

void SdlAudioOutput::playAt(const ToneImage &image, bool loop, Position at)
{
    m_mixer.play(image, loop, at);
    // Even while the device runs: it may be closing for silence just now.
    wanted();
}

void SdlAudioOutput::playElement(const ToneImage &image, Position at, Position end)
{
    m_mixer.playElement(image, at, end);
    wanted();
}

void SdlAudioOutput::stopAt(Position at)
{
    m_mixer.stop(at);
}

AudioOutput::Timeline SdlAudioOutput::timeline() const
{
    return {m_mixer.outputRate(), m_mixer.readPosition(), m_mixer.movedSamples()};
}

void SDLCALL SdlAudioOutput::feed(void *self, Uint8 *stream, int length)
{
    auto *output = static_cast<SdlAudioOutput *>(self);
    output->m_mixer.render(reinterpret_cast<float *>(stream), length / int(sizeof(float)));
}
