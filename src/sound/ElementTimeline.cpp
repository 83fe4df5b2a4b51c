#include "sound/ElementTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double NsPerSecond = 1e9;
constexpr qint64 MaxDriftNs = 3000000; // 3 ms
} // namespace

ElementTimeline::Position ElementTimeline::at(qint64 ns) const
{
    return m_anchor + Position(std::llround(double(ns - m_anchorNs) * m_rate / NsPerSecond));
}

std::pair<ElementTimeline::Position, ElementTimeline::Position>
ElementTimeline::place(qint64 startNs, qint64 endNs, qint64 gapNs, int rate, Position readPosition,
                       qint64 nowNs)
{
    if (rate <= 0)
        return {readPosition, readPosition};
    // Where the estimate puts the start, and where it must be at the earliest.
    const auto estimate = [&](qint64 ns) {
        return readPosition + Position(std::llround(double(ns - nowNs) * rate / NsPerSecond));
    };
    const Position earliest = estimate(nowNs + m_margin);
    const bool follows =
        rate == m_rate && startNs >= m_lastEndNs && startNs - m_lastEndNs <= gapNs &&
        std::llabs(at(startNs) - estimate(startNs) - m_offset) * NsPerSecond / rate <= MaxDriftNs &&
        at(startNs) >= estimate(nowNs);
    if (!follows) {
        m_rate = rate;
        m_anchorNs = startNs;
        m_anchor = std::max(estimate(startNs), earliest);
        m_offset = m_anchor - estimate(startNs);
    }
    m_lastEndNs = endNs;
    return {at(startNs), at(endNs)};
}
