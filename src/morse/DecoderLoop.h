#pragma once

#include "morse/KeyingEngine.h"
#include "morse/MorseDictionary.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// Runs a KeyingEngine on a worker thread, which alone owns the keying state. Key events come
// in through a mailbox from any thread (the window's key handlers, the keyer's thread); the
// worker sleeps until the decoder's next deadline, an event or a wake-up, takes the events in
// at their times, and puts the display steps it makes in an outbox that the controlling (GUI)
// thread empties in order. It never waits for the controlling thread, so a Stop can join it at
// once. Free of any toolkit, so the same code runs under ThreadSanitizer in the tests.
//
// An event is stamped under the mailbox's lock, and the worker reads its clock under the same
// lock: whatever the worker decides at `now`, every event stamped before `now` is in. An event
// stamped ahead (a keyer's element, decided before it sounds) waits until its time.
//
// Thread affinity: start() and finish() on the controlling thread, before run() and after
// it has returned; run() on the worker. post(), wake(), requestStop(), takeSteps() and
// snapshot() from any thread.
class DecoderLoop
{
public:
    // Called on the worker when the outbox has gone from empty to holding steps: must make the
    // controlling thread call takeSteps() soon (post an event, notify a queue).
    using Notify = std::function<void()>;
    // Called on the worker for every decision with the time it was taken.
    using Observe = std::function<void(const DecoderStep &, qint64 decidedAt)>;
    // A clock of the caller's: stamps on the same scale as the keying state's.
    using Clock = std::function<qint64()>;
    // Called on the worker when a pass at `now` has put all of its steps in the outbox.
    using PassDone = std::function<void(qint64 now)>;

    // The loop keeps its own copy of the dictionary.
    DecoderLoop(const DecoderSettings &settings, const TMorseCodesArray &dictionary);

    // Before start().
    void setNotify(Notify notify) { m_notify = std::move(notify); }
    void setObserver(Observe observe);
    // Replaces the monotonic clock. Such a clock does not move by itself: the loop then sleeps
    // until an event or wake() instead of until the next deadline, and whoever moves the clock
    // wakes it.
    void setClock(Clock now) { m_clock = std::move(now); }
    void setPassDone(PassDone passDone) { m_passDone = std::move(passDone); }

    // Starts the keying at the clock's reading, `collectedCode` still to be decoded; the first
    // steps are in the outbox when it returns.
    void start(const QString &collectedCode = {});
    void run();
    // After run() has returned: takes in the events that arrived before the stop and were due
    // by then (a key released just before Stop still adds its element); nothing more is
    // decided. Their steps go to the outbox.
    void finish();

    // Posts an event (KeyingEvent::Now stamps it with the clock) and wakes the worker. Returns
    // the event as posted, with its number and time.
    KeyingEvent post(KeyingEvent event);
    void wake();
    void requestStop();
    bool stopRequested() const;

    // The steps made since the last call, in order.
    QList<DisplayStep> takeSteps();
    // The keying as of the end of the last pass.
    KeyingSnapshot snapshot() const;

    const DecoderSettings &settings() const { return m_engine.settings(); }
    // Before start() or after run() has returned: what the keying protocol kept of the marks
    // and gaps keyed.
    const QList<KeyedLength> &keyedLengths() const { return m_engine.protocol().keyedLengths(); }

private:
    qint64 now() const;
    // Takes in the events due at `now` from those waiting; the rest wait on.
    void takeDue(qint64 now);
    void publish();

    const TMorseCodesArray m_dictionary;
    KeyingEngine m_engine; // the worker's while it runs
    Notify m_notify;
    Clock m_clock;
    PassDone m_passDone;
    QList<KeyingEvent> m_waiting; // the worker's: events not yet due, by time
    qint64 m_wokeAt = 0;          // the worker's: when its current pass began

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<KeyingEvent> m_mailbox;
    QList<DisplayStep> m_outbox;
    KeyingSnapshot m_snapshot;
    quint64 m_posted = 0;
    bool m_stop = false;
    bool m_woken = false;
};
