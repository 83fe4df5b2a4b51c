/*
 * Reads a player's integer setting from the environment and keeps it within the caller's range.
 */
#include "platform/AudioOutput.h"

#include <cstdlib>

int AudioOutput::EnvironmentNumber(const char *name, int fallback, int low, int high)
{
    const char *text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    // Text that does not begin with a number parses as 0, which counts only if the range includes
    // 0.
    const long value = std::strtol(text, nullptr, 10);
    return value >= low && value <= high ? int(value) : fallback;
}
