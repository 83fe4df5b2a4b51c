#include "morse/TimingModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Of those 50 units, the spacing Farnsworth stretches: four character gaps and the word gap.
constexpr double ParisCharGaps = 4;
constexpr double ParisSpacingUnits =
    ParisCharGaps * StandardRhythm.charGap + StandardRhythm.wordGap; // 19
constexpr double ParisUnits = 50;

const double SqrtTwoPi = std::sqrt(2 * std::numbers::pi);

} // namespace

qint64 UnitNs(int wpm)
{
    return qint64(UnitMsAtOneWpm) * 1000000 / std::max(1, wpm);
}

MorseRhythm FarnsworthRhythm(double wpm, double overallWpm)
{
    MorseRhythm r;
    if (!(overallWpm < wpm))
        return r;
    // The word at the overall speed, less its 31 units of characters at their own speed: the
    // spacing, in units of the characters' speed.
    const double spacing = ParisUnits * wpm / overallWpm - (ParisUnits - ParisSpacingUnits);
    r.charGap = StandardRhythm.charGap * spacing / ParisSpacingUnits;
    r.wordGap = StandardRhythm.wordGap * spacing / ParisSpacingUnits;
    return r;
}

double LengthCost(double length, double mean, double spread)
{
    const double z = std::abs(std::log(length / mean)) / spread;
    const double rho =
        z <= TailSpreads ? z * z / 2 : TailSpreads * z - TailSpreads * TailSpreads / 2;
    return rho + std::log(spread * length * SqrtTwoPi);
}

double LengthBoundary(double mean1, double share1, double mean2, double share2, double spread)
{
    // Equal weighted densities of two classes of the same spread: a linear equation in the
    // logarithm, whose root is the geometric mean moved towards the rarer class (within the
    // quadratic part of both costs, which is where a boundary between Morse classes lies).
    const double apart = std::log(mean2 / mean1);
    if (!(apart > 0))
        return std::sqrt(mean1 * mean2);
    const double shift = spread * spread * std::log(share1 / share2) / apart;
    return std::sqrt(mean1 * mean2) * std::exp(std::clamp(shift, -apart / 2, apart / 2));
}

MorseTimings StandardTimings(int wpm, int overallWpm)
{
    const double unit = UnitMs(wpm);
    const MorseRhythm r = FarnsworthRhythm(wpm, overallWpm);
    MorseTimings t;
    t.DotTime = qRound64(unit);
    t.DashTime = qRound64(r.dash * unit);
    t.RejectTime = qRound64(r.elementGap * unit);
    t.CharGapTime = qRound64((r.charGap - r.elementGap) * unit);
    t.WordGapTime = qRound64((r.wordGap - r.charGap) * unit);
    return t;
}
