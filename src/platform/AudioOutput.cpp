#include "platform/AudioOutput.h"

#include <atomic>
#include <cstdlib>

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

int AudioOutput::EnvironmentNumber(const char *name, int fallback, int low, int high)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    const long value = std::strtol(text, nullptr, 10);
    return value >= low && value <= high ? int(value) : fallback;
}
