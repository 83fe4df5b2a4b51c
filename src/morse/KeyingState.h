#pragma once

#include <QtGlobal>
#include <atomic>
#include <chrono>

// The keying state that the key handlers (GUI thread) and the decoder thread share. Every
// field is atomic and written whole; stamps and marks are nanoseconds on the monotonic clock,
// so a change of the wall clock can neither end an element nor fire a long-OFF command.
// The key handlers change it only through KeyingProtocol.
struct KeyingState
{
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::atomic<bool> OffActive{false};   // running, key up: an OFF interval is timed
    std::atomic<bool> OnActive{false};    // key down: an ON interval is timed
    std::atomic<qint64> OffStart{0};      // when the current OFF interval began
    std::atomic<qint64> OnStart{0};       // when the current ON interval began
    std::atomic<qint64> HoldShownAt{0};   // when the hold time was last shown
    std::atomic<qint64> CharGapMark{0};   // OFF length at the last character-gap step; 0 = not yet
    std::atomic<qint64> WordGapMark{0};   // OFF length at the last word-gap step
    std::atomic<qint64> ExtOffMark{0};    // OFF length at the last long-OFF command
    std::atomic<qint64> ExtOnMark{0};     // ON length at the last long-ON command
    std::atomic<bool> ExtOnFired{false};  // the long-ON command ran in this ON interval
    std::atomic<bool> ExtOffFired{false}; // the long-OFF command ran in this OFF interval
    // While speed tracking, the lengths (ns) the protocol publishes after every character:
    // a press is a dot from TrackedDot and a dash from TrackedDash; a silence ends the
    // character at TrackedCharGap and the word at TrackedWordGap.
    std::atomic<qint64> TrackedDot{0};
    std::atomic<qint64> TrackedDash{0};
    std::atomic<qint64> TrackedCharGap{0};
    std::atomic<qint64> TrackedWordGap{0};

    bool running() const { return OffActive.load() || OnActive.load(); }
};
