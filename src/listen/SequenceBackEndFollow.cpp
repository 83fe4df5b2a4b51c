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

// Runs a decoder over a stretch of baseband with a fixed unit and levels, and the belief that
// the tone turns within a mark.
void decodeStretch(SequenceDecoder &decoder, const BasebandHistory &history, double rate,
                   double unit, const LevelTracker &levels, double turning)
{
    SequenceStep step;
    step.turning = turning;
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

void SequenceBackEnd::planTiming(const BasebandHistory &stretch, size_t leastMarks)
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
        decodeStretch(trial, stretch, rate, unit, levels, m_turning);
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
        decodeStretch(trial, stretch, rate, m_unit, levels, m_turning);
        if (trial.recentMarks(double(stretch.end()), leastMarks).size() < leastMarks) {
            m_unit = before;
            return;
        }
        followTiming(trial, double(stretch.end()), 1);
    }
}

void SequenceBackEnd::startDecoding()
{
    // A clip shorter than the window is all there is: a short word is enough to plan on.
    const BasebandHistory &history = m_front.history();
    const bool clip =
        double(history.end() - history.begin()) < T::TimingWindowSeconds * m_front.basebandRate();
    planTiming(history, clip ? T::ClipPlanMarks : T::PlanMarks);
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
        // Where word gaps are less than twice the character gaps, the spread of any hand
        // would put the boundary among this sender's word gaps: his own spread is taken there.
        const double spread =
            e->gapSpread > 0 && wordGap < T::CloseGapsRatio * charGap
                ? std::clamp(T::GapSpreadMargin * e->gapSpread, T::LeastGapSpread, T::GapSpread)
                : T::GapSpread;
        m_gapSpread += gain * (spread - m_gapSpread);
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
    // value (one step of expectation maximisation). So do the marks longer than a unit for
    // whether the tone turns within a mark (drifting or chirping off the frequency) or sums up
    // over the whole of it.
    const BasebandHistory &history = m_front.history();
    std::vector<double> ratios;
    double belief = 0, turning = 0;
    int counted = 0, longMarks = 0;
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
        const int count = SequenceDecoder::PieceCount(n, m_unit);
        if (count > 1) {
            std::vector<std::complex<double>> sums;
            for (int i = 0; i < count; ++i)
                sums.push_back(history.sum(m.start + n * i / count, m.start + n * (i + 1) / count));
            const double pieces = SequenceDecoder::PiecesScore(sums.data(), count, a, level.noise);
            const double whole =
                SequenceDecoder::MarkScore(s, n, r, n + 2 * reach, a, level.noise, 0, pieces, 0);
            const double turned =
                SequenceDecoder::MarkScore(s, n, r, n + 2 * reach, a, level.noise, 0, pieces, 1);
            turning += 1 / (1 + (1 - m_turning) / m_turning *
                                    std::exp(std::clamp(whole - turned, -50.0, 50.0)));
            ++longMarks;
        }
    }
    if (longMarks >= T::TurningMarks)
        m_turning = std::clamp(turning / longMarks, T::LeastTurning, 1 - T::LeastTurning);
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
    else
        followDrift();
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
    // The tone may drift. The decoded marks of the last seconds place it where it was on
    // average (the oscillator then, and the offset they show); a straight line through the last
    // placings gives where it is now and how fast it moves, and the oscillator follows that line
    // until the next placing. Each placing stands by itself, so a wrong one is not built upon.
    const double rate = m_front.basebandRate();
    const double settled = m_gridPosition - T::SettledUnits * m_unit;
    m_lastTuning = m_gridPosition;
    std::vector<KeyingRun> runs;
    double weight = 0, at = 0, hz = 0;
    for (const DecodedMark &m : m_sequence.recentMarks(settled, T::PitchMarks)) {
        const double n = m.end - m.start;
        if (m.start < settled - T::PitchMarksSeconds * rate || n < T::PitchShortestMark * m_unit ||
            m.start < double(m_front.history().begin()))
            continue;
        runs.push_back({true, m.start, m.end});
        weight += n;
        at += n * (m.start + m.end) / 2;
        hz += n * m_front.pitchAt((m.start + m.end) / 2);
    }
    if (runs.size() < T::MinPitchMarks)
        return;
    const double offset = FindFrequencyOffset(m_front.history(), runs, rate,
                                              T::PitchShortestMark * m_unit, T::PitchRangeHz);
    m_pitchPoints.emplace_back(at / weight / rate, hz / weight + offset);
    if (m_pitchPoints.size() > T::PitchPoints)
        m_pitchPoints.pop_front();

    double meanT = 0, meanHz = 0;
    for (const auto &[t, p] : m_pitchPoints)
        meanT += t, meanHz += p;
    meanT /= double(m_pitchPoints.size());
    meanHz /= double(m_pitchPoints.size());
    double spread = 0, together = 0;
    for (const auto &[t, p] : m_pitchPoints) {
        spread += (t - meanT) * (t - meanT);
        together += (t - meanT) * (p - meanHz);
    }
    // The slope of the line, believed as far as it stands out of its own uncertainty: where
    // the placings scatter about a level, a slope drawn from their noise would carry the
    // oscillator off that level by the seconds it reaches ahead. So the slope shrinks by
    // b^2 / (b^2 + (2 sigma_b)^2), next to nothing within two standard errors sigma_b of none.
    // Three placings are too few to tell a drift from the noise.
    m_drift = 0;
    if (m_pitchPoints.size() >= 4 && spread > 0) {
        const double slope = together / spread;
        double scatter = 0;
        for (const auto &[t, p] : m_pitchPoints)
            scatter += std::pow(p - meanHz - slope * (t - meanT), 2);
        const double uncertainty = scatter / double(m_pitchPoints.size() - 2) / spread;
        m_drift = std::clamp(slope * slope * slope / (slope * slope + 4 * uncertainty),
                             -T::MaxDriftHzPerSecond, T::MaxDriftHzPerSecond);
    }
    m_driftUntil = m_front.history().end();
    const double now = double(m_driftUntil) / rate;
    m_front.retune(meanHz + m_drift * (now - meanT) - m_front.pitch());
}

void SequenceBackEnd::followDrift()
{
    const qint64 end = m_front.history().end();
    if (m_drift == 0 || end == m_driftUntil)
        return;
    m_front.retune(m_drift * double(end - m_driftUntil) / m_front.basebandRate());
    m_driftUntil = end;
}

SequenceBackEnd::Model SequenceBackEnd::levelAt(double position) const
{
    Model model{m_front.levels().amplitude(), m_front.levels().noise()};
    // Levels describe the stretch before they were made: the ones made later are centred
    // here, each fit's by its own stretch.
    const std::deque<LevelTracker::Level> &levels = m_front.levels().levels();
    const double rate = m_front.basebandRate();
    auto madeAfter = [&](double seconds) {
        return std::lower_bound(
            levels.begin(), levels.end(), position + seconds / 2 * rate,
            [](const LevelTracker::Level &l, double t) { return double(l.position) < t; });
    };
    const auto centred = madeAfter(LevelTracker::Seconds);
    if (centred != levels.end()) {
        const auto fade = madeAfter(LevelTracker::FadeSeconds);
        model.amplitude =
            LevelTracker::Combine(centred->amplitude, fade->shortAmplitude, fade->shortErrorDb);
        model.noise = centred->noise;
        model.fading = centred->fading;
    } else if (!levels.empty()) {
        model.fading = levels.back().fading;
    }
    model.noise = std::max(model.noise, T::LeastNoise(model.amplitude, m_front.basebandRate()));
    return model;
}
