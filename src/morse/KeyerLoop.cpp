/*
 * Runs the keyer on one worker thread, while other threads only queue changes or set flags under
 * the mutex and then notify. Each pass of run() sleeps until something is due, takes the queue,
 * feeds the keyer, announces new elements and then reports the starts and ends reached. The keyer
 * and the pending elements need no lock because run() alone touches them.
 */
#include "morse/KeyerLoop.h"

#include "morse/KeyingState.h"

#include <chrono>

KeyerLoop::KeyerLoop(IambicKeyer::Mode mode, qint64 unitNs, qint64 leadNs)
    : m_keyer(mode, unitNs), m_lead(leadNs)
{
}

qint64 KeyerLoop::now() const
{
    return m_clock ? m_clock() : KeyingState::now();
}

void KeyerLoop::post(const Change &change)
{
    {
        std::lock_guard lock(m_mutex);
        m_changes << change;
    }
    m_changed.notify_all();
}

void KeyerLoop::paddle(IambicKeyer::Element which, bool down)
{
    post({which, down, false});
}

void KeyerLoop::releaseAll()
{
    post({IambicKeyer::Element::Dot, false, true});
}

void KeyerLoop::wake()
{
    {
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // falling asleep.
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

void KeyerLoop::requestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}

qint64 KeyerLoop::nextWake() const
{
    qint64 next = m_keyer.nextDecision();
    // Decisions are taken early: with a lead of 5 ms, one due at 200 ms wakes the loop at 195.
    // Never stays untouched because run() compares against it.
    if (next != IambicKeyer::Never)
        next -= m_lead;
    if (m_startedCount < m_pending.size())
        next = qMin(next, m_pending[m_startedCount].start);
    if (!m_pending.isEmpty())
        next = qMin(next, m_pending.first().end);
    return next;
}

void KeyerLoop::report(qint64 now)
{
    // Starts go before ends, so an element that passed entirely during a late wake-up is still
    // reported started, then ended.
    while (m_startedCount < m_pending.size() && m_pending[m_startedCount].start <= now) {
        if (m_started)
            m_started(m_pending[m_startedCount]);
        ++m_startedCount;
    }
    while (m_startedCount > 0 && m_pending.first().end <= now) {
        if (m_ended)
            m_ended(m_pending.first());
        m_pending.removeFirst();
        --m_startedCount;
    }
}

void KeyerLoop::run()
{
    for (;;) {
        QList<Change> changes;
        {
            std::unique_lock lock(m_mutex);
            const auto due = [this] { return m_stop || m_woken || !m_changes.isEmpty(); };
            const qint64 next = nextWake();
            // A replaced clock has no relation to real time, so no deadline can be computed from
            // its stamps.
            if (m_clock || next == IambicKeyer::Never) {
                m_changed.wait(lock, due);
            } else {
                const std::chrono::steady_clock::time_point deadline{
                    std::chrono::nanoseconds(next)};
                m_changed.wait_until(lock, deadline, due);
            }
            if (m_stop)
                return;
            m_woken = false;
            // Emptying the queue in one swap keeps the lock short, and the callbacks below run
            // without it, so they may call paddle() themselves.
            changes.swap(m_changes);
        }
        const qint64 t = now();
        QList<IambicKeyer::Sent> sent;
        for (const Change &c : changes)
            sent << (c.all ? m_keyer.releaseAll(t) : m_keyer.paddle(c.which, c.down, t));
        sent << m_keyer.advance(t + m_lead);
        for (const IambicKeyer::Sent &s : sent) {
            if (m_scheduled)
                m_scheduled(s);
            m_pending << s;
        }
        report(t);
        if (m_passDone)
            m_passDone(t);
    }
}
