#pragma once

#include "sound/ToneImage.h"

// The one process-wide player that stands in for the platform's play-sound call: one sound at
// a time, a new start replaces what plays. Called from the GUI thread and the playback thread.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    // Starts the image at once, looped or once, replacing whatever sounds.
    virtual void play(const ToneImage &image, bool loop) = 0;
    // Silences everything the program plays.
    virtual void stopAll() = 0;

    // The process-wide player; a silent one until a device-backed player is installed.
    static AudioOutput &instance();
    static void setInstance(AudioOutput *output);
};

// A player that plays nothing: for runs without a sound device and for tests.
class SilentAudioOutput : public AudioOutput
{
public:
    void play(const ToneImage &, bool) override {}
    void stopAll() override {}
};
