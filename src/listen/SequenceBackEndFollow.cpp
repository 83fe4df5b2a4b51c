// How the decoder follows the sender: the timing planned at the start and after pauses and
// followed from the decoded marks, the tone's level and phase, and its pitch.
#include "listen/FrequencyOffset.h"
#include "listen/ListenTuning.h"
#include "listen/MarkSpaceClassifier.h"
#include "listen/SequenceBackEnd.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using T = ListenTuning;

// Runs a decoder over a stretch of baseband with a fixed unit and levels.
void decodeStretch(SequenceDecoder &decoder, const BasebandHistory &history, double rate,
                   double unit, const LevelTracker &levels)
{
    SequenceStep step;
    step.amplitude = levels.amplitude();
    step.noise = std::max(levels.noise(), T::LeastNoise(levels.amplitude(), rate));
    for (double t = double(history.begin()); t <= double(history.end());
         t += unit / SequenceDecoder::StepsPerUnit) {
        step.prefix = history.prefix(t);
        step.position = t;
        decoder.step(step);
    }
}

} // namespace

void SequenceBackEnd::planTiming(const BasebandHistory &stretch)
{
    // The unit under which the stretch decodes most likely, then the timing that the marks
    // decoded with it show. The levels are seen through the shortest windows: longer ones
    // would blur the tone's level with its gaps, and favour long units.
    const double rate = m_front.basebandRate();
    LevelTracker levels(rate, stretch.begin());
    levels.process(stretch, 2 * m_front.shortestUnit());
    // A coarse search, then a finer one around the best.
    double bestUnit = 0, bestScore = -std::numeric_limits<double>::infinity();
    auto consider = [&](double unit) {
        SequenceDecoder trial(m_tree, SequenceDecoder::Carriers::Ignore);
        decodeStretch(trial, stretch, rate, unit, levels);
        if (trial.bestScore() > bestScore) {
            bestScore = trial.bestScore();
            bestUnit = unit;
        }
    };
    for (double unit = m_front.shortestUnit(); unit <= m_front.longestUnit();
         unit *= T::PlanCoarseStep)
        consider(unit);
    const double coarse = bestUnit;
    for (double unit = coarse / T::PlanFineSpan; unit <= coarse * T::PlanFineSpan;
         unit *= T::PlanFineStep)
        consider(unit);
    // With a clean tone many units let every mark fit and score alike; the characters decoded
    // with the best of them measure the unit exactly. Without marks enough to tell, the unit
    // stays as it was.
    const double before = m_unit > 0 ? m_unit : T::StartUnitSeconds * rate;
    if (!(bestUnit > 0)) {
        m_unit = before;
        return;
    }
    m_unit = bestUnit;
    for (int pass = 0; pass < 2; ++pass) {
        SequenceDecoder trial(m_tree, SequenceDecoder::Carriers::Ignore);
        decodeStretch(trial, stretch, rate, m_unit, levels);
        if (trial.recentMarks(double(stretch.end()), T::PlanMarks).size() < T::PlanMarks) {
            m_unit = before;
            return;
        }
        followTiming(trial, double(stretch.end()), 1);
    }
}

void SequenceBackEnd::startDecoding()
{
    planTiming(m_front.history());
    m_front.restartLevels();
    m_gridPosition = double(m_front.history().begin());
    m_timingFound = true;
}

void SequenceBackEnd::followTiming(const SequenceDecoder &decoder, double before, double gain)
{
    std::vector<DecodedMark> marks = decoder.recentMarks(before, T::TimingMarks);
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
    m_unit +=
        gain *
        (std::clamp(unit, double(m_front.shortestUnit()), double(m_front.longestUnit())) - m_unit);
    followGaps(decoder, before, gain);
}

void SequenceBackEnd::followGaps(const SequenceDecoder &decoder, double before, double gain)
{
    // The gaps between characters and words, from a longer stretch (a word gap comes once in
    // several characters). Where only one kind is in view, the one of the two known kinds it
    // lies nearer to follows it.
    std::vector<DecodedMark> marks = decoder.recentMarks(before, T::GapMarks);
    std::erase_if(marks, [this](const DecodedMark &m) { return m.start < m_timingSince; });
    std::deque<double> lengths, gaps;
    for (size_t i = 0; i < marks.size(); ++i) {
        lengths.push_back(marks[i].end - marks[i].start);
        if (i > 0)
            gaps.push_back(marks[i].start - marks[i - 1].end);
    }
    const std::optional<TimingEstimate> e = EstimateTiming(lengths, gaps, m_unit);
    if (!e || e->gapClasses == 0 || std::count_if(gaps.begin(), gaps.end(), [&](double g) {
                                        return g > 2 * e->unit;
                                    }) < T::GapsToFollow)
        return;
    const double bias = e->dot - e->unit;
    const double charGap = (e->charGap + bias) / e->unit, wordGap = (e->wordGap + bias) / e->unit;
    if (e->gapClasses == 2) {
        m_charGap += gain * (charGap - m_charGap);
        m_wordGap += gain * (wordGap - m_wordGap);
    } else {
        // The kind seen, as the estimate read it alone.
        const double seen = e->charGap < T::CharOrWordGapUnits * e->unit ? charGap : wordGap;
        double &nearer = std::abs(std::log(seen / m_charGap)) < std::abs(std::log(seen / m_wordGap))
                             ? m_charGap
                             : m_wordGap;
        nearer += gain * (seen - nearer);
    }
    m_wordGap = std::max(m_wordGap, T::LeastWordToCharGap * m_charGap);
}

void SequenceBackEnd::followLevels(double before)
{
    // The level tracker sees the tone through windows that partly cover gaps, and reads it a
    // little low; the decoded marks show by how much (the tone's power in each, less the
    // noise's, over the tracker's level then). They also show whether the tone keeps its
    // phase from one element to the next (as a keyed oscillator does) or starts anew: each
    // mark's likelihood under both, weighed by the current belief, gives the belief's next
    // value (one step of expectation maximisation).
    const BasebandHistory &history = m_front.history();
    std::vector<double> ratios;
    double belief = 0;
    int counted = 0;
    const double reach = SequenceDecoder::ReferenceUnits * m_unit;
    for (const DecodedMark &m : m_sequence.recentMarks(before, T::TimingMarks)) {
        const double n = m.end - m.start;
        const Model level = levelAt(m.start);
        if (m.start - reach < double(history.begin()) || level.amplitude <= 0 || n <= 0)
            continue;
        const std::complex<double> s = history.sum(m.start, m.end);
        ratios.push_back((std::norm(s) - level.noise * n) /
                         (n * n * level.amplitude * level.amplitude));
        const std::complex<double> r = history.sum(m.start - reach, m.end + reach) - s;
        const double a = level.amplitude * m_levelScale;
        const double kept = SequenceDecoder::MarkScore(s, n, r, n + 2 * reach, a, level.noise, 1);
        const double lost = SequenceDecoder::MarkScore(s, n, r, n + 2 * reach, a, level.noise, 0);
        belief += 1 / (1 + (1 - m_coherence) / m_coherence *
                               std::exp(std::clamp(lost - kept, -50.0, 50.0)));
        ++counted;
    }
    if (counted < T::LevelMarks)
        return;
    m_coherence = std::clamp(belief / counted, T::LeastCoherence, 1 - T::LeastCoherence);
    std::nth_element(ratios.begin(), ratios.begin() + qsizetype(ratios.size() / 2), ratios.end());
    m_levelScale =
        std::sqrt(std::clamp(ratios[ratios.size() / 2], 1 / T::MostLevelRatio, T::MostLevelRatio));
}

void SequenceBackEnd::everyUnit()
{
    const qint64 units = m_steps / SequenceDecoder::StepsPerUnit;
    const double settled = m_gridPosition - T::SettledUnits * m_unit;
    if (units % T::TimingUnits == 0)
        followTiming(m_sequence, settled, T::TimingGain);
    if (units % T::LevelUnits == 0)
        followLevels(settled);
    if (m_gridPosition - m_lastTuning >= T::TuningSeconds * m_front.basebandRate())
        followPitch();
    // A pause: a silence of some word gaps.
    const double lastMark = m_sequence.lastMarkEnd();
    if (lastMark > m_pauseAfter &&
        m_gridPosition - lastMark >
            std::max(T::PauseUnits, T::PauseWordGaps * m_wordGap) * m_unit) {
        m_pauseAfter = lastMark;
        m_replanAt = m_gridPosition;
    }
    m_speed.add(m_unit, m_front.basebandRate());
}

void SequenceBackEnd::followPitch()
{
    // The tone may drift: the decoded marks of the last seconds place it again, and the
    // oscillator moves half way there.
    std::vector<KeyingRun> runs;
    for (const DecodedMark &m :
         m_sequence.recentMarks(m_gridPosition - T::SettledUnits * m_unit, T::PitchMarks))
        if (m.start >= m_lastTuning)
            runs.push_back({true, m.start, m.end});
    m_lastTuning = m_gridPosition;
    if (runs.size() < T::MinPitchMarks)
        return;
    const double offset = FindFrequencyOffset(m_front.history(), runs, m_front.basebandRate(),
                                              T::PitchShortestMark * m_unit, T::PitchRangeHz);
    if (std::abs(offset) > T::PitchDeadBandHz)
        m_front.retune(T::PitchGain * offset);
}

SequenceBackEnd::Model SequenceBackEnd::levelAt(double position) const
{
    Model model{m_front.levels().amplitude(), m_front.levels().noise()};
    // Levels describe the seconds before they were made: the one made later is centred here.
    const std::deque<LevelTracker::Level> &levels = m_front.levels().levels();
    const double centred = position + LevelTracker::Seconds / 2 * m_front.basebandRate();
    const auto level = std::lower_bound(
        levels.begin(), levels.end(), centred,
        [](const LevelTracker::Level &l, double t) { return double(l.position) < t; });
    if (level != levels.end()) {
        model.amplitude = level->amplitude;
        model.noise = level->noise;
    }
    model.noise = std::max(model.noise, T::LeastNoise(model.amplitude, m_front.basebandRate()));
    return model;
}
