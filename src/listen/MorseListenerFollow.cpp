// How the decoder follows the sender: the timing planned at the start and after pauses and
// followed from the decoded marks, the tone's level and phase, and its pitch.
#include "listen/FrequencyOffset.h"
#include "listen/ListenTuning.h"
#include "listen/MorseListener.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The timing follows the last decoded marks, leaving out those of the last units, which may
// still change.
constexpr size_t TimingMarks = 24;
constexpr size_t GapMarks = SequenceDecoder::KeptMarks;
static_assert(TimingMarks <= SequenceDecoder::KeptMarks);
constexpr double SettledUnits = 8; // ListenTuning::SequenceHistorySeconds keeps them
constexpr double TimingGain = 0.4;
// ... every few units; the level's scale and the phase's coherence every few more.
constexpr int TimingUnits = 2;
constexpr int LevelUnits = 8;
// Silence after which the timing is planned afresh, in units (and at least two word gaps).
constexpr double PauseUnits = 12;
// Marks a plan needs.
constexpr size_t PlanMarks = 8;
// How often the pitch is placed again, from as many of the last marks as the decoder keeps,
// and from at least MinPitchMarks.
constexpr size_t PitchMarks = SequenceDecoder::KeptMarks;
constexpr size_t MinPitchMarks = 16;
constexpr double TuningSeconds = 5;
// The cleanest tone the decoder believes: 30 dB above the noise in 50 ms (a dot at 24 WPM).
// Below that floor (or with no noise at all, in a rendered file) every decision would rest on
// rounding errors.
constexpr double MaxSnr = 1000;
constexpr double MaxSnrSeconds = 0.05;

// Runs a decoder over a stretch of baseband with a fixed unit and levels.
void decodeStretch(SequenceDecoder &decoder, const BasebandHistory &history, double rate,
                   double unit, const LevelTracker &levels)
{
    SequenceStep step;
    step.amplitude = levels.amplitude();
    step.noise = std::max(levels.noise(),
                          levels.amplitude() * levels.amplitude() * MaxSnrSeconds * rate / MaxSnr);
    for (double t = double(history.begin()); t <= double(history.end());
         t += unit / SequenceDecoder::StepsPerUnit) {
        step.prefix = history.prefix(t);
        step.position = t;
        decoder.step(step);
    }
}

} // namespace

void MorseListener::planTiming(const BasebandHistory &stretch)
{
    // The unit under which the stretch decodes most likely, then the timing that the marks
    // decoded with it show. The levels are seen through the shortest windows: longer ones
    // would blur the tone's level with its gaps, and favour long units.
    LevelTracker levels(m_basebandRate, stretch.begin());
    levels.process(stretch, 2 * m_shortestUnit);
    // A coarse search, then a finer one around the best.
    double bestUnit = 0, bestScore = -std::numeric_limits<double>::infinity();
    auto consider = [&](double unit) {
        SequenceDecoder trial(m_tree, SequenceDecoder::Carriers::Ignore);
        decodeStretch(trial, stretch, m_basebandRate, unit, levels);
        if (trial.bestScore() > bestScore) {
            bestScore = trial.bestScore();
            bestUnit = unit;
        }
    };
    for (double unit = m_shortestUnit; unit <= m_longestUnit; unit *= 1.2)
        consider(unit);
    const double coarse = bestUnit;
    for (double unit = coarse / 1.15; unit <= coarse * 1.15; unit *= 1.05)
        consider(unit);
    // With a clean tone many units let every mark fit and score alike; the characters decoded
    // with the best of them measure the unit exactly. Without marks enough to tell, the unit
    // stays as it was.
    const double before = m_unit > 0 ? m_unit : ListenTuning::StartUnitSeconds * m_basebandRate;
    if (!(bestUnit > 0)) {
        m_unit = before;
        return;
    }
    m_unit = bestUnit;
    for (int pass = 0; pass < 2; ++pass) {
        SequenceDecoder trial(m_tree, SequenceDecoder::Carriers::Ignore);
        decodeStretch(trial, stretch, m_basebandRate, m_unit, levels);
        if (trial.recentMarks(double(stretch.end()), PlanMarks).size() < PlanMarks) {
            m_unit = before;
            return;
        }
        followTiming(trial, double(stretch.end()), 1);
    }
}

void MorseListener::startDecoding()
{
    if (m_decisions == Decisions::Elements) {
        // The unit the marks cut with the planned filter show; then cut again with it.
        m_unit = PlanFilterLength(m_history, m_history.begin(), m_history.end(), m_shortestUnit,
                                  m_longestUnit);
        if (m_unit <= 0)
            m_unit = ListenTuning::StartUnitSeconds * m_basebandRate;
        for (int pass = 0; pass < 2; ++pass) {
            MarkSpaceClassifier classifier(m_dictionary, m_unknown);
            // The unit is not known yet: only a mark too long for the slowest sender's
            // elements is surely a carrier.
            for (const KeyingRun &run :
                 SliceStretch(m_history, m_basebandRate, int(std::lround(m_unit))))
                run.mark && !isCarrier(run, m_longestUnit) ? classifier.mark(run.length())
                                                           : classifier.space(run.length());
            classifier.finish();
            if (const std::optional<TimingEstimate> e = classifier.estimate())
                m_unit = std::clamp(e->unit, double(m_shortestUnit), double(m_longestUnit));
        }
        m_slicer = MarkSlicer(m_history.begin());
        m_slicer.setFilterLength(int(std::lround(m_unit)));
    } else {
        planTiming(m_history);
    }
    m_levels = LevelTracker(m_basebandRate, m_history.begin());
    m_gridPosition = double(m_history.begin());
    m_timingFound = true;
}

void MorseListener::followTiming(const SequenceDecoder &decoder, double before, double gain)
{
    std::vector<DecodedMark> marks = decoder.recentMarks(before, TimingMarks);
    // Marks from before a new plan may belong to another speed.
    std::erase_if(marks, [this](const DecodedMark &m) { return m.start < m_timingSince; });
    std::deque<double> lengths, gaps;
    // The unit from whole characters: from the start of a character's first mark to the end
    // of its last, over the units its code takes. Lengths of single elements fall on the grid
    // of the unit they were decoded with and cannot show it is a little off; a character's
    // span measures it to a fraction of a step.
    std::vector<double> units;
    size_t first = 0;
    double nominal = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        lengths.push_back(marks[i].end - marks[i].start);
        if (i > 0)
            gaps.push_back(marks[i].start - marks[i - 1].end);
        nominal += (marks[i].dash ? 3 : 1) + (i > first ? 1 : 0);
        if (marks[i].endsCharacter) {
            if (first > 0) // a character whose first mark is in view
                units.push_back((marks[i].end - marks[first].start) / nominal);
            first = i + 1;
            nominal = 0;
        }
    }
    const std::optional<TimingEstimate> e = EstimateTiming(lengths, gaps, m_unit);
    if (!e || !(e->unit > 0))
        return;
    double unit = e->unit;
    if (units.size() >= 3) {
        std::nth_element(units.begin(), units.begin() + qsizetype(units.size() / 2), units.end());
        unit = units[units.size() / 2];
    }
    // Gently: every decoded length leans on the unit it was decoded with.
    m_unit += gain * (std::clamp(unit, double(m_shortestUnit), double(m_longestUnit)) - m_unit);
    followGaps(decoder, before, gain);
}

void MorseListener::followGaps(const SequenceDecoder &decoder, double before, double gain)
{
    // The gaps between characters and words, from a longer stretch (a word gap comes once in
    // several characters). Where only one kind is in view, the one of the two known kinds it
    // lies nearer to follows it.
    std::vector<DecodedMark> marks = decoder.recentMarks(before, GapMarks);
    std::erase_if(marks, [this](const DecodedMark &m) { return m.start < m_timingSince; });
    std::deque<double> lengths, gaps;
    for (size_t i = 0; i < marks.size(); ++i) {
        lengths.push_back(marks[i].end - marks[i].start);
        if (i > 0)
            gaps.push_back(marks[i].start - marks[i - 1].end);
    }
    const std::optional<TimingEstimate> e = EstimateTiming(lengths, gaps, m_unit);
    if (!e || e->gapClasses == 0 ||
        std::count_if(gaps.begin(), gaps.end(), [&](double g) { return g > 2 * e->unit; }) < 6)
        return;
    const double bias = e->dot - e->unit;
    const double charGap = (e->charGap + bias) / e->unit, wordGap = (e->wordGap + bias) / e->unit;
    if (e->gapClasses == 2) {
        m_charGap += gain * (charGap - m_charGap);
        m_wordGap += gain * (wordGap - m_wordGap);
    } else {
        // The kind seen, as the estimate read it alone.
        const double seen = e->charGap < 5 * e->unit ? charGap : wordGap;
        double &nearer = std::abs(std::log(seen / m_charGap)) < std::abs(std::log(seen / m_wordGap))
                             ? m_charGap
                             : m_wordGap;
        nearer += gain * (seen - nearer);
    }
    m_wordGap = std::max(m_wordGap, 1.5 * m_charGap);
}

void MorseListener::followLevels(double before)
{
    // The level tracker sees the tone through windows that partly cover gaps, and reads it a
    // little low; the decoded marks show by how much (the tone's power in each, less the
    // noise's, over the tracker's level then). They also show whether the tone keeps its
    // phase from one element to the next (as a keyed oscillator does) or starts anew: each
    // mark's likelihood under both, weighed by the current belief, gives the belief's next
    // value (one step of expectation maximisation).
    std::vector<double> ratios;
    double belief = 0;
    int counted = 0;
    const double reach = SequenceDecoder::ReferenceUnits * m_unit;
    for (const DecodedMark &m : m_sequence.recentMarks(before, TimingMarks)) {
        const double n = m.end - m.start;
        const Model level = levelAt(m.start);
        if (m.start - reach < double(m_history.begin()) || level.amplitude <= 0 || n <= 0)
            continue;
        const std::complex<double> s = m_history.sum(m.start, m.end);
        ratios.push_back((std::norm(s) - level.noise * n) /
                         (n * n * level.amplitude * level.amplitude));
        const std::complex<double> r = m_history.sum(m.start - reach, m.end + reach) - s;
        const double a = level.amplitude * m_levelScale;
        const double kept = SequenceDecoder::MarkScore(s, n, r, n + 2 * reach, a, level.noise, 1);
        const double lost = SequenceDecoder::MarkScore(s, n, r, n + 2 * reach, a, level.noise, 0);
        belief += 1 / (1 + (1 - m_coherence) / m_coherence *
                               std::exp(std::clamp(lost - kept, -50.0, 50.0)));
        ++counted;
    }
    if (counted < 8)
        return;
    m_coherence = std::clamp(belief / counted, 0.02, 0.98);
    std::nth_element(ratios.begin(), ratios.begin() + qsizetype(ratios.size() / 2), ratios.end());
    m_levelScale = std::sqrt(std::clamp(ratios[ratios.size() / 2], 0.5, 2.0));
}

void MorseListener::everyUnit()
{
    const qint64 units = m_steps / SequenceDecoder::StepsPerUnit;
    const double settled = m_gridPosition - SettledUnits * m_unit;
    if (units % TimingUnits == 0)
        followTiming(m_sequence, settled, TimingGain);
    if (units % LevelUnits == 0)
        followLevels(settled);
    if (m_gridPosition - m_lastTuning >= TuningSeconds * m_basebandRate)
        followPitch();
    // A pause: a silence of some word gaps.
    const double lastMark = m_sequence.lastMarkEnd();
    if (lastMark > m_pauseAfter &&
        m_gridPosition - lastMark > std::max(PauseUnits, 2 * m_wordGap) * m_unit) {
        m_pauseAfter = lastMark;
        m_replanAt = m_gridPosition;
    }
    m_wpmSum += wpmOf(m_unit);
    ++m_wpmCount;
}

void MorseListener::followPitch()
{
    // The tone may drift: the decoded marks of the last seconds place it again, and the
    // oscillator moves half way there.
    std::vector<KeyingRun> runs;
    for (const DecodedMark &m :
         m_sequence.recentMarks(m_gridPosition - SettledUnits * m_unit, PitchMarks))
        if (m.start >= m_lastTuning)
            runs.push_back({true, m.start, m.end});
    m_lastTuning = m_gridPosition;
    if (runs.size() < MinPitchMarks)
        return;
    const double offset = FindFrequencyOffset(m_history, runs, m_basebandRate, 0.5 * m_unit, 2);
    if (std::abs(offset) > 0.05)
        m_downconverter.setFrequency(m_downconverter.frequency() + offset / 2);
}

MorseListener::Model MorseListener::levelAt(double position) const
{
    Model model{m_levels.amplitude(), m_levels.noise()};
    // Levels describe the seconds before they were made: the one made later is centred here.
    const std::deque<LevelTracker::Level> &levels = m_levels.levels();
    const double centred = position + LevelTracker::Seconds / 2 * m_basebandRate;
    const auto level = std::lower_bound(
        levels.begin(), levels.end(), centred,
        [](const LevelTracker::Level &l, double t) { return double(l.position) < t; });
    if (level != levels.end()) {
        model.amplitude = level->amplitude;
        model.noise = level->noise;
    }
    model.noise = std::max(model.noise, model.amplitude * model.amplitude * MaxSnrSeconds *
                                            m_basebandRate / MaxSnr);
    return model;
}
