#pragma once

#include "sound/ToneImage.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

// The sound of the one process-wide player, free of any device: tone images placed on the
// output's time line, rendered at the output's rate. Every start and stop is shaped by a
// raised-cosine ramp of a few milliseconds, the end of an image played once included, so keying
// never clicks; a looped image is joined where its waveform repeats, with a short crossfade over
// the seam, so a 50 ms side tone that is no whole number of periods loops without a jump. The
// images' bytes are only read.
//
// The time line counts output samples. A command takes effect at a position on it: Now (where
// the output reads when it takes the command) or a given position, so a keyer can place an
// element's start and stop to the sample. A command rewrites everything from its position on:
// a voice sounding there ramps down from it, voices placed at or after it are dropped, and a
// start adds its voice there. A command whose position has already been read takes effect at
// the read position instead. The samples of any range are a function of the voices alone, so an
// output that keeps audio queued ahead may render a range again after a command changed it: the
// new samples continue the old ones without a jump up to the command's position.
//
// Thread affinity: play() and stop() from any thread (the GUI thread, the playback thread);
// everything else from the rendering thread (the device's audio thread), one at a time. The only
// shared state is the command mailbox under a mutex that neither side holds for longer than a
// vector swap. Each voice keeps its own reference to its image, so a rebuilt or released slot
// never frees bytes that still sound; forget() lets go of voices that have played out.
class ToneMixer
{
public:
    using Position = std::int64_t;
    static constexpr Position Now = std::numeric_limits<Position>::min();
    static constexpr Position Never = std::numeric_limits<Position>::max();
    static constexpr double DefaultRampMs = 2.0;

    explicit ToneMixer(int outputRate, double rampMs = DefaultRampMs);

    int outputRate() const { return m_rate; }
    int rampSamples() const { return m_rampLength; }

    // Starts `image` (a tone image with its 46-byte header) from its first sample at `at`,
    // replacing what sounds there. Any thread.
    void play(const ToneImage &image, bool loop, Position at = Now);
    // A keyed element: `image` looped from `at` to `end`, as play() and stop() at `end` would
    // place it, except that an element taken after `at` has been read moves whole to the read
    // position instead of losing its start: its length stays exact, and movedSamples() grows by
    // how far it moved. Any thread.
    void playElement(const ToneImage &image, Position at, Position end);
    // Ramps whatever sounds at `at` down to silence and drops what was placed after it.
    void stop(Position at = Now);
    // The read position the output gave when it last took commands. Any thread.
    Position readPosition() const { return m_readPosition.load(std::memory_order_relaxed); }
    // How far, in all, elements taken late have been moved. Any thread.
    Position movedSamples() const { return m_moved.load(std::memory_order_relaxed); }

    // Takes the commands given since the last call; Now and positions already read mean
    // `readPosition`. Returns the first position whose samples they changed, if any.
    std::optional<Position> takeCommands(Position readPosition);
    // True while commands wait to be taken.
    bool commandsWaiting();
    // Writes the mono samples [from, from + count) in -1..1.
    void renderAt(Position from, float *out, int count);
    // Lets go of the voices that have ended before `position`: the output will not render
    // anything before it again.
    void forget(Position before);
    // For an output that starts over on a new stream at `at`: a loop that sounded without a
    // stop starts again there, ramping in; everything else is dropped.
    void restart(Position at);
    // Drops every voice and every waiting command (for an output without a device).
    void discard();
    // Where the last voice ends: silence from there on (Never while a loop sounds unstopped).
    Position soundEnd() const;

    // For an output that plays each block as it renders it (a device callback): takes the
    // commands at the next unrendered position, renders `count` samples from there and moves on.
    void render(float *out, int count);
    // The next position render() writes.
    Position renderPosition() const { return m_cursor; }

    // How many tones have been rendered since construction (one per start that reached the
    // output; a start dropped before it was rendered does not count). Any thread.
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
        ToneImage image; // null for a stop
        bool loop = false;
        LoopPoints points;
        Position at = Now;
        Position length = 0; // an element's length; 0: until a stop
    };

    struct Voice
    {
        ToneImage image;
        const unsigned char *samples = nullptr;
        int count = 0;
        bool loop = false;
        LoopPoints points;
        Position start = 0;
        Position stop = Never; // where the ramp down begins
        Position end = Never;  // the first silent position after the voice
        bool counted = false;
    };

    Command startCommand(const ToneImage &image, bool loop, Position at);
    void post(Command command);
    void apply(Command &command, Position at);
    void setStop(Voice &v, Position stop) const;
    float sampleAt(const Voice &v, std::int64_t index) const;

    const int m_rate;
    const int m_rampLength;
    std::vector<float> m_ramp; // the raised cosine, m_rampLength + 1 values from 0 to 1

    std::mutex m_mailboxMutex;
    std::vector<Command> m_mailbox;

    std::mutex m_cacheMutex; // the loop points of the last image looped (callers' side)
    std::weak_ptr<const QByteArray> m_cachedImage; // never keeps a replaced image alive
    LoopPoints m_cachedPoints;

    std::vector<Voice> m_voices; // rendering thread only
    Position m_forgottenEnd = 0; // where the voices already forgotten ended
    Position m_cursor = 0;       // render()'s next position
    std::atomic<Position> m_readPosition{0};
    std::atomic<Position> m_moved{0};
    std::atomic<std::uint64_t> m_tonesStarted{0};
};
