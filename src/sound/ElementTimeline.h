#pragma once

#include <QtGlobal>
#include <cstdint>
#include <utility>

// Places a keyer's elements, timed on the monotonic clock (ns), on a player's time line
// (samples since the player opened), so each tone starts and stops exactly where the keyer
// says. Elements that follow one another without a pause are placed from one anchor, so their
// lengths and the spaces between them are exact to the sample whatever the jitter of the
// player's read-position estimate; a pause, a clock that has drifted from the estimate by more
// than a few milliseconds, or another rate takes a fresh anchor. A fresh anchor puts the
// element at least `marginNs` after the estimated read position, so its start is not cut short
// by the time a command takes to reach the output. Plain value type: one thread uses it.
class ElementTimeline
{
public:
    using Position = std::int64_t;

    explicit ElementTimeline(qint64 marginNs) : m_margin(marginNs) {}

    // The start and end positions of the element sounding [startNs, endNs), given the read
    // position the player estimates at `nowNs` and its rate; `gapNs` is the longest silence
    // before the element that still counts as following the previous one.
    std::pair<Position, Position> place(qint64 startNs, qint64 endNs, qint64 gapNs, int rate,
                                        Position readPosition, qint64 nowNs);

private:
    Position at(qint64 ns) const;

    qint64 m_margin;
    int m_rate = 0;
    qint64 m_anchorNs = 0;
    Position m_anchor = 0;
    Position m_offset = 0; // how far the anchor was put after the estimate
    qint64 m_lastEndNs = 0;
};
