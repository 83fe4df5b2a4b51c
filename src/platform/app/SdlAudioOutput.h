#pragma once

#include "platform/AudioOutput.h"
#include "sound/ToneMixer.h"

#include <SDL_audio.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A player on an SDL2 audio device: 32-bit float mono at 48 kHz with a 64-sample period
// (1.3 ms), so a key press reaches the sound server within a few milliseconds;
// the tone mixer resamples the 11025 Hz images to it. KEYWREN_AUDIO_RATE and
// KEYWREN_AUDIO_SAMPLES override the rate and period (for measuring other settings).
//
// The device is open only while there is something to play: its audio thread wakes every
// period, so after a few seconds of silence the player closes it and the next tone opens it
// again (the tone then starts once the device runs, whole). Opening and closing happen on the
// player's own thread, never on the caller's: an open may wait for a sound server. Without a
// device (no sound server, CI) it says so once on standard error and stays silent; it never
// fails.
//
// Thread affinity: constructed and destroyed on the GUI thread; play(), stopAll(), playAt()
// and stopAt() from any thread; the device is opened and closed on the player's thread and
// the mixer is fed on SDL's audio thread. See ToneMixer.
class SdlAudioOutput : public AudioOutput
{
public:
    static constexpr int DefaultIdleCloseMs = 3000;

    struct Options
    {
        bool openAtOnce = true; // open the device before the constructor returns
        bool quiet = false;     // say nothing about a missing device (a fallback player)
        int idleCloseMs = DefaultIdleCloseMs;
    };

    SdlAudioOutput() : SdlAudioOutput(Options{}) {}
    explicit SdlAudioOutput(Options options);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput &) = delete;
    SdlAudioOutput &operator=(const SdlAudioOutput &) = delete;

    void play(const ToneImage &image, bool loop) override { playAt(image, loop, Now); }
    void stopAll() override { stopAt(Now); }
    void playAt(const ToneImage &image, bool loop, Position at) override;
    void stopAt(Position at) override;
    void playElement(const ToneImage &image, Position at, Position end) override;
    Timeline timeline() const override;

    // True once a device has opened (it may be closed for silence now and open again).
    bool isOpen() const override { return m_available.load(); }
    // True while the device runs.
    bool isRunning() const { return m_running.load(); }
    int rate() const { return m_mixer.outputRate(); }
    int periodSamples() const { return m_periodSamples.load(); }
    // Tones that have reached the device since the player was made.
    std::uint64_t tonesStarted() const { return m_mixer.tonesStarted(); }

private:
    void run();
    bool openDevice();
    void closeDevice();
    bool idleLongEnough();
    void wanted();
    static void SDLCALL feed(void *self, Uint8 *stream, int length);

    const Options m_options;
    ToneMixer m_mixer;
    std::atomic<int> m_periodSamples{0};
    std::atomic<bool> m_available{false};
    std::atomic<bool> m_running{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;    // under m_mutex
    bool m_wanted = false;  // under m_mutex: a command came; open the device if it is closed
    bool m_started = false; // under m_mutex: the first attempt to open is over

    // The player's thread only:
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystemStarted = false;
    bool m_failureSaid = false;
    std::thread m_thread;
};
