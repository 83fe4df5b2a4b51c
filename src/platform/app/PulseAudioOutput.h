#pragma once

#include "platform/AudioOutput.h"
#include "sound/ToneMixer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// The process-wide player on a PulseAudio playback stream (Linux). The stream runs only while
// something sounds: once the mixer has been silent for a whole buffer it is corked and its
// buffer dropped, so neither this process nor the server wakes for it while nobody keys. A
// play() on a corked stream renders the first buffer at once on the caller's thread and
// uncorks, sparing the round trip of a server request. The stream is 32-bit float mono at the
// default sink's own rate (no resampler in the server), with a short target buffer
// (KEYWREN_AUDIO_SAMPLES overrides its length in samples, KEYWREN_AUDIO_RATE the rate).
//
// The connection is made in the constructor and waited for at most a couple of seconds;
// without a reachable server isOpen() is false and failure() says why; the caller falls back.
//
// Thread affinity: constructed and destroyed on the GUI thread; play() and stopAll() from any
// thread (GUI and playback threads): they hold the main loop's lock only for one short render.
// Callbacks run on libpulse's main-loop thread under that lock; the mixer is rendered only
// with the lock held, so by one thread at a time.
class PulseAudioOutput : public AudioOutput
{
public:
    PulseAudioOutput();
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput &) = delete;
    PulseAudioOutput &operator=(const PulseAudioOutput &) = delete;

    void play(const ToneImage &image, bool loop) override;
    void stopAll() override;

    bool isOpen() const;
    const std::string &failure() const { return m_failure; }
    int rate() const { return m_rate; }
    int bufferSamples() const { return m_bufferSamples; }
    // True while the stream is corked (nothing sounds). Any thread.
    bool isCorked() const;
    // Tones that have reached the stream since it was opened.
    std::uint64_t tonesStarted() const { return m_mixer ? m_mixer->tonesStarted() : 0; }

private:
    struct Callbacks;
    friend struct Callbacks;

    bool connect();
    bool waitFor(const std::function<bool()> &settled, int timeoutMs);
    void writeSamples(std::size_t samples);
    void onWritable(std::size_t bytes);
    void close();

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::unique_ptr<ToneMixer> m_mixer;
    std::vector<float> m_buffer;
    std::string m_failure;
    int m_rate = 0;
    int m_bufferSamples = 0;
    // Under the main loop's lock:
    bool m_open = false;
    bool m_corked = true;
    std::size_t m_silentWritten = 0; // samples of silence written since the mixer fell silent
    std::string m_sinkName;
    int m_sinkRate = 0;
};
