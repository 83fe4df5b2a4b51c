#pragma once

#include "morse/IambicKeyer.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// Drives an IambicKeyer on a worker thread. Paddle changes arrive from any thread and are taken
// in order; the loop sleeps until the next thing due or a paddle change. Each element is
// reported three times:
//   - scheduled: as soon as it is decided, `lead` before its start, with its exact start and
//     end, so a player can place the whole tone on its time line;
//   - started and ended: at its start and end, for whoever shows the key and decodes.
// Decisions are taken `lead` ahead of time (a release in that last moment counts after it).
// Free of any toolkit, so it runs under ThreadSanitizer in the tests.
//
// Thread affinity: run() on the worker thread; the callbacks are called there. paddle(),
// releaseAll() and requestStop() from any thread. setMode()/setUnit() before run().
class KeyerLoop
{
public:
    using Report = std::function<void(const IambicKeyer::Sent &)>;
    using Clock = std::function<qint64()>;
    // Called on the worker when a pass at `now` has reported everything due.
    using PassDone = std::function<void(qint64 now)>;

    KeyerLoop(IambicKeyer::Mode mode, qint64 unitNs, qint64 leadNs);

    void onScheduled(Report report) { m_scheduled = std::move(report); }
    void onStarted(Report report) { m_started = std::move(report); }
    void onEnded(Report report) { m_ended = std::move(report); }
    // Replaces the monotonic clock (before run()). Such a clock does not move by itself: the
    // loop then sleeps until it is woken by a paddle change or wake().
    void setClock(Clock now) { m_clock = std::move(now); }
    void setPassDone(PassDone passDone) { m_passDone = std::move(passDone); }

    void paddle(IambicKeyer::Element which, bool down);
    void releaseAll();
    void run();
    void wake();
    void requestStop();

private:
    struct Change
    {
        IambicKeyer::Element which;
        bool down;
        bool all; // both paddles up
    };
    void post(const Change &change);
    qint64 now() const;
    void report(qint64 now);
    qint64 nextWake() const;

    IambicKeyer m_keyer;
    const qint64 m_lead;
    Report m_scheduled, m_started, m_ended;
    Clock m_clock;
    PassDone m_passDone;

    // Decided elements not yet reported ended (worker thread only); at most two: the one
    // sounding and the next.
    QList<IambicKeyer::Sent> m_pending;
    qsizetype m_startedCount = 0; // how many of m_pending were reported started

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Change> m_changes; // waiting for the worker
    bool m_woken = false;
    bool m_stop = false;
};
