#include "platform/AudioOutput.h"

#include <atomic>

namespace {
SilentAudioOutput g_silent;
std::atomic<AudioOutput *> g_output{&g_silent};
} // namespace

AudioOutput &AudioOutput::instance()
{
    return *g_output.load();
}

void AudioOutput::setInstance(AudioOutput *output)
{
    g_output.store(output ? output : &g_silent);
}
