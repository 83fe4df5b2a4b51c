#include "listen/MarkSpaceClassifier.h"

#include "listen/OtsuSplit.h"
#include "morse/MorseDictionary.h"
#include "morse/TimingModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr size_t MarkWindow = 24;
constexpr size_t GapWindow = 32;
// Marks seen before the first decision.
constexpr size_t MarksBeforeDeciding = 12;
// Two clusters count as two classes when their typical lengths differ at least this much.
constexpr double MarkClassRatio = 1.8;
constexpr double GapClassRatio = 1.6;
// ... or differ at least this much and stand this many of their spreads apart (the halves of
// one class cut in two stand about 2.7 apart), each with at least two gaps.
constexpr double CloseGapClassRatio = 1.25;
constexpr double GapClassSeparation = 4;
// How much the lengths of a class spread, for the boundaries between classes.
constexpr double Spread = 0.15;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    const auto middle = v.begin() + qsizetype(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

struct Split
{
    std::vector<double> low, high; // the durations of the two classes
    double ratio = 1;              // of their geometric means
    double spread = 0;             // the standard deviation of the logarithms within them
};

// Splits durations in two where the logarithms of the classes are most distinct (the split
// with the largest between-class variance, as Otsu's threshold does for grey levels).
Split splitInTwo(std::vector<double> values)
{
    Split best;
    if (values.size() < 2)
        return best;
    std::sort(values.begin(), values.end());
    std::vector<double> logs(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        logs[i] = std::log(values[i]);
    const OtsuSplit split = SplitByOtsu(logs);
    best.ratio = std::exp(split.highMean - split.lowMean);
    best.low.assign(values.begin(), values.begin() + qsizetype(split.at));
    best.high.assign(values.begin() + qsizetype(split.at), values.end());
    double within = 0;
    for (size_t i = 0; i < logs.size(); ++i)
        within += std::pow(logs[i] - (i < split.at ? split.lowMean : split.highMean), 2);
    best.spread = std::sqrt(within / double(logs.size()));
    return best;
}

} // namespace

double TimingEstimate::markBoundary() const
{
    return LogLengthBoundary(dot, DotShare, dash, 1 - DotShare, Spread);
}

double TimingEstimate::charGapBoundary() const
{
    return LogLengthBoundary(elementGap, ElementGapShare, charGap, 1 - ElementGapShare, Spread);
}

double TimingEstimate::wordGapBoundary() const
{
    return LogLengthBoundary(charGap, CharGapShare, wordGap, WordGapShare, Spread);
}

std::optional<TimingEstimate> EstimateTiming(const std::deque<double> &marks,
                                             const std::deque<double> &gaps, double previousUnit)
{
    if (marks.empty() || (previousUnit <= 0 && marks.size() < 2))
        return std::nullopt;
    TimingEstimate e;
    const std::vector<double> markList(marks.begin(), marks.end());
    const Split marksSplit = splitInTwo(markList);
    double markUnit;
    if (marksSplit.ratio >= MarkClassRatio) {
        e.dot = median(marksSplit.low);
        e.dash = median(marksSplit.high);
        markUnit = (e.dash - e.dot) / 2;
    } else {
        // One class in view: dots or dashes?
        const double typical = median(markList);
        double reference = previousUnit;
        if (reference <= 0 && !gaps.empty()) {
            const double shortest = *std::min_element(gaps.begin(), gaps.end());
            std::vector<double> shortGaps;
            for (double g : gaps)
                if (g <= 1.5 * shortest)
                    shortGaps.push_back(g);
            reference = median(shortGaps);
        }
        const bool dots = reference <= 0 || typical < 2 * reference;
        e.dot = dots ? typical : typical / 3;
        e.dash = dots ? typical * 3 : typical;
        markUnit = e.dot;
    }
    if (!(markUnit > 0))
        markUnit = e.dot;

    std::vector<double> elementGaps, longGaps;
    for (double g : gaps)
        (g < 2 * markUnit ? elementGaps : longGaps).push_back(g);
    if (!elementGaps.empty()) {
        e.elementGap = median(elementGaps);
        e.unit = (e.dot + e.elementGap) / 2;
    } else {
        e.unit = markUnit;
        e.elementGap = 2 * e.unit - e.dot;
    }
    // What the measurement adds to marks (and takes from gaps).
    const double bias = e.dot - e.unit;

    if (!longGaps.empty()) {
        // Long pauses would pull the word gaps towards them: count them as a few char gaps long.
        const double cap = 4 * median(longGaps);
        for (double &g : longGaps)
            g = std::min(g, cap);
    }
    const Split gapSplit = splitInTwo(longGaps);
    const bool apart = gapSplit.ratio >= CloseGapClassRatio && gapSplit.low.size() >= 2 &&
                       gapSplit.high.size() >= 2 &&
                       std::log(gapSplit.ratio) >= GapClassSeparation * gapSplit.spread;
    if (gapSplit.ratio >= GapClassRatio || apart) {
        e.charGap = median(gapSplit.low);
        e.wordGap = median(gapSplit.high);
        e.gapClasses = 2;
        if (gapSplit.low.size() >= 2 && gapSplit.high.size() >= 2)
            e.gapSpread = gapSplit.spread;
    } else if (!longGaps.empty() && median(longGaps) < 5 * e.unit) {
        e.charGap = median(longGaps);
        e.wordGap = std::max(7 * e.unit - bias, e.charGap * 7 / 3);
        e.gapClasses = 1;
    } else if (!longGaps.empty()) {
        e.wordGap = median(longGaps);
        e.charGap = std::min(3 * e.unit - bias, e.wordGap * 3 / 7);
        e.gapClasses = 1;
    } else {
        e.charGap = 3 * e.unit - bias;
        e.wordGap = 7 * e.unit - bias;
    }
    return e;
}

MarkSpaceClassifier::MarkSpaceClassifier(const TMorseCodesArray &dictionary,
                                         QByteArray unknownSymbol)
    : m_dictionary(dictionary), m_unknown(std::move(unknownSymbol))
{
}

void MarkSpaceClassifier::remember(const Duration &d)
{
    std::deque<double> &window = d.mark ? m_marks : m_gaps;
    window.push_back(d.length);
    if (window.size() > (d.mark ? MarkWindow : GapWindow))
        window.pop_front();
}

void MarkSpaceClassifier::mark(double length)
{
    if (!(length > 0))
        return;
    const Duration d{true, length};
    remember(d);
    if (!m_estimate) {
        m_waiting.append(d);
        if (m_marks.size() < MarksBeforeDeciding)
            return;
        m_estimate = EstimateTiming(m_marks, m_gaps, 0);
        for (const Duration &w : std::exchange(m_waiting, {}))
            decide(w);
        return;
    }
    m_estimate = EstimateTiming(m_marks, m_gaps, m_estimate->unit);
    decide(d);
}

void MarkSpaceClassifier::space(double length)
{
    // A space before the first mark separates nothing.
    if (!(length > 0) || (m_marks.empty()))
        return;
    const Duration d{false, length};
    remember(d);
    if (!m_estimate) {
        m_waiting.append(d);
        return;
    }
    m_estimate = EstimateTiming(m_marks, m_gaps, m_estimate->unit);
    decide(d);
}

void MarkSpaceClassifier::finish()
{
    if (!m_estimate && !m_waiting.isEmpty()) {
        m_estimate = EstimateTiming(m_marks, m_gaps, 0);
        for (const Duration &w : std::exchange(m_waiting, {}))
            decide(w);
    }
    if (!m_code.isEmpty())
        endCharacter(false);
    m_spacePending = false;
}

void MarkSpaceClassifier::decide(const Duration &d)
{
    if (!m_estimate)
        return;
    if (d.mark) {
        m_code += d.length < m_estimate->markBoundary() ? '.' : '-';
        return;
    }
    if (m_code.isEmpty() || d.length < m_estimate->charGapBoundary())
        return;
    endCharacter(d.length >= m_estimate->wordGapBoundary());
}

void MarkSpaceClassifier::endCharacter(bool endsWord)
{
    if (m_spacePending && m_characters > 0)
        m_text += ' ';
    m_text += m_dictionary.FindSymbolByCode(m_code).value_or(m_unknown);
    ++m_characters;
    m_code.clear();
    m_spacePending = endsWord;
}

QByteArray MarkSpaceClassifier::takeText()
{
    return std::exchange(m_text, {});
}
