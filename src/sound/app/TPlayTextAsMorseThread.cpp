/*
 * Turns the text into a schedule of dots, dashes and silences and works through it one segment at
 * a time. Execute() starts or stops the sound, then sleeps in waitUntil() until the segment's
 * deadline. cancel() sets a flag that this sleep tests, which ends both the sleep and the loop.
 * run() stores an exception from Execute() for the owner to read.
 */
#include "sound/app/TPlayTextAsMorseThread.h"

#include "platform/AudioOutput.h"
#include "sound/PlaybackSchedule.h"
#include "sound/app/ToneSlots.h"

TPlayTextAsMorseThread::TPlayTextAsMorseThread(AudioOutput &output,
                                               const TMorseCodesArray &dictionary,
                                               const ToneSlots &tones, QObject *parent)
    : QThread(parent), m_output(output), m_dictionary(dictionary), m_dotImage(tones.DotToneImage),
      m_dashImage(tones.DashToneImage)
{
}

void TPlayTextAsMorseThread::cancel()
{
    {
        // Setting the flag under the mutex closes the gap between the waiter's test and its sleep,
        // where a notify would be lost.
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    requestInterruption();
    m_wake.notify_all();
}

bool TPlayTextAsMorseThread::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_until(lock, deadline, [this] { return m_cancelled; });
}

void TPlayTextAsMorseThread::run()
{
    try {
        Execute();
    } catch (...) {
        m_failure = std::current_exception();
    }
}

void TPlayTextAsMorseThread::Execute()
{
    // Nothing to play or a missing image ends the thread quietly, with no failure stored.
    if (PlayText.isEmpty() || !m_dotImage || !m_dashImage)
        return;
    const MorseTimings times{DotLength, DashLength, ElementGap, CharGap, WordGap};
    const QList<PlaybackSegment> schedule =
        BuildPlaybackSchedule(PlayText, IsMorse, times, m_dictionary);

    auto deadline = std::chrono::steady_clock::now();
    for (const PlaybackSegment &segment : schedule) {
        if (isInterruptionRequested())
            break;
        // Added to the previous deadline, not to the current time: segments of 100, 100 and 300 ms
        // end at 100, 200 and 500 ms even if one wake-up is late.
        deadline += std::chrono::milliseconds(segment.ms);
        if (segment.kind == PlaybackSegment::Silence) {
            m_output.stopAll();
            if (!waitUntil(deadline))
                break;
            continue;
        }
        m_output.play(segment.kind == PlaybackSegment::Dot ? m_dotImage : m_dashImage, false);
        const bool finished = waitUntil(deadline);
        m_output.stopAll();
        if (!finished)
            break;
    }
}
