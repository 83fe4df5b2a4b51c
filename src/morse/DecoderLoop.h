#pragma once

#include "morse/KeyingDecoder.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// Drives a KeyingDecoder on a worker thread: sleeps until the next deadline or a key change,
// then hands every step to the controlling (GUI) thread and waits until that thread has run
// it. Free of any toolkit, so the same code runs under ThreadSanitizer in the tests.
//
// Thread affinity: run() on the worker thread. wake() and requestStop() from any thread.
// runPendingStep() on the controlling thread only. A stop request is never blocked by the
// worker: a step the controlling thread has not taken yet is withdrawn, so the controlling
// thread may join the worker right after requestStop() without running anything.
class DecoderLoop
{
public:
    using Execute = std::function<void(const DecoderStep &)>;
    // Called on the worker after it has published a step: must make the controlling thread
    // call runPendingStep() soon (post an event, notify a queue).
    using Notify = std::function<void()>;
    // Called on the worker for every step with the time the decision was taken.
    using Observe = std::function<void(const DecoderStep &, qint64 decidedAt)>;
    // A clock of the caller's: stamps on the same scale as the keying state's.
    using Clock = std::function<qint64()>;
    // Called on the worker when a pass at `now` has handed over all of its steps.
    using PassDone = std::function<void(qint64 now)>;

    DecoderLoop(KeyingState &state, const DecoderSettings &settings);

    void setNotify(Notify notify) { m_notify = std::move(notify); }
    void setObserver(Observe observe) { m_observe = std::move(observe); }
    // Replaces the monotonic clock (before run()). Such a clock does not move by itself: the
    // loop then sleeps until wake() instead of until the next deadline, and whoever moves the
    // clock wakes it.
    void setClock(Clock now) { m_clock = std::move(now); }
    void setPassDone(PassDone passDone) { m_passDone = std::move(passDone); }

    void run();
    void wake();
    void requestStop();
    bool stopRequested() const;

    // Runs the published step, if any, through `execute`; false when none was waiting.
    bool runPendingStep(const Execute &execute);

    const DecoderSettings &settings() const { return m_decoder.settings(); }

private:
    bool handOver(const DecoderStep &step);

    KeyingDecoder m_decoder;
    Notify m_notify;
    Observe m_observe;
    Clock m_clock;
    PassDone m_passDone;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_woken = false;
    std::optional<DecoderStep> m_pending; // published, not yet taken
    bool m_taken = false;                 // the controlling thread is running the step
    bool m_done = false;                  // the step has run
};
