#pragma once

#include "sound/ToneImage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// The sound of the one process-wide player, free of any device: plays one tone image at a
// time at the output's rate, looped or once; a new start replaces what sounds, a stop
// silences it. Every start and stop is shaped by a raised-cosine ramp of a few milliseconds,
// the end of an image played once included, so keying never clicks; a looped image is joined
// where its waveform repeats, with a short crossfade over the seam, so a 50 ms side tone that
// is no whole number of periods loops without a jump. The images' bytes are only read.
//
// Thread affinity: play() and stop() may be called from any thread (the GUI thread and the
// playback thread); render() from one thread at a time (the device's audio thread). The only
// shared state is a one-command mailbox under a mutex that neither side holds for longer than
// a reference-count update; the voices belong to the rendering thread. A voice keeps its own
// reference to its image, so a rebuilt or released slot never frees bytes that still sound.
class ToneMixer
{
public:
    static constexpr double DefaultRampMs = 3.0;

    explicit ToneMixer(int outputRate, double rampMs = DefaultRampMs);

    int outputRate() const { return m_rate; }
    int rampSamples() const { return m_rampLength; }

    // Starts `image` (a tone image with its 46-byte header) from its first sample. Any thread.
    void play(const ToneImage &image, bool loop);
    // Ramps whatever sounds down to silence. Any thread.
    void stop();

    // Writes `count` mono samples in -1..1. The rendering thread only.
    void render(float *out, int count);

    // True once render() has found nothing to play and no command waiting (for a device that
    // wants to know when it is silent).
    bool silent() const { return m_silent.load(std::memory_order_relaxed); }
    // How many tones have started since construction (one per play that reached the output).
    std::uint64_t tonesStarted() const { return m_tonesStarted.load(std::memory_order_relaxed); }

    // Where a looped image of `count` samples repeats: the first pass plays samples
    // [0, length), every later pass starts again at 0 and blends the first `crossfade` samples
    // with their natural continuation [length, length + crossfade). Exposed for tests.
    struct LoopPoints
    {
        int length = 0;
        int crossfade = 0;
    };
    static LoopPoints findLoopPoints(const unsigned char *samples, int count);

private:
    struct Command
    {
        enum Kind
        {
            None,
            Play,
            Stop
        };
        Kind kind = None;
        ToneImage image;
        bool loop = false;
        LoopPoints points;
    };

    struct Voice
    {
        ToneImage image; // null when the voice is free
        const unsigned char *samples = nullptr;
        int count = 0;
        bool loop = false;
        LoopPoints points;
        std::uint64_t position = 0; // in image samples, 32.32 fixed point
        int ramp = 0;               // 0 .. ramp length: the envelope's place
        int direction = 1;          // +1 rising or steady, -1 falling
    };

    void applyCommand(Command &command);
    float sampleAt(const Voice &v, std::int64_t index) const;
    float gainAt(int ramp) const;

    const int m_rate;
    const int m_rampLength;
    const std::uint64_t m_step; // image samples per output sample, 32.32 fixed point

    std::mutex m_mailboxMutex;
    Command m_mailbox;

    std::mutex m_cacheMutex; // the loop points of the last image looped (callers' side)
    std::weak_ptr<const QByteArray> m_cachedImage; // never keeps a replaced image alive
    LoopPoints m_cachedPoints;

    std::array<Voice, 4> m_voices; // render thread only
    int m_active = -1;             // the voice that is not fading out, or -1
    std::atomic<bool> m_silent{true};
    std::atomic<std::uint64_t> m_tonesStarted{0};
};
