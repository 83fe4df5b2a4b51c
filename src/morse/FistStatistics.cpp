/*
 * Keeps a count, a sum and a sum of squares for each kind of length, so adding is cheap and no
 * single length is stored. figures() derives means and spreads from these sums on request, and the
 * two text functions only format a result handed to them.
 */
#include "morse/FistStatistics.h"

#include <cmath>

void FistStatistics::add(SpeedTracker::Kind kind, double units)
{
    Sum &s = m_sums[kind];
    s.n += 1;
    s.sum += units;
    s.squares += units * units;
}

FistStatistics::Figures FistStatistics::figures() const
{
    Figures f;
    const Sum &dots = m_sums[SpeedTracker::Dot];
    const Sum &dashes = m_sums[SpeedTracker::Dash];
    f.count = static_cast<int>(dots.n + dashes.n);
    // With no dot there is no mean to divide by: the count is still given and the other figures
    // stay 0.
    if (dots.n == 0)
        return f;
    const double dot = dots.sum / dots.n;
    f.meanDot = dot;
    auto spread = [dot](const Sum &s) {
        if (s.n < 2)
            return 0.0;
        const double mean = s.sum / s.n;
        // Sample variance from the running sums: lengths 1 and 3 give n 2, sum 4, squares 10, so
        // (10 - 2 * 2 * 2) / 1 = 2. Rounding can bring nearly equal lengths slightly below zero,
        // and the square root would then be NaN, hence the floor at 0.
        const double variance = std::max(0.0, (s.squares - s.n * mean * mean) / (s.n - 1));
        return 100 * std::sqrt(variance) / dot;
    };
    f.dashDotRatio = dashes.n > 0 ? dashes.sum / dashes.n / dot : 0;
    f.dotSpread = spread(dots);
    f.dashSpread = spread(dashes);
    f.elementGapSpread = spread(m_sums[SpeedTracker::ElementGap]);
    f.charGapSpread = spread(m_sums[SpeedTracker::CharGap]);
    return f;
}

QString FistStatistics::describe(const Figures &f, int wpm)
{
    return QStringLiteral("speed: %1 WPM\n"
                          "marks: %2\n"
                          "dash/dot ratio: %3\n"
                          "spread of dots: %4% of the unit\n"
                          "spread of dashes: %5% of the unit\n"
                          "spread of element gaps: %6% of the unit\n"
                          "spread of character gaps: %7% of the unit\n")
        .arg(wpm)
        .arg(f.count)
        .arg(f.dashDotRatio, 0, 'f', 2)
        .arg(f.dotSpread, 0, 'f', 1)
        .arg(f.dashSpread, 0, 'f', 1)
        .arg(f.elementGapSpread, 0, 'f', 1)
        .arg(f.charGapSpread, 0, 'f', 1);
}

QString FistStatistics::symbols(const Figures &f)
{
    // "-/." the dash/dot ratio; then ± the spread of a dot, a dash, the gap in ".␣." and the
    // gap in ".␣␣␣." (between characters).
    if (f.count == 0)
        return {};
    return QStringLiteral("-/. %1   . ±%2%   - ±%3%   .\u2423. ±%4%   .\u2423\u2423\u2423. ±%5%")
        .arg(f.dashDotRatio, 0, 'f', 2)
        .arg(f.dotSpread, 0, 'f', 0)
        .arg(f.dashSpread, 0, 'f', 0)
        .arg(f.elementGapSpread, 0, 'f', 0)
        .arg(f.charGapSpread, 0, 'f', 0);
}
