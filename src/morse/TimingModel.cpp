#include "morse/TimingModel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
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
    const double z = std::abs(length / mean - 1) / spread;
    const double rho =
        z <= TailSpreads ? z * z / 2 : TailSpreads * z - TailSpreads * TailSpreads / 2;
    return rho + std::log(spread * mean);
}

double LengthBoundary(double mean1, double share1, double mean2, double share2, double spread)
{
    // Equal weighted densities of N(mean1, sd1) and N(mean2, sd2): a quadratic a x² + b x + c = 0
    // with its root between the two means.
    const double v1 = (spread * mean1) * (spread * mean1);
    const double v2 = (spread * mean2) * (spread * mean2);
    const double a = 1 / (2 * v1) - 1 / (2 * v2);
    const double b = mean2 / v2 - mean1 / v1;
    const double c = mean1 * mean1 / (2 * v1) - mean2 * mean2 / (2 * v2) +
                     std::log(std::sqrt(v1) / share1) - std::log(std::sqrt(v2) / share2);
    auto inside = [&](double x) { return x > mean1 && x < mean2; };
    if (std::abs(a) < 1e-15) {
        const double x = -c / b;
        if (inside(x))
            return x;
    } else {
        const double d = b * b - 4 * a * c;
        if (d >= 0) {
            for (const double x : {(-b + std::sqrt(d)) / (2 * a), (-b - std::sqrt(d)) / (2 * a)})
                if (inside(x))
                    return x;
        }
    }
    return std::sqrt(mean1 * mean2);
}

double LogLengthCost(double length, double mean, double spread)
{
    const double z = std::abs(std::log(length / mean)) / spread;
    const double rho =
        z <= TailSpreads ? z * z / 2 : TailSpreads * z - TailSpreads * TailSpreads / 2;
    return rho + std::log(spread * length * SqrtTwoPi);
}

double LogLengthBoundary(double mean1, double share1, double mean2, double share2, double spread)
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
