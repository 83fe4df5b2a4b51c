#pragma once

#include "platform/AudioOutput.h"
#include "sound/ToneMixer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_io_event;

// A player on a PulseAudio playback stream (Linux).
//
// The stream keeps about 100 ms of sound queued ahead of the server's read position, so a
// feeding thread that is late by tens of milliseconds never lets it run dry; the server asks
// for more only every ~49 ms, while its own buffer (the sink's latency) stays at ~2 ms. A start
// or a stop does not wait behind that queue: the player renders the queue again from where the
// server reads now, with the change in it, and writes it over the queued sound (a write that
// seeks back from the write index). Where the server reads is known without asking at key
// time: a snapshot of the read index with the server's time stamp (asked for at most every
// 250 ms while the stream is fed), moved on by the time since; the sink reads in blocks of its
// latency, and the command goes half a block after the estimate, so it does not land behind
// the read index (a little behind, the server rewinds its sink to take it). The mixer renders a
// function of its time line, so the new sound continues the queued one without a jump.
//
// The stream runs from start-up on and is never corked: the first press is as quick as any,
// and silence costs one wake-up per request. Start-up waits until the server reads the stream:
// an idle sink may have rendered up to two seconds ahead before it takes a new stream. The
// stream is 32-bit float mono at the default sink's own rate (no resampler in the server).
// KEYWREN_AUDIO_RATE overrides the rate and KEYWREN_AUDIO_SAMPLES the queue's length in samples.
//
// The first connection is made in the constructor, which waits for it (and for the stream to be
// read) at most a few seconds; without a reachable server isOpen() is false and failure() says why,
// and the caller falls back. Once open, the player survives the server: when the stream or the
// context fails it says so once on standard error, plays through the fallback (made by the given
// factory, if it can open a device) and reconnects in the background with a back-off; when the
// stream is back it says so and plays through it again.
//
// Thread affinity: constructed and destroyed on the GUI thread. play(), stopAll(), playAt()
// and stopAt() from any thread: they post to the mixer and wake the main-loop thread through an
// eventfd; they never take the main loop's lock, so a dead or slow server cannot block them.
// Everything else runs on libpulse's main-loop thread under its lock.
class PulseAudioOutput : public AudioOutput
{
public:
    using FallbackFactory = std::function<std::unique_ptr<AudioOutput>()>;

    explicit PulseAudioOutput(FallbackFactory fallback = {});
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput &) = delete;
    PulseAudioOutput &operator=(const PulseAudioOutput &) = delete;

    void play(const ToneImage &image, bool loop) override { playAt(image, loop, Now); }
    void stopAll() override { stopAt(Now); }
    void playAt(const ToneImage &image, bool loop, Position at) override;
    void stopAt(Position at) override;
    void playElement(const ToneImage &image, Position at, Position end) override;
    Timeline timeline() const override;

    // True while the server reads the stream. Any thread.
    bool isOpen() const override { return m_streamUp.load(); }
    const std::string &failure() const { return m_failure; }
    int rate() const { return m_rate; }
    // The queue's length in samples, as the server granted it.
    int bufferSamples() const { return m_queueSamples.load(); }
    // Tones that have reached the stream since it was opened.
    std::uint64_t tonesStarted() const { return m_mixer ? m_mixer->tonesStarted() : 0; }
    // How many times the stream came back after the server had gone. Any thread.
    int reconnections() const { return m_reconnections.load(); }

private:
    struct Callbacks;
    friend struct Callbacks;

    // Arms a one-shot timer file (on the monotonic clock: a change of the wall clock never
    // delays a reconnection).
    static void arm(int timerFd, int ms);
    void connect();
    void createStream();
    void streamReady();
    void streamRead();
    void lost(const char *reason);
    void reconnectLater();
    void dropConnection();
    void takeCommands();
    Position readNow() const;
    // The first position a command taken now can change (see takeCommands()).
    Position commandPosition() const { return readNow() + m_sinkLatency / 2; }
    void fill();
    void writeFrom(Position from, Position readPosition);
    Position written() const { return m_base + m_written; }
    Position readEstimate() const;
    void publishReadPosition(Position readPosition);
    void wake();
    void close();

    const FallbackFactory m_fallbackFactory;
    pa_threaded_mainloop *m_loop = nullptr;
    int m_wakeFd = -1;                  // play() and stop() wake the main-loop thread through it
    int m_timerFd = -1;                 // the start-up time-out and the reconnection back-off
    std::unique_ptr<ToneMixer> m_mixer; // made with the first stream; never replaced
    std::string m_failure;
    int m_rate = 0;
    std::atomic<int> m_queueSamples{0};
    std::atomic<bool> m_streamUp{false};
    std::atomic<int> m_reconnections{0};
    std::atomic<AudioOutput *> m_fallback{nullptr};
    // The read position last learnt and when, for timeline().
    mutable std::mutex m_publishMutex;
    Position m_publishedRead = 0;
    std::chrono::steady_clock::time_point m_publishedAt;

    // On the main-loop thread (under its lock):
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    pa_io_event *m_wakeEvent = nullptr;
    pa_io_event *m_timerEvent = nullptr;
    std::unique_ptr<AudioOutput> m_fallbackOwner;
    std::vector<float> m_buffer;
    int m_sinkRate = 0;
    bool m_everOpen = false; // the first connection succeeded: failures mean reconnecting
    bool m_settled = false;  // the first connection has succeeded or failed
    bool m_lostSaid = false; // the loss has been reported and not yet the return
    bool m_closing = false;
    bool m_readPending = false;     // a timing update is on its way
    Position m_snapshotRead = 0;    // the read index the server last reported
    std::uint64_t m_snapshotAt = 0; // when (wall clock, µs); 0: none
    Position m_sinkLatency = 0;     // what the sink reads ahead, in samples
    bool m_retryPending = false;
    int m_retryMs = 0;
    Position m_base = 0;    // the time line's position of the stream's first sample
    Position m_written = 0; // samples written into the stream (its write index)
};
