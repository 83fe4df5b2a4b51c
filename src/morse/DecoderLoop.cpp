#include "morse/DecoderLoop.h"

#include <chrono>

namespace {
// A step whose text shares no data with the original: the two threads then never touch the
// same string's reference count (Qt's own code, which a sanitizer cannot follow, would).
DecoderStep detached(const DecoderStep &step)
{
    DecoderStep copy = step;
    copy.text = QString(step.text.constData(), step.text.size());
    return copy;
}
} // namespace

DecoderLoop::DecoderLoop(KeyingState &state, const DecoderSettings &settings)
    : m_decoder(state, settings)
{
}

void DecoderLoop::run()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // Cleared before the pass reads the state: a key change from here on wakes the
            // sleep below at once.
            m_woken = false;
        }
        const qint64 now = m_clock ? m_clock() : KeyingState::now();
        const KeyingDecoder::Result result = m_decoder.advance(now);
        for (const DecoderStep &step : result.steps) {
            if (m_observe)
                m_observe(step, now);
            if (!handOver(step))
                return;
        }
        if (m_passDone)
            m_passDone(now);
        std::unique_lock lock(m_mutex);
        const auto woken = [this] { return m_stop || m_woken; };
        if (m_clock) {
            m_changed.wait(lock, woken);
        } else {
            const std::chrono::steady_clock::time_point deadline{
                std::chrono::nanoseconds(result.nextDeadline)};
            m_changed.wait_until(lock, deadline, woken);
        }
    }
}

bool DecoderLoop::handOver(const DecoderStep &step)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return false;
        m_pending = detached(step);
        m_taken = false;
        m_done = false;
    }
    if (m_notify)
        m_notify();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_done || (m_stop && !m_taken); });
    m_pending.reset();
    return !m_stop;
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

bool DecoderLoop::runPendingStep(const Execute &execute)
{
    DecoderStep step;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending || m_taken || m_done)
            return false;
        step = detached(*m_pending);
        m_taken = true;
    }
    // The worker waits meanwhile; the step may itself ask the loop to stop.
    execute(step);
    {
        std::lock_guard lock(m_mutex);
        m_taken = false;
        m_done = true;
    }
    m_changed.notify_all();
    return true;
}
