#include "morse/app/TKeyerThread.h"

#include "morse/KeyingState.h"
#include "platform/AudioOutput.h"
#include "platform/app/ThreadPriority.h"

#include <algorithm>

namespace {
constexpr qint64 Ms = 1000000;
// How long after the estimated read position a tone that starts now is placed: the time a
// command may take to reach the output and the sound server to take it. 5 ms lost the start of
// a run's first element now and then beside two busy processes (the server had played past
// the estimate); 10 ms lost none in six 30-second squeezes.
constexpr qint64 ToneMarginNs = 10 * Ms;
} // namespace

qint64 TKeyerThread::LeadNs(qint64 unitNs)
{
    return std::clamp<qint64>(unitNs / 3, 5 * Ms, 15 * Ms);
}

TKeyerThread::TKeyerThread(AudioOutput &output, IambicKeyer::Mode mode, qint64 unitNs,
                           QObject *parent)
    : QThread(parent), m_output(output), m_unit(unitNs), m_loop(mode, unitNs, LeadNs(unitNs)),
      m_timeline(ToneMarginNs)
{
    setObjectName(QStringLiteral("TKeyerThread"));
    m_loop.onScheduled([this](const IambicKeyer::Sent &sent) {
        schedule(sent);
        if (m_report)
            m_report(sent);
    });
    m_loop.onStarted([this](const IambicKeyer::Sent &) {
        if (m_direct)
            if (const ToneImage t = tone())
                m_output.play(t, true);
    });
    m_loop.onEnded([this](const IambicKeyer::Sent &) {
        if (m_direct)
            m_output.stopAll();
    });
}

TKeyerThread::~TKeyerThread()
{
    Stop();
}

void TKeyerThread::setTone(const ToneImage &tone)
{
    std::lock_guard lock(m_toneMutex);
    m_tone = tone;
}

ToneImage TKeyerThread::tone()
{
    std::lock_guard lock(m_toneMutex);
    return m_tone;
}

void TKeyerThread::schedule(const IambicKeyer::Sent &sent)
{
    const AudioOutput::Timeline line = m_output.timeline();
    m_direct = line.rate <= 0;
    const ToneImage t = tone();
    if (m_direct || !t)
        return;
    // The element space is one unit; half a unit more still follows on.
    const auto [start, end] = m_timeline.place(sent.start, sent.end, m_unit + m_unit / 2, line.rate,
                                               line.readPosition, KeyingState::now(), line.moved);
    m_output.playElement(t, start, end);
}

void TKeyerThread::run()
{
    // Each element is decided a few milliseconds ahead of its start: a keyer thread that wakes
    // later than that stretches the space before it.
    RaiseCurrentThreadPriority();
    m_loop.run();
}

void TKeyerThread::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_loop.requestStop();
    wait();
    // An element placed ahead of time must not sound after Stop.
    m_output.stopAll();
}
