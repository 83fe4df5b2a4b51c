/*
 * Divides the marks and gaps of an exercise into five classes and measures each class.
 * DrawFistPicture() converts lengths to units and sorts them, which the helpers rely on;
 * boundary() finds where two classes part, between() cuts the list there and cluster() takes
 * median and spread. The element gap boundary must be found first, because the word gap boundary
 * is searched only among the gaps beyond it. FistFigures() rounds the result for the exercise
 * record.
 */
#include "practice/FistPicture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Two sides count as two classes when their medians lie at least this far apart, and when
// the split explains most of the lengths' spread (on the logarithmic scale): a few long dots
// are uneven dots, not dashes.
constexpr double MinClassRatio = 1.5;
// The share of the squared deviation of the logarithms that a split must remove: at 0.75 the two
// sides together may keep at most a quarter of it.
constexpr double MinSpreadExplained = 0.75;

struct Range
{
    double low, high, ideal;
};
// Where the sender's boundaries are looked for, in units.
constexpr Range MarkRange{1.3, 2.6, 2};
constexpr Range ElementGapRange{1.4, 2.8, 2};
constexpr Range WordGapRange{3.5, 12, 5};

// Median of the elements from `from` up to, but not including, `to`. The range must hold at least
// one element; an even count gives the mean of the middle two.
double median(const QList<double> &sorted, qsizetype from, qsizetype to)
{
    const qsizetype n = to - from;
    return n % 2 ? sorted[from + n / 2] : (sorted[from + n / 2 - 1] + sorted[from + n / 2]) / 2;
}

// Linear interpolation between the closest ranks.
double quantile(const QList<double> &sorted, double q)
{
    const double at = q * double(sorted.size() - 1);
    const auto below = qsizetype(std::floor(at));
    // Keeps the upper rank inside the list when `at` is already the last one, as with a single
    // value.
    const qsizetype above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (at - double(below)) * (sorted[above] - sorted[below]);
}

// The boundary between two classes of `sorted` (ascending, positive): see FistPicture.
double boundary(const QList<double> &sorted, const Range &range)
{
    const qsizetype n = sorted.size();
    // Running totals of the logarithms and their squares: entry i covers the first i lengths. Any
    // stretch can then be evaluated by subtraction, so trying every split takes a single pass.
    QList<double> sum(n + 1, 0.0), squares(n + 1, 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        const double l = std::log(sorted[i]);
        sum[i + 1] = sum[i] + l;
        squares[i + 1] = squares[i] + l * l;
    }
    auto withinSpread = [&](qsizetype from, qsizetype to) {
        const double s = sum[to] - sum[from];
        // The sum of squared deviations from the mean, written as the sum of squares minus the
        // squared sum over the count. The stretch must not be empty.
        return squares[to] - squares[from] - s * s / double(to - from);
    };
    qsizetype best = 0;
    double bestSpread = 0;
    for (qsizetype i = 1; i < n; ++i) {
        // A split at i puts sorted[i] first on the upper side. The space between it and its lower
        // neighbour must reach into the range, and equal lengths are not torn apart.
        if (sorted[i] <= range.low || sorted[i - 1] >= range.high || sorted[i - 1] == sorted[i])
            continue;
        const double spread = withinSpread(0, i) + withinSpread(i, n);
        if (best == 0 || spread < bestSpread) {
            best = i;
            bestSpread = spread;
        }
    }
    // The test for no candidate comes first: with an empty list or a single length `best` stays 0,
    // and median() must not be called on an empty side.
    if (best == 0 || median(sorted, best, n) < MinClassRatio * median(sorted, 0, best) ||
        bestSpread > (1 - MinSpreadExplained) * withinSpread(0, n))
        return range.ideal;
    // The geometric mean is the midpoint on the logarithmic scale. Marks of 1, 1.1, 2.9 and 3.1
    // units split after 1.1, giving sqrt(1.1 * 2.9), about 1.79.
    return std::clamp(std::sqrt(sorted[best - 1] * sorted[best]), range.low, range.high);
}

FistCluster cluster(QList<double> units)
{
    FistCluster c;
    c.units = std::move(units);
    if (c.units.isEmpty())
        return c;
    c.median = median(c.units, 0, c.units.size());
    // For 0.8, 1, 1 and 1.2 the quartiles are 0.95 and 1.05, so the spread is 0.1 / 2 / 1 = 0.05.
    c.spread = (quantile(c.units, 0.75) - quantile(c.units, 0.25)) / 2 / c.median;
    return c;
}

// The lengths of `sorted` from `low` (included) to `high` (excluded).
QList<double> between(const QList<double> &sorted, double low, double high)
{
    QList<double> part;
    std::copy_if(sorted.cbegin(), sorted.cend(), std::back_inserter(part),
                 [&](double u) { return u >= low && u < high; });
    return part;
}

} // namespace

double FistIdealUnits(FistClass c)
{
    switch (c) {
    case FistClass::Dot:
    case FistClass::ElementGap:
        return 1;
    case FistClass::Dash:
    case FistClass::CharacterGap:
        return 3;
    case FistClass::WordGap:
        return 7;
    }
    return 1;
}

bool FistPicture::isEmpty() const
{
    return std::all_of(clusters.cbegin(), clusters.cend(),
                       [](const FistCluster &c) { return c.units.isEmpty(); });
}

FistPicture DrawFistPicture(const QList<KeyedLength> &lengths)
{
    FistPicture picture;
    QList<double> marks, gaps;
    for (const KeyedLength &l : lengths) {
        // Written as negated comparisons so that NaN is dropped too; every comparison with NaN is
        // false.
        if (!(l.ms > 0) || !(l.unitMs > 0) || !std::isfinite(l.ms / l.unitMs))
            continue;
        const double units = l.ms / l.unitMs;
        if (l.mark)
            marks.append(units);
        else if (units > FistPauseUnits)
            ++picture.pauses;
        else
            gaps.append(units);
    }
    std::sort(marks.begin(), marks.end());
    std::sort(gaps.begin(), gaps.end());

    constexpr double Inf = std::numeric_limits<double>::infinity();
    picture.markBoundary = boundary(marks, MarkRange);
    // Word gaps would count as spread within the character gaps here.
    picture.elementGapBoundary = boundary(between(gaps, 0, WordGapRange.ideal), ElementGapRange);
    // Element gaps are left out here, so that this search weighs only character gaps against word
    // gaps.
    const QList<double> longer = between(gaps, picture.elementGapBoundary, Inf);
    picture.wordGapBoundary = std::max(boundary(longer, WordGapRange), picture.elementGapBoundary);

    // The ranges used below meet at the boundaries, low end included and high end excluded, so a
    // length on a boundary goes to the longer class and none is counted twice.
    auto set = [&](FistClass c, QList<double> units) {
        picture.clusters[size_t(c)] = cluster(std::move(units));
    };
    set(FistClass::Dot, between(marks, 0, picture.markBoundary));
    set(FistClass::Dash, between(marks, picture.markBoundary, Inf));
    set(FistClass::ElementGap, between(gaps, 0, picture.elementGapBoundary));
    set(FistClass::CharacterGap,
        between(gaps, picture.elementGapBoundary, picture.wordGapBoundary));
    set(FistClass::WordGap, between(gaps, picture.wordGapBoundary, Inf));
    return picture;
}

QJsonObject FistFigures(const FistPicture &picture)
{
    // Indexed by the value of FistClass, so the names must keep its order.
    static const char *const names[FistClassCount] = {"dots", "dashes", "elementGaps",
                                                      "characterGaps", "wordGaps"};
    // Two decimals say all a hand's lengths can tell.
    const auto rounded = [](double v) { return std::round(v * 100) / 100; };
    QJsonObject figures;
    for (int c = 0; c < FistClassCount; ++c) {
        const FistCluster &cluster = picture.clusters[size_t(c)];
        figures.insert(QLatin1String(names[c]),
                       QJsonObject{{QStringLiteral("count"), int(cluster.units.size())},
                                   {QStringLiteral("median"), rounded(cluster.median)},
                                   {QStringLiteral("spread"), rounded(cluster.spread)}});
    }
    figures.insert(QStringLiteral("pauses"), picture.pauses);
    return figures;
}
