#pragma once

#include <QtGlobal>
#include <chrono>

// The keying state: which interval the key is in, since when, and how far the decoder's steps
// have gone in it. Stamps and marks are nanoseconds on the monotonic clock, so a change of the
// wall clock can neither end an element nor fire a long-OFF command.
//
// Thread affinity: one thread owns it (the decoder thread in the window, the caller in a
// replay); the keying protocol and the decoder both work on it there, and nobody else reads
// it. Other threads see a KeyingSnapshot the owner publishes.
struct KeyingState
{
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    bool OffActive = false;   // running, key up: an OFF interval is timed
    bool OnActive = false;    // key down: an ON interval is timed
    qint64 OffStart = 0;      // when the current OFF interval began
    qint64 OnStart = 0;       // when the current ON interval began
    qint64 HoldShownAt = 0;   // when the hold time was last shown
    qint64 CharGapMark = 0;   // OFF length at the last character-gap step; 0 = not yet
    qint64 WordGapMark = 0;   // OFF length at the last word-gap step
    qint64 ExtOffMark = 0;    // OFF length at the last long-OFF command
    qint64 ExtOnMark = 0;     // ON length at the last long-ON command
    bool ExtOnFired = false;  // the long-ON command ran in this ON interval
    bool ExtOffFired = false; // the long-OFF command ran in this OFF interval
    // While speed tracking, the lengths (ns) the protocol publishes after every character:
    // a press is a dot from TrackedDot and a dash from TrackedDash; a silence ends the
    // character at TrackedCharGap and the word at TrackedWordGap.
    qint64 TrackedDot = 0;
    qint64 TrackedDash = 0;
    qint64 TrackedCharGap = 0;
    qint64 TrackedWordGap = 0;

    bool running() const { return OffActive || OnActive; }
};
