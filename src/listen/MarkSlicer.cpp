/*
 * Turns baseband samples into alternating marks and spaces, and picks the filter length that does
 * it well. MarkSlicer keeps its place and the run in progress between calls, so process() can be
 * fed a growing history, with finish() closing the last run. SliceStretch() does the whole job on
 * one stretch, while PlanFilterLength() only measures how well each length separates tone from
 * silence.
 */
#include "listen/MarkSlicer.h"

#include "listen/LevelTracker.h"
#include "listen/OtsuSplit.h"

#include <algorithm>
#include <cmath>

namespace {

// Thresholds as fractions of the tone's amplitude: on above one, off below the other...
constexpr double OnFraction = 0.55;
constexpr double OffFraction = 0.42;
// ... and as multiples of the noise's root mean square in a window.
constexpr double OnAboveNoise = 2.0;
constexpr double OffAboveNoise = 1.6;

} // namespace

void MarkSlicer::setFilterLength(int samples)
{
    m_length = std::max(1, samples);
}

void MarkSlicer::process(const BasebandHistory &history, double amplitude, double noise,
                         std::vector<KeyingRun> &runs)
{
    const double length = m_length;
    const double minimumRun = length / 3;
    // A sum of n samples has noise variance noise * n, so its magnitude over n has a root mean
    // square of sqrt(noise / n): noise 0.3 at length 30 gives 0.1, and a mark then needs at least
    // 0.2.
    const double noiseFloor = std::sqrt(std::max(0.0, noise) / length);
    const double on = std::max(OnFraction * amplitude, OnAboveNoise * noiseFloor);
    const double off = std::max(OffFraction * amplitude, OffAboveNoise * noiseFloor);
    for (; m_next < history.end(); ++m_next) {
        const qint64 first = std::max(history.begin(), m_next + 1 - m_length);
        const double magnitude = std::abs(history.sum(double(first), double(m_next + 1))) / length;
        // The window's centre: at length 30 and m_next 99 it covers 70 to 100, giving 85.
        const double time = double(m_next + 1) - length / 2;
        const bool wasRaw = m_raw;
        m_raw = magnitude >= (m_raw ? off : on);
        if (m_runStart < 0) {
            m_runStart = time;
            m_state = m_raw;
        } else if (m_raw != m_state) {
            // Set only as the raw state leaves the run's state, so a flicker that returns is
            // forgotten and the next departure starts afresh.
            if (wasRaw == m_state)
                m_changeStart = time;
            // At length 30 a change must last 10 samples. The run then ends where the change
            // began, not here, so neighbouring runs share a border.
            if (time - m_changeStart >= minimumRun) {
                runs.push_back({m_state, m_runStart, m_changeStart});
                m_state = m_raw;
                m_runStart = m_changeStart;
            }
        }
        m_lastTime = time;
    }
}

void MarkSlicer::finish(std::vector<KeyingRun> &runs)
{
    // A change still too short to count stays part of this last run.
    if (m_runStart >= 0 && m_lastTime > m_runStart)
        runs.push_back({m_state, m_runStart, m_lastTime});
    m_runStart = -1;
}

int PlanFilterLength(const BasebandHistory &history, qint64 from, qint64 to, int shortest,
                     int longest)
{
    std::vector<std::pair<int, double>> trials; // length, between-class over total variance
    std::vector<double> magnitudes;
    for (double l = shortest; l <= longest * 1.0001; l *= 1.2) {
        // Small lengths can round alike (2 and 2.4 both give 2) and are tried once.
        const int length = int(std::lround(l));
        if (!trials.empty() && trials.back().first == length)
            continue;
        magnitudes.clear();
        for (qint64 n = from + length; n <= to; n += std::max(1, length / 4))
            magnitudes.push_back(std::abs(history.sum(double(n - length), double(n))) / length);
        // With quarter-window steps, length 40 needs a stretch of 190 samples.
        if (magnitudes.size() < 16)
            continue;
        std::sort(magnitudes.begin(), magnitudes.end());
        double total = 0, totalSquares = 0;
        for (double m : magnitudes) {
            total += m;
            totalSquares += m * m;
        }
        const double count = double(magnitudes.size());
        const double variance = totalSquares / count - (total / count) * (total / count);
        const double between = SplitByOtsu(magnitudes).betweenVariance;
        trials.emplace_back(length, variance > 0 ? between / variance : 0);
    }
    if (trials.empty())
        return 0;
    size_t at = 0;
    for (size_t i = 1; i < trials.size(); ++i)
        if (trials[i].second > trials[at].second)
            at = i;
    const double best = trials[at].second;
    // Compared with the fixed best, so the walk cannot creep down: for 0.80, 0.90, 0.87, 0.84 the
    // limit is 0.855 and the third is taken.
    while (at + 1 < trials.size() && trials[at + 1].second >= 0.95 * best)
        ++at;
    return trials[at].first;
}

std::vector<KeyingRun> SliceStretch(const BasebandHistory &history, double rate, int length)
{
    // The levels are measured over the whole stretch first, so one pair of thresholds holds from
    // its start to its end.
    LevelTracker levels(rate, history.begin());
    levels.process(history, length);
    MarkSlicer slicer(history.begin());
    slicer.setFilterLength(length);
    std::vector<KeyingRun> runs;
    slicer.process(history, levels.amplitude(), levels.noise(), runs);
    slicer.finish(runs);
    return runs;
}
