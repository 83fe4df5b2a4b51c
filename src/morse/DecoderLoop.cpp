/*
 * Carries key events from the posting threads to the engine and display steps back out. An event
 * passes from m_mailbox, filled under m_mutex, into the time-ordered m_waiting and reaches the
 * engine once its time has come; the steps that result go through publish() into m_outbox. The
 * engine works outside the lock, so post() and takeSteps() need not wait for a pass to end.
 */
#include "morse/DecoderLoop.h"

#include <algorithm>
#include <chrono>

namespace {
// A copy that shares no data with the original: the two threads then never touch the same
// string's reference count (Qt's own code, which a sanitizer cannot follow, would).
QString detached(const QString &text)
{
    return QString(text.constData(), text.size());
}
} // namespace

DecoderLoop::DecoderLoop(const DecoderSettings &settings, const TMorseCodesArray &dictionary)
    : m_dictionary(dictionary), m_engine(settings, m_dictionary)
{
}

void DecoderLoop::setObserver(Observe observe)
{
    // An empty function must reach the engine as empty: wrapped in the lambda below it would look
    // callable and throw at the first step.
    if (!observe) {
        m_engine.setObserver({});
        return;
    }
    // The time the worker woke, not the deadline the pass stands for: how late it decided.
    m_engine.setObserver([this, observe](qint64, const KeyingDecoder::Result &pass) {
        for (const DecoderStep &step : pass.steps)
            observe(step, m_wokeAt);
    });
}

qint64 DecoderLoop::now() const
{
    return m_clock ? m_clock() : KeyingState::now();
}

void DecoderLoop::start(const QString &collectedCode)
{
    m_wokeAt = now();
    m_engine.start(m_wokeAt, collectedCode);
    publish();
}

KeyingEvent DecoderLoop::post(KeyingEvent event)
{
    event.code = detached(event.code);
    {
        std::lock_guard lock(m_mutex);
        if (event.at == KeyingEvent::Now)
            event.at = now();
        // Numbered under the same lock as the append, so numbers rise in mailbox order even when
        // several threads post.
        event.number = ++m_posted;
        m_mailbox.append(event);
        m_woken = true;
    }
    m_changed.notify_all();
    return event;
}

void DecoderLoop::run()
{
    for (;;) {
        qint64 t = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // Cleared before the pass: an event from here on wakes the sleep below at once.
            m_woken = false;
            t = now();
            m_wokeAt = t;
            for (const KeyingEvent &e : std::as_const(m_mailbox)) {
                // An event goes behind those with an equal time, so ties keep their posting order:
                // 20 added to 10, 20, 30 lands just before 30.
                const auto later = std::upper_bound(
                    m_waiting.begin(), m_waiting.end(), e.at,
                    [](qint64 at, const KeyingEvent &waiting) { return at < waiting.at; });
                m_waiting.insert(later, e);
            }
            m_mailbox.clear();
        }
        // Due events go in before the deadlines are run: with t at 100, an event at 90 is known to
        // the engine before it decides a deadline at 95.
        takeDue(t);
        // Every deadline passed since the last pass, in order: a loop that wakes late decides
        // as if it had woken in time.
        m_engine.runUntil(t);
        publish();
        if (m_passDone)
            m_passDone(t);

        qint64 next = m_engine.deadline();
        if (!m_waiting.isEmpty())
            next = std::min(next, m_waiting.constFirst().at);
        std::unique_lock lock(m_mutex);
        // Tested before the first sleep too, so an event or stop that came during the pass is not
        // missed; a spurious wake-up just sleeps on.
        const auto woken = [this] { return m_stop || m_woken; };
        if (m_clock) {
            m_changed.wait(lock, woken);
        } else {
            const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(next)};
            m_changed.wait_until(lock, deadline, woken);
        }
    }
}

void DecoderLoop::takeDue(qint64 now)
{
    while (!m_waiting.isEmpty() && m_waiting.constFirst().at <= now)
        m_engine.take(m_waiting.takeFirst());
}

void DecoderLoop::finish()
{
    qint64 t = 0;
    {
        std::lock_guard lock(m_mutex);
        t = now();
        m_wokeAt = t;
        m_waiting.append(m_mailbox);
        m_mailbox.clear();
    }
    // Stable, so among equal times the events already waiting stay ahead of those from the
    // mailbox.
    std::stable_sort(m_waiting.begin(), m_waiting.end(),
                     [](const KeyingEvent &a, const KeyingEvent &b) { return a.at < b.at; });
    takeDue(t);
    // What is left was stamped after t and is dropped: with t at 100, an event at 120 never
    // reaches the engine.
    m_waiting.clear();
    publish();
}

void DecoderLoop::publish()
{
    QList<DisplayStep> steps = m_engine.takeSteps();
    for (DisplayStep &step : steps) {
        step.text = detached(step.text);
        step.detail = detached(step.detail);
    }
    KeyingSnapshot snapshot = m_engine.snapshot();
    snapshot.collectedCode = detached(snapshot.collectedCode);
    bool notify = false;
    {
        std::lock_guard lock(m_mutex);
        // Steps added while the outbox still holds some need no second call, as the next
        // takeSteps() empties it whole.
        notify = m_outbox.isEmpty() && !steps.isEmpty();
        m_outbox.append(std::move(steps));
        m_snapshot = std::move(snapshot);
    }
    // Called with the lock released, because the callback may itself call takeSteps(), which locks
    // the same non-recursive mutex.
    if (notify && m_notify)
        m_notify();
}

void DecoderLoop::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

void DecoderLoop::requestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}

bool DecoderLoop::stopRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

QList<DisplayStep> DecoderLoop::takeSteps()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_outbox, {});
}

KeyingSnapshot DecoderLoop::snapshot() const
{
    std::lock_guard lock(m_mutex);
    KeyingSnapshot copy = m_snapshot;
    copy.collectedCode = detached(copy.collectedCode);
    return copy;
}
