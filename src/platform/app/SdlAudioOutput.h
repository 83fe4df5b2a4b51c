#pragma once

#include "platform/AudioOutput.h"
#include "sound/ToneMixer.h"

#include <SDL_audio.h>
#include <memory>

// The process-wide player on an SDL2 audio device. The device is opened once, at start-up,
// as 32-bit float mono at 48 kHz with a 64-sample period (1.3 ms), so a key press reaches the
// sound server within a few milliseconds; the tone mixer resamples the 11025 Hz images to it.
// Without a device (no sound server, CI) it says so once on standard error and stays silent;
// it never fails. KEYWREN_AUDIO_RATE and KEYWREN_AUDIO_SAMPLES override the rate and period
// (for measuring other settings).
//
// Thread affinity: constructed and destroyed on the GUI thread; play() and stopAll() from any
// thread (GUI and playback threads); the mixer is fed on SDL's audio thread. See ToneMixer.
class SdlAudioOutput : public AudioOutput
{
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput &) = delete;
    SdlAudioOutput &operator=(const SdlAudioOutput &) = delete;

    void play(const ToneImage &image, bool loop) override;
    void stopAll() override;

    bool isOpen() const { return m_device != 0; }
    int rate() const { return m_mixer ? m_mixer->outputRate() : 0; }
    int periodSamples() const { return m_periodSamples; }
    // Tones that have reached the device since it was opened.
    std::uint64_t tonesStarted() const { return m_mixer ? m_mixer->tonesStarted() : 0; }

private:
    static void SDLCALL feed(void *self, Uint8 *stream, int length);

    std::unique_ptr<ToneMixer> m_mixer;
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystemStarted = false;
    int m_periodSamples = 0;
};
