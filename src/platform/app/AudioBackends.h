#pragma once

#include "platform/AudioOutput.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// The sound outputs the program can play through, in one table. Start-up tries those that
// apply here by priority, highest first, and takes the first whose device opens; the last
// resort is kept even without a device (it opens one when a tone is played and a device has
// appeared), and the program then runs silently. KEYWREN_AUDIO=<name> tries that backend first
// whether it applies or not: the tests choose their player so. GUI thread only.
struct AudioBackend
{
    QString name;
    int priority = 0;
    bool lastResort = false;
    // Whether the backend is tried unless forced (PulseAudio steps aside when SDL is asked
    // for another driver).
    std::function<bool()> applies;
    // Makes the player; it says on standard error what it opened or why it could not.
    std::function<std::unique_ptr<AudioOutput>()> open;
};

// The backends built in, by priority.
const QList<AudioBackend> &AudioBackends();

struct OpenedAudio
{
    std::unique_ptr<AudioOutput> output; // never null
    bool silent = false;                 // no device opened: the side tone will not sound
};
// Opens the player of the first backend that can (see above).
OpenedAudio OpenAudioOutput();
