#include "sound/ElementTimeline.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double NsPerSecond = 1e9;
// How far the anchor may run ahead of the estimate (beyond where it was put) before a fresh
// one is taken: the sample clock drifts from the monotonic one by tens of ppm, so only a long
// unbroken run gets there, while the estimate itself jitters by a block of the sink (several
// milliseconds), which must not break a run.
constexpr qint64 MaxLeadDriftNs = 10000000; // 10 ms
} // namespace

ElementTimeline::Position ElementTimeline::at(qint64 ns) const
{
    return m_anchor + Position(std::llround(double(ns - m_anchorNs) * m_rate / NsPerSecond));
}

std::pair<ElementTimeline::Position, ElementTimeline::Position>
ElementTimeline::place(qint64 startNs, qint64 endNs, qint64 gapNs, int rate, Position readPosition,
                       qint64 nowNs, Position moved)
{
    if (rate <= 0)
        return {readPosition, readPosition};
    // An element the output moved moved the run after it.
    m_anchor += moved - m_moved;
    m_moved = moved;
    // Where the estimate puts the start, and where it must be at the earliest.
    const auto estimate = [&](qint64 ns) {
        return readPosition + Position(std::llround(double(ns - nowNs) * rate / NsPerSecond));
    };
    const Position earliest = estimate(nowNs + m_margin);
    const bool follows =
        rate == m_rate && startNs >= m_lastEndNs && startNs - m_lastEndNs <= gapNs &&
        at(startNs) >= estimate(nowNs) &&
        double(at(startNs) - estimate(startNs) - m_offset) * NsPerSecond / rate <= MaxLeadDriftNs;
    if (!follows) {
        m_rate = rate;
        m_anchorNs = startNs;
        m_anchor = std::max(estimate(startNs), earliest);
        m_offset = m_anchor - estimate(startNs);
    }
    m_lastEndNs = endNs;
    return {at(startNs), at(endNs)};
}
