#include "listen/MorseListener.h"

#include "listen/FrequencyOffset.h"
#include "listen/ListenTuning.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double PitchWindowSeconds = 8;
constexpr double TimingWindowSeconds = 8;
// The sender's unit is looked for between these (60 and 5 WPM, with a margin).
constexpr double ShortestUnitSeconds = 0.016;
constexpr double LongestUnitSeconds = 0.3;
// A mark this many units long is a carrier, not an element (the longest is a dash of three).
constexpr double CarrierUnits = 9;

int workingFactor(double rate)
{
    return std::max(1, int(rate / ListenTuning::MinWorkingRateHz));
}

} // namespace

MorseListener::MorseListener(const TMorseCodesArray &dictionary, QByteArray unknownSymbol,
                             double sampleRate, Decisions decisions)
    : m_dictionary(dictionary), m_decisions(decisions), m_unknown(unknownSymbol),
      m_tree(dictionary, unknownSymbol), m_rate(sampleRate),
      m_workingRate(sampleRate / workingFactor(sampleRate)), m_pitchFinder(m_workingRate),
      m_downconverter(m_workingRate), m_basebandRate(m_downconverter.outputRate()),
      m_shortestUnit(std::max(2, int(ShortestUnitSeconds * m_basebandRate))),
      m_longestUnit(int(LongestUnitSeconds * m_basebandRate)), m_levels(m_basebandRate),
      m_sequence(m_tree), m_classifier(dictionary, unknownSymbol)
{
    if (workingFactor(sampleRate) > 1)
        m_toWorkingRate = std::make_unique<Decimator>(
            LowpassTaps(sampleRate, ListenTuning::PassEdgeHz,
                        m_workingRate - ListenTuning::PassEdgeHz, ListenTuning::AttenuationDb),
            workingFactor(sampleRate));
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
        int length = PlanFilterLength(history, history.begin(), history.end(), m_shortestUnit,
                                      m_longestUnit);
        if (length == 0)
            length = int(ListenTuning::StartUnitSeconds * m_basebandRate);
        pitch += FindFrequencyOffset(history, SliceStretch(history, m_basebandRate, length),
                                     m_basebandRate, 0.8 * length, pass == 0 ? 10 : 2);
    }
    return pitch;
}

void MorseListener::baseband(const float *samples, qsizetype count)
{
    m_samples.clear();
    m_downconverter.process(samples, count, m_samples);
    m_history.append(m_samples.data(), qsizetype(m_samples.size()));
    if (!m_timingFound &&
        m_history.end() - m_history.begin() >= qint64(TimingWindowSeconds * m_basebandRate))
        startDecoding();
    if (m_timingFound) {
        m_levels.process(m_history, int(std::lround(m_unit)));
        if (m_decisions == Decisions::Elements)
            decideElements(false);
        else
            decode(false);
    }
}

void MorseListener::decode(bool last)
{
    const double end = double(m_history.end());
    const std::deque<LevelTracker::Level> &levels = m_levels.levels();
    // Each step waits for the level centred on it.
    const double ahead = LevelTracker::Seconds / 2 * m_basebandRate;
    while (m_gridPosition <= end && (last || (!levels.empty() && double(levels.back().position) >=
                                                                     m_gridPosition + ahead))) {
        if (m_replanAt >= 0) {
            // After a pause the sender may come back at another speed, or another sender
            // come in: the next seconds are planned afresh, as the first were.
            const double window = TimingWindowSeconds * m_basebandRate;
            if (!last && end < m_replanAt + window)
                break;
            planTiming(m_history.part(qint64(m_replanAt), qint64(m_replanAt + window)));
            m_timingSince = m_replanAt;
            m_replanAt = -1;
        }
        const Model model = levelAt(m_gridPosition);
        SequenceStep step;
        step.prefix = m_history.prefix(m_gridPosition);
        step.position = m_gridPosition;
        step.reach = SequenceDecoder::ReferenceUnits * m_unit;
        step.prefixBefore = m_history.prefix(m_gridPosition - step.reach);
        step.prefixAfter = m_history.prefix(m_gridPosition + step.reach);
        step.coherence = m_coherence;
        step.amplitude = model.amplitude * m_levelScale;
        step.noise = model.noise;
        step.charGap = m_charGap;
        step.wordGap = m_wordGap;
        m_sequence.step(step);
        m_gridPosition += m_unit / SequenceDecoder::StepsPerUnit;
        if (++m_steps % SequenceDecoder::StepsPerUnit == 0)
            everyUnit();
    }
    if (last)
        m_sequence.finish();
    output(m_sequence.take());

    // Let go of what neither the level tracker nor the decoder will look at again.
    const double keep =
        std::min(m_gridPosition, end) - ListenTuning::SequenceHistorySeconds * m_basebandRate;
    m_history.forget(qint64(keep));
    m_levels.forget(qint64(keep));
}

void MorseListener::decideElements(bool last)
{
    m_runs.clear();
    m_slicer.process(m_history, m_levels.amplitude(), m_levels.noise(), m_runs);
    if (last)
        m_slicer.finish(m_runs);
    for (const KeyingRun &run : m_runs) {
        if (isCarrier(run, m_unit))
            m_carrierLength += run.length();
        if (!run.mark || isCarrier(run, m_unit)) {
            m_classifier.space(run.length());
            continue;
        }
        m_classifier.mark(run.length());
        if (const std::optional<TimingEstimate> e = m_classifier.estimate()) {
            m_unit = std::clamp(e->unit, double(m_shortestUnit), double(m_longestUnit));
            m_slicer.setFilterLength(int(std::lround(m_unit)));
        }
        m_wpmSum += wpmOf(m_unit);
        ++m_wpmCount;
    }
    if (last)
        m_classifier.finish();
    m_text += m_classifier.takeText();
    m_characters = m_classifier.characters();
    m_history.forget(m_history.end() -
                     qint64(ListenTuning::ElementHistorySeconds * m_basebandRate));
}

double MorseListener::wpmOf(double unit) const
{
    return WpmOfUnit(1000 * unit / m_basebandRate);
}

bool MorseListener::isCarrier(const KeyingRun &run, double unit) const
{
    return run.mark && run.length() >= CarrierUnits * unit;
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
    const std::vector<float> silence(size_t(ListenTuning::FlushSeconds * m_rate), 0.0f);
    const double seconds = m_seconds;
    push(silence.data(), qsizetype(silence.size()));
    m_seconds = seconds;
    m_finished = true;
    if (!m_pitchFound)
        tryPitch(true);
    if (!m_pitchFound)
        return;
    if (!m_timingFound && m_history.end() > m_history.begin())
        startDecoding();
    if (!m_timingFound)
        return;
    m_levels.process(m_history, int(std::lround(m_unit)));
    if (m_decisions == Decisions::Elements)
        decideElements(true);
    else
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
    s.carrierSeconds =
        (m_decisions == Decisions::Elements ? m_carrierLength : m_sequence.carrierLength()) /
        m_basebandRate;
    if (!m_pitchFound)
        return s;
    s.pitch = m_downconverter.frequency();
    if (!m_timingFound)
        return s;
    // A full-scale sine has power 1/2, so a tone of amplitude A is 20 log A below it. White
    // noise of variance s^2 at rate f puts s^2 3000 / (f/2) within 3 kHz; in the baseband,
    // the noise of a sum of n samples has variance 4 s^2 n (baseband rate) / f.
    const double amplitude = m_levels.amplitude() * m_levelScale;
    const double noise = m_levels.noise();
    s.levelDb = amplitude > 0 ? 20 * std::log10(amplitude) : -200;
    s.noiseDb = noise > 0 ? 10 * std::log10(3000 * noise / m_basebandRate) : -200;
    s.wpm = wpmOf(m_unit);
    return s;
}

double MorseListener::averageWpm() const
{
    return m_wpmCount > 0 ? m_wpmSum / double(m_wpmCount) : 0;
}
