#pragma once

#include "sound/ToneImage.h"
#include "sound/ToneMixer.h"

// The player that stands in for the platform's play-sound call: one sound at a time, a new
// start replaces what plays. Start-up opens one (AudioBackends) and hands it to whoever sounds
// tones. Called from the GUI thread, the keyer's thread and the playback thread.
//
// A player with a time line (timeline().rate > 0) also places starts and stops at given
// positions of it (samples at that rate since the player opened), exactly to the sample: a
// keyer reads the position being played now and schedules its elements a little ahead of it.
class AudioOutput
{
public:
    using Position = ToneMixer::Position;
    static constexpr Position Now = ToneMixer::Now;

    virtual ~AudioOutput() = default;
    // Starts the image at once, looped or once, replacing whatever sounds.
    virtual void play(const ToneImage &image, bool loop) = 0;
    // Silences everything the program plays.
    virtual void stopAll() = 0;

    struct Timeline
    {
        int rate = 0; // samples per second; 0: the player has no time line
        // The first position a command given now can still change: where the output reads
        // now, roughly, plus what it has already handed on to the device.
        Position readPosition = 0;
        Position moved = 0; // how far, in all, elements given late were moved (playElement)
    };
    virtual Timeline timeline() const { return {}; }
    // Starts the image at `at` (Now, or a position of the time line; one already read means
    // Now), replacing what sounds there and dropping what was placed after it.
    virtual void playAt(const ToneImage &image, bool loop, Position at)
    {
        Q_UNUSED(at);
        play(image, loop);
    }
    // Ramps down what sounds at `at` and drops what was placed after it.
    virtual void stopAt(Position at)
    {
        Q_UNUSED(at);
        stopAll();
    }
    // A keyed element: the image looped from `at` to `end`. One given after `at` was read moves
    // whole (its length stays exact) and counts in Timeline::moved.
    virtual void playElement(const ToneImage &image, Position at, Position end)
    {
        playAt(image, true, at);
        stopAt(end);
    }

    // True while a device plays what the player is given (a player may open one later).
    virtual bool isOpen() const { return true; }

    // A player setting from the environment (KEYWREN_AUDIO_RATE, KEYWREN_AUDIO_SAMPLES): the
    // variable's integer value within [low, high], or `fallback` when unset or outside.
    static int EnvironmentNumber(const char *name, int fallback, int low, int high);
};

// A player that plays nothing: for runs without a sound device and for tests.
class SilentAudioOutput : public AudioOutput
{
public:
    void play(const ToneImage &, bool) override {}
    void stopAll() override {}
};
