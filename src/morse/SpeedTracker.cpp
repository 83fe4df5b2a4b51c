#include "morse/SpeedTracker.h"

#include "morse/ScaleFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qsizetype UnitWindow = 128;   // marks and element gaps
constexpr double UnitDecay = 0.98;      // weight of a length per newer length
constexpr double FastUnitDecay = 0.9;   // the same for the short memory
constexpr double Significant = 2.5;     // standard errors by which the short memory must differ
constexpr qsizetype SpacingWindow = 64; // gaps after characters
constexpr double SpacingDecay = 0.95;
constexpr double RatioRate = 0.02;   // how fast the ratios follow
constexpr double SpreadRate = 0.01;  // how fast the spread follows
constexpr double PauseFactor = 0.15; // what the lengths before a pause still weigh
constexpr double MinPauseMs = 3000;
constexpr double Drift = 0.02;         // how far the unit may move in a character anyway (log)
constexpr double Unsettled = 0.7;      // unit spread after Start, a pause or a jump of the unit
constexpr double UnsettledUntil = 0.1; // below, the unit counts as settled
// The share of element gaps the real-time character gap assumes: more than their true share,
// so the character ends a little late.
constexpr double LateElementGapShare = 0.8;

const double MinUnit = UnitMs(SpeedTracker::FastestWpm);
const double MaxUnit = UnitMs(SpeedTracker::SlowestWpm);

// Moves a ratio towards a new reading (a logarithm) at the ratio rate.
void follow(double &ratio, double reading, double low, double high)
{
    ratio =
        std::clamp(std::exp(std::log(ratio) + RatioRate * (reading - std::log(ratio))), low, high);
}

} // namespace

SpeedTracker::SpeedTracker(int startWpm)
{
    m_model.unit = std::clamp(UnitMs(std::max(startWpm, 1)), MinUnit, MaxUnit);
    m_levels = {0, std::log(m_model.dash), std::log(m_model.elementGap)};
    m_markDeviation = m_model.markSpread / std::sqrt(std::numbers::pi / 2);
    m_gapDeviation = m_model.gapSpread / std::sqrt(std::numbers::pi / 2);
    m_unsettled = Unsettled;
    updateUnitSpread();
}

int SpeedTracker::wpm() const
{
    return static_cast<int>(std::lround(WpmOfUnit(m_model.unit)));
}

SpeedTracker::Thresholds SpeedTracker::thresholds() const
{
    return thresholdsAt(m_model.unit);
}

SpeedTracker::Thresholds SpeedTracker::thresholds(const QList<double> &marks,
                                                  const QList<double> &gaps) const
{
    if (m_unsettled < UnsettledUntil || marks.isEmpty())
        return thresholds();
    QList<Sample> samples = m_unitSamples;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        if (i > 0 && i - 1 < gaps.size() && gaps[i - 1] > 0)
            samples.append({std::log(gaps[i - 1]), false, 1});
        if (marks[i] > 0)
            samples.append({std::log(marks[i]), true, 1});
    }
    return thresholdsAt(std::clamp(std::exp(fitUnit(samples)), MinUnit, MaxUnit));
}

SpeedTracker::Thresholds SpeedTracker::thresholdsAt(double u) const
{
    const SenderModel &m = m_model;
    Thresholds t;
    // A quarter of the unit, less while the unit is unsure: at the start a fast hand's dots
    // must not pass for bounces of the slow unit assumed.
    t.dot = std::max(u * std::exp(-2 * m.unitSpread) / 4, 10.0);
    t.dash = LengthBoundary(u, DotShare, m.dash * u, 1 - DotShare, m.markSpread);
    // Late rather than early: the whole-character decision can split a character that ran
    // into the next, but cannot join two halves of one.
    t.charGap = LengthBoundary(m.elementGap * u, LateElementGapShare, m.charGap * u,
                               1 - LateElementGapShare, m.gapSpread);
    t.wordGap =
        LengthBoundary(m.charGap * u, CharGapShare, m.wordGap * u, 1 - CharGapShare, m.gapSpread);
    return t;
}

void SpeedTracker::learnSpread(double residual, bool mark)
{
    // The mean absolute deviation, which a few lengths in the wrong class hardly move.
    double &spread = mark ? m_model.markSpread : m_model.gapSpread;
    double &deviation = mark ? m_markDeviation : m_gapDeviation;
    if (std::abs(residual) > 3 * spread)
        return;
    deviation += SpreadRate * (std::abs(residual) - deviation);
    spread = std::clamp(deviation * std::sqrt(std::numbers::pi / 2), 0.05, 0.35);
}

void SpeedTracker::learnCharacter(const QList<Length> &lengths)
{
    // The style first, against the unit as it stood: a fit that already holds a length would
    // explain it too well. Each kind keeps its own level relative to the unit, and the ratios
    // are differences of levels, so a unit lagging behind a hand that speeds up or slows
    // down moves every level alike and leaves the ratios alone.
    SenderModel &m = m_model;
    const double logUnit = std::log(m.unit);
    for (const Length &l : lengths) {
        if (l.ms <= 0 || l.kind == CharGap)
            continue;
        const double x = std::log(l.ms) - logUnit;
        const bool mark = l.kind != ElementGap;
        double &level = m_levels[l.kind];
        learnSpread(x - level, mark);
        if (std::abs(x - level) < 3 * (mark ? m.markSpread : m.gapSpread))
            level += RatioRate * (x - level);
    }
    m.dash = std::clamp(std::exp(m_levels[Dash] - m_levels[Dot]), 2.0, 5.0);
    m.elementGap = std::clamp(std::exp(m_levels[ElementGap] - m_levels[Dot]), 0.5, 2.0);
    for (const Length &l : lengths)
        if (l.ms > 0 && l.kind != CharGap)
            m_unitSamples.append({std::log(l.ms), l.kind != ElementGap, 1});
    if (m_unitSamples.size() > UnitWindow)
        m_unitSamples.remove(0, m_unitSamples.size() - UnitWindow);
    m_unsettled /= 2;
    fitUnit();
    // A character that turned out to be several: the gaps between them, in the new unit.
    bool spaced = false;
    for (const Length &l : lengths) {
        if (l.ms > 0 && l.kind == CharGap) {
            const double x = std::log(l.ms / m.unit);
            learnGapStyle(x);
            m_spacingSamples.append({x, false, 1});
            spaced = true;
        }
    }
    if (spaced)
        fitSpacing();
    updateUnitSpread();
}

void SpeedTracker::learnSpacing(double ms)
{
    if (ms <= 0)
        return;
    if (ms > std::max(MinPauseMs, 3 * thresholds().wordGap)) {
        // A pause: whoever keys next may key at another speed.
        forgetHistory();
        return;
    }
    const double x = std::log(ms / m_model.unit);
    learnGapStyle(x);
    m_spacingSamples.append({x, false, 1});
    fitSpacing();
}

void SpeedTracker::forgetHistory()
{
    for (Sample &s : m_unitSamples)
        s.weight *= PauseFactor;
    for (Sample &s : m_spacingSamples)
        s.weight *= PauseFactor;
    m_unsettled = Unsettled;
    updateUnitSpread();
}

void SpeedTracker::fitUnit()
{
    if (m_unitSamples.isEmpty())
        return;
    const double before = std::log(m_model.unit);
    const double theta = fitUnit(m_unitSamples);
    // A jump means another hand or another speed: the next characters may stray more.
    if (std::abs(theta - before) > 0.2)
        m_unsettled = std::max(m_unsettled, Unsettled / 2);
    m_model.unit = std::clamp(std::exp(theta), MinUnit, MaxUnit);
}

double SpeedTracker::fitUnit(const QList<Sample> &unitSamples) const
{
    const SenderModel &m = m_model;
    const QList<FitClass> classes = {
        {0, m.markSpread, 0},
        {std::log(m.dash), m.markSpread, 0},
        {std::log(m.elementGap), m.gapSpread, 0},
    };
    // Two memories: a long one that keeps the unit steady, and a short one that takes over
    // when the hand is clearly speeding up or slowing down, so the unit does not lag behind.
    auto fit = [&](double decay, double previous, double *strength) {
        QList<FitSample> samples;
        double weight = 1, sum = 0, squares = 0;
        for (qsizetype i = unitSamples.size() - 1; i >= 0; --i, weight *= decay) {
            const Sample &s = unitSamples[i];
            samples.append({s.logMs, weight * s.weight, s.mark ? 0 : 2, s.mark ? 2 : 1});
            sum += weight * s.weight;
            squares += weight * s.weight * weight * s.weight;
        }
        if (strength)
            *strength = squares > 0 ? sum * sum / squares : 0; // samples' worth
        return FitScale(samples, classes, previous, 0.7);
    };
    const double theta = fit(UnitDecay, std::log(m.unit), nullptr);
    double recent = 0;
    const double fast = fit(FastUnitDecay, theta, &recent);
    if (std::abs(fast - theta) > Significant * m.markSpread / std::sqrt(std::max(recent, 1.0)))
        return fast;
    return theta;
}

void SpeedTracker::fitSpacing()
{
    if (m_spacingSamples.size() > SpacingWindow)
        m_spacingSamples.remove(0, m_spacingSamples.size() - SpacingWindow);
    SenderModel &m = m_model;
    const double wordRatio = m.wordGap / m.charGap;
    const QList<FitClass> classes = {
        {0, m.gapSpread, -std::log(CharGapShare)},
        {std::log(wordRatio), m.gapSpread, -std::log(1 - CharGapShare)},
    };
    QList<FitSample> samples;
    double weight = 1;
    for (qsizetype i = m_spacingSamples.size() - 1; i >= 0; --i, weight *= SpacingDecay)
        samples.append({m_spacingSamples[i].logMs, weight * m_spacingSamples[i].weight, 0, 2});
    const double theta = FitScale(samples, classes, std::log(m.charGap), 1.0);
    const double low = std::max(1.8, 1.5 * m.elementGap);
    m.charGap = std::clamp(std::exp(theta), low, 40.0);
    m.wordGap = m.charGap * wordRatio;
}

void SpeedTracker::learnGapStyle(double x)
{
    // Against the spacing as it stood, like the style of the marks.
    SenderModel &m = m_model;
    double ratio = m.wordGap / m.charGap;
    const double toChar = x - std::log(m.charGap);
    const double toWord = toChar - std::log(ratio);
    if (std::abs(toChar) <= std::abs(toWord)) {
        learnSpread(toChar, false);
    } else if (std::abs(toWord) < 3 * m.gapSpread) {
        follow(ratio, toChar, 1.5, 4);
        m.wordGap = m.charGap * ratio;
    }
}

void SpeedTracker::updateUnitSpread()
{
    double total = 0;
    double weight = 1;
    for (qsizetype i = m_unitSamples.size() - 1; i >= 0; --i, weight *= UnitDecay)
        total += weight * m_unitSamples[i].weight;
    const double known = m_model.markSpread * m_model.markSpread / std::max(total, 1.0);
    m_model.unitSpread = std::sqrt(known + Drift * Drift + m_unsettled * m_unsettled);
}
