#pragma once

#include <QtGlobal>
#include <cstdint>
#include <utility>

// Places a keyer's elements, timed on the monotonic clock (ns), on a player's time line
// (samples since the player opened), so each tone starts and stops exactly where the keyer
// says. Elements that follow one another without a pause are placed from one anchor, so their
// lengths and the spaces between them are exact to the sample whatever the jitter of the
// player's read-position estimate. A pause, another rate, an anchored start the output has
// already read, or an anchor that has drifted well ahead of the estimate takes a fresh anchor,
// at least `marginNs` after the estimated read position, so the command has time to reach the
// output. When the output had to move an element given too late (its `moved` count grew), the
// anchor moves with it, so the space after that element stays exact too.
// Plain value type: one thread uses it.
class ElementTimeline
{
public:
    using Position = std::int64_t;

    explicit ElementTimeline(qint64 marginNs) : m_margin(marginNs) {}

    // The start and end positions of the element sounding [startNs, endNs), given the read
    // position the player estimates at `nowNs`, its rate and how far it has moved late
    // elements in all; `gapNs` is the longest silence before the element that still counts as
    // following the previous one.
    std::pair<Position, Position> place(qint64 startNs, qint64 endNs, qint64 gapNs, int rate,
                                        Position readPosition, qint64 nowNs, Position moved = 0);

private:
    Position at(qint64 ns) const;

    qint64 m_margin;
    int m_rate = 0;
    qint64 m_anchorNs = 0;
    Position m_anchor = 0;
    Position m_offset = 0; // how far the anchor was put after the estimate
    Position m_moved = 0;  // the output's moved count when last seen
    qint64 m_lastEndNs = 0;
};
