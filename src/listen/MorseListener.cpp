#include "listen/MorseListener.h"

#include "listen/FrequencyOffset.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PitchWindowSeconds = 8;
constexpr double TimingWindowSeconds = 8;
// The sender's unit is looked for between these (60 and 5 WPM, with a margin).
constexpr double ShortestUnitSeconds = 0.016;
constexpr double LongestUnitSeconds = 0.3;
// Marks the timing estimate reaches ahead of the decoding; half the classifier's window.
constexpr qsizetype MarksAhead = 12;
// Silence after which the decoding goes on without further marks, in units.
constexpr double SilenceAheadUnits = 40;
// The highest signal-to-noise ratio of one unit of tone the decoder believes: 30 dB.
constexpr double MaxUnitSnr = 1000;

int workingFactor(double rate)
{
    return std::max(1, int(rate / 6000));
}

// The marks and spaces of a stretch of baseband, cut with the levels it shows.
std::vector<KeyingRun> sliceStretch(const BasebandHistory &history, double rate, int length)
{
    LevelTracker levels(rate, history.begin());
    levels.process(history, length);
    MarkSlicer slicer(history.begin());
    slicer.setFilterLength(length);
    std::vector<KeyingRun> runs;
    slicer.process(history, levels.amplitude(), levels.noise(), runs);
    slicer.finish(runs);
    return runs;
}

} // namespace

MorseListener::MorseListener(const TMorseCodesArray &dictionary, QByteArray unknownSymbol,
                             double sampleRate)
    : m_dictionary(dictionary), m_unknown(unknownSymbol), m_tree(dictionary, unknownSymbol),
      m_rate(sampleRate), m_workingRate(sampleRate / workingFactor(sampleRate)),
      m_pitchFinder(m_workingRate), m_downconverter(m_workingRate),
      m_basebandRate(m_downconverter.outputRate()),
      m_shortestUnit(std::max(2, int(ShortestUnitSeconds * m_basebandRate))),
      m_longestUnit(int(LongestUnitSeconds * m_basebandRate)), m_levels(m_basebandRate),
      m_classifier(dictionary, unknownSymbol), m_sequence(m_tree)
{
    if (workingFactor(sampleRate) > 1)
        m_toWorkingRate = std::make_unique<Decimator>(
            LowpassTaps(sampleRate, 1700, m_workingRate - 1700, 60), workingFactor(sampleRate));
}

MorseListener::~MorseListener() = default;

void MorseListener::push(const float *samples, qsizetype count)
{
    m_seconds += count / m_rate;
    if (!m_toWorkingRate) {
        work(samples, count);
        return;
    }
    m_working.clear();
    m_toWorkingRate->process(samples, count, m_working);
    work(m_working.data(), qsizetype(m_working.size()));
}

void MorseListener::work(const float *samples, qsizetype count)
{
    if (m_pitchFound) {
        baseband(samples, count);
        return;
    }
    m_pitchBuffer.insert(m_pitchBuffer.end(), samples, samples + count);
    m_pitchFinder.add(samples, count);
    if (m_pitchFinder.secondsSeen() >= PitchWindowSeconds)
        tryPitch(false);
}

void MorseListener::tryPitch(bool last)
{
    if (const std::optional<double> pitch = m_pitchFinder.pitch()) {
        m_pitchFound = true;
        m_downconverter.setFrequency(refinePitch(*pitch));
        const std::vector<float> held = std::exchange(m_pitchBuffer, {});
        baseband(held.data(), qsizetype(held.size()));
        return;
    }
    if (last)
        return;
    // No tone yet: look again over the last half of the window and what follows.
    const size_t keep = size_t(PitchWindowSeconds / 2 * m_workingRate);
    if (m_pitchBuffer.size() > keep)
        m_pitchBuffer.erase(m_pitchBuffer.begin(), m_pitchBuffer.end() - qsizetype(keep));
    m_pitchFinder.reset();
    m_pitchFinder.add(m_pitchBuffer.data(), qsizetype(m_pitchBuffer.size()));
}

double MorseListener::refinePitch(double pitch) const
{
    // The spectrum's peak can be off by a few hertz (a tone whose phase starts anew with every
    // element has no spectral line, only the broad peak of its elements): the marks' own
    // coherence places the tone better.
    for (int pass = 0; pass < 2; ++pass) {
        Downconverter down(m_workingRate);
        down.setFrequency(pitch);
        std::vector<std::complex<float>> samples;
        down.process(m_pitchBuffer.data(), qsizetype(m_pitchBuffer.size()), samples);
        BasebandHistory history;
        history.append(samples.data(), qsizetype(samples.size()));
        const int length = planFilterLength(history);
        pitch += FindFrequencyOffset(history, sliceStretch(history, m_basebandRate, length),
                                     m_basebandRate, 0.8 * length, pass == 0 ? 10 : 2);
    }
    return pitch;
}

int MorseListener::planFilterLength(const BasebandHistory &history) const
{
    const int length = PlanFilterLength(history, history.begin(), history.end(), m_shortestUnit,
                                        m_longestUnit);
    return length > 0 ? length : int(0.06 * m_basebandRate);
}

void MorseListener::baseband(const float *samples, qsizetype count)
{
    m_samples.clear();
    m_downconverter.process(samples, count, m_samples);
    m_history.append(m_samples.data(), qsizetype(m_samples.size()));
    if (!m_timingFound && m_history.end() - m_history.begin() >=
                              qint64(TimingWindowSeconds * m_basebandRate))
        planTiming();
    if (m_timingFound) {
        slice(false);
        decode(false);
    }
}

void MorseListener::planTiming()
{
    // The unit that the marks cut with the planned filter show; then cut again with it.
    int length = planFilterLength(m_history);
    for (int pass = 0; pass < 2; ++pass) {
        MarkSpaceClassifier classifier(m_dictionary, m_unknown);
        for (const KeyingRun &run : sliceStretch(m_history, m_basebandRate, length)) {
            if (run.mark)
                classifier.mark(run.length());
            else
                classifier.space(run.length());
        }
        classifier.finish();
        if (const std::optional<TimingEstimate> e = classifier.estimate())
            length = std::clamp(int(std::lround(e->unit)), m_shortestUnit, m_longestUnit);
    }
    m_levels = LevelTracker(m_basebandRate, m_history.begin());
    m_slicer = MarkSlicer(m_history.begin());
    m_slicer.setFilterLength(length);
    m_gridPosition = double(m_history.begin());
    m_timingFound = true;
}

void MorseListener::slice(bool last)
{
    m_levels.process(m_history, m_slicer.filterLength());
    m_runs.clear();
    m_slicer.process(m_history, m_levels.amplitude(), m_levels.noise(), m_runs);
    if (last)
        m_slicer.finish(m_runs);
    for (const KeyingRun &run : m_runs) {
        if (!run.mark) {
            m_classifier.space(run.length());
            continue;
        }
        m_classifier.mark(run.length());
        MarkRecord record{run.end, double(m_slicer.filterLength()), 3, 7};
        if (const std::optional<TimingEstimate> e = m_classifier.estimate()) {
            record.unit = std::clamp(e->unit, double(m_shortestUnit), double(m_longestUnit));
            // Gaps as sent: the measurement takes from gaps what it adds to marks.
            const double bias = e->dot - e->unit;
            record.charGap = (e->charGap + bias) / record.unit;
            record.wordGap = (e->wordGap + bias) / record.unit;
            m_slicer.setFilterLength(int(std::lround(record.unit)));
        }
        m_records.push_back(record);
        m_wpmSum += 1.2 * m_basebandRate / record.unit;
        ++m_wpmCount;
    }
    m_classifier.takeText();
}

MorseListener::Model MorseListener::modelAt(double position) const
{
    Model model{double(m_slicer.filterLength()), 3, 7, m_levels.amplitude(), m_levels.noise()};
    if (!m_records.empty()) {
        const auto next = std::lower_bound(
            m_records.begin(), m_records.end(), position,
            [](const MarkRecord &r, double t) { return r.end < t; });
        const qsizetype j = next - m_records.begin();
        // The estimate made a few marks later is centred on this place.
        const MarkRecord &timing =
            m_records[size_t(std::min(j + MarksAhead / 2, qsizetype(m_records.size()) - 1))];
        model.unit = timing.unit;
        if (qEnvironmentVariableIsSet("LISTEN_UNIT")) { model.unit = qEnvironmentVariable("LISTEN_UNIT").toDouble(); model.charGap = 3; model.wordGap = 7; }
        model.charGap = timing.charGap;
        model.wordGap = timing.wordGap;
    }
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
    if (qEnvironmentVariableIsSet("LISTEN_AMP")) model.amplitude = qEnvironmentVariable("LISTEN_AMP").toDouble();
    // No recording is cleaner than this: a noise floor far below the tone (or none, in a
    // rendered file) would make every decision rest on rounding errors.
    model.noise = std::max(model.noise, model.amplitude * model.amplitude * model.unit / MaxUnitSnr);
    return model;
}

void MorseListener::decode(bool last)
{
    const double end = double(m_history.end());
    while (m_gridPosition <= end) {
        if (!last) {
            const auto next = std::lower_bound(
                m_records.begin(), m_records.end(), m_gridPosition,
                [](const MarkRecord &r, double t) { return r.end < t; });
            const bool marksAhead = m_records.end() - next >= MarksAhead;
            const bool levelsAhead =
                !m_levels.levels().empty() &&
                double(m_levels.levels().back().position) >=
                    m_gridPosition + LevelTracker::Seconds / 2 * m_basebandRate;
            const bool silence = end - m_gridPosition >= SilenceAheadUnits * m_slicer.filterLength();
            if (!((marksAhead && levelsAhead) || silence))
                break;
        }
        const Model model = modelAt(m_gridPosition);
        SequenceStep step;
        step.prefix = m_history.prefix(m_gridPosition);
        step.position = m_gridPosition;
        step.amplitude = model.amplitude;
        step.noise = model.noise;
        step.charGap = model.charGap;
        step.wordGap = model.wordGap;
        if (qEnvironmentVariableIsSet("LISTEN_MODEL")) fprintf(stderr, "M %.1f u %.2f A %.3f c %.3f cg %.2f wg %.2f\n", m_gridPosition, model.unit, model.amplitude, model.noise, model.charGap, model.wordGap);
        m_sequence.step(step);
        m_gridPosition += model.unit / SequenceDecoder::StepsPerUnit;
    }
    if (last)
        m_sequence.finish();
    output(m_sequence.take());

    // Let go of what neither the slicer nor the decoder will look at again.
    const double keep = std::min(m_gridPosition, end) - 4 * m_basebandRate;
    m_history.forget(qint64(keep));
    m_levels.forget(qint64(keep));
    while (m_records.size() > 2 * MarksAhead && m_records[MarksAhead].end < keep)
        m_records.pop_front();
}

void MorseListener::output(const std::vector<DecodedCharacter> &characters)
{
    for (const DecodedCharacter &c : characters) {
        if (m_spacePending && m_characters > 0)
            m_text += ' ';
        m_text += m_tree.symbol(c.node);
        ++m_characters;
        m_spacePending = c.endsWord;
    }
}

void MorseListener::finish()
{
    if (m_finished)
        return;
    // A moment of silence pushes the last samples through the filters.
    const std::vector<float> silence(size_t(0.25 * m_rate), 0.0f);
    const double seconds = m_seconds;
    push(silence.data(), qsizetype(silence.size()));
    m_seconds = seconds;
    m_finished = true;
    if (!m_pitchFound)
        tryPitch(true);
    if (!m_pitchFound)
        return;
    if (!m_timingFound && m_history.end() > m_history.begin())
        planTiming();
    if (!m_timingFound)
        return;
    slice(true);
    m_classifier.finish();
    m_classifier.takeText();
    decode(true);
}

QByteArray MorseListener::takeText()
{
    return std::exchange(m_text, {});
}

ListenStatus MorseListener::status() const
{
    ListenStatus s;
    s.seconds = m_seconds;
    s.characters = m_characters;
    if (!m_pitchFound)
        return s;
    s.pitch = m_downconverter.frequency();
    if (!m_timingFound)
        return s;
    // A full-scale sine has power 1/2, so a tone of amplitude A is 20 log A below it. White
    // noise of variance s^2 at rate f puts s^2 3000 / (f/2) within 3 kHz; in the baseband,
    // the noise of a sum of n samples has variance 4 s^2 n (baseband rate) / f.
    const double amplitude = m_levels.amplitude(), noise = m_levels.noise();
    s.levelDb = amplitude > 0 ? 20 * std::log10(amplitude) : -200;
    s.noiseDb = noise > 0 ? 10 * std::log10(3000 * noise / m_basebandRate) : -200;
    s.wpm = 1.2 * m_basebandRate / m_slicer.filterLength();
    return s;
}

double MorseListener::averageWpm() const
{
    return m_wpmCount > 0 ? m_wpmSum / double(m_wpmCount) : 0;
}
