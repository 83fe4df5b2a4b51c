/*
 * Holds incoming sound back until a tone's pitch is known, then turns the held sound and what
 * follows into baseband. push() decimates where needed and hands on to work(), which fills
 * m_pitchBuffer until tryPitch() succeeds; from then on samples go straight through the
 * downconverter into m_history. The levels are not part of that path: they advance only in
 * trackLevels(). m_pitchTrack, cut by forget() along with the history, tells which frequency each
 * stretch was made with.
 */
#include "listen/ListenFrontEnd.h"

#include "listen/FrequencyOffset.h"
#include "listen/ListenTuning.h"
#include "listen/MarkSlicer.h"

#include <algorithm>
#include <cmath>

namespace {

// The division truncates, so a higher rate is not brought below the minimum: 44100 Hz gives 7 and
// so 6300 Hz. A rate under 6000 Hz would give 0, hence the floor of 1.
int workingFactor(double rate)
{
    return std::max(1, int(rate / ListenTuning::MinWorkingRateHz));
}

} // namespace

ListenFrontEnd::ListenFrontEnd(double sampleRate)
    : m_rate(sampleRate), m_workingRate(sampleRate / workingFactor(sampleRate)),
      m_pitchFinder(m_workingRate), m_downconverter(m_workingRate),
      m_basebandRate(m_downconverter.outputRate()),
      m_shortestUnit(std::max(2, int(ListenTuning::ShortestUnitSeconds * m_basebandRate))),
      m_longestUnit(int(ListenTuning::LongestUnitSeconds * m_basebandRate)),
      m_levels(m_basebandRate)
{
    if (workingFactor(sampleRate) > 1)
        m_toWorkingRate = std::make_unique<Decimator>(
            LowpassTaps(sampleRate, ListenTuning::PassEdgeHz,
                        m_workingRate - ListenTuning::PassEdgeHz, ListenTuning::AttenuationDb),
            workingFactor(sampleRate));
}

ListenFrontEnd::~ListenFrontEnd() = default;

bool ListenFrontEnd::push(const float *samples, qsizetype count)
{
    m_seconds += count / m_rate;
    if (!m_toWorkingRate)
        return work(samples, count);
    m_working.clear();
    m_toWorkingRate->process(samples, count, m_working);
    return work(m_working.data(), qsizetype(m_working.size()));
}

bool ListenFrontEnd::finish()
{
    const std::vector<float> silence(size_t(ListenTuning::FlushSeconds * m_rate), 0.0f);
    const double seconds = m_seconds;
    bool came = push(silence.data(), qsizetype(silence.size()));
    // The added silence is not sound heard, so it is taken out of the count again.
    m_seconds = seconds;
    if (!m_pitchFound)
        came = tryPitch(true) || came;
    return came;
}

bool ListenFrontEnd::work(const float *samples, qsizetype count)
{
    if (m_pitchFound) {
        baseband(samples, count);
        return true;
    }
    m_pitchBuffer.insert(m_pitchBuffer.end(), samples, samples + count);
    // A given pitch needs no search, so the finder is not fed; once 4 s are held, tryPitch()
    // succeeds at the first call.
    if (m_givenPitch > 0)
        return double(m_pitchBuffer.size()) / m_workingRate >= ListenTuning::GivenPitchSeconds &&
               tryPitch(false);
    m_pitchFinder.add(samples, count);
    return m_pitchFinder.secondsSeen() >= ListenTuning::PitchWindowSeconds && tryPitch(false);
}

bool ListenFrontEnd::tryPitch(bool last)
{
    // The sound ends: what is left of it is a frame of its own, so a clip shorter than a few
    // frames is looked at whole.
    if (last && m_givenPitch <= 0)
        m_pitchFinder.finish();
    const std::optional<double> pitch =
        m_givenPitch > 0 ? std::optional<double>(m_givenPitch) : m_pitchFinder.pitch();
    if (pitch) {
        m_pitchFound = true;
        // refinePitch() reads m_pitchBuffer, so it must run before the buffer is emptied below.
        // The track is begun before the held sound is appended, so its first entry covers that
        // sound too.
        m_downconverter.setFrequency(refinePitch(*pitch));
        m_pitchTrack = {{m_history.end(), m_downconverter.frequency()}};
        const std::vector<float> held = std::exchange(m_pitchBuffer, {});
        baseband(held.data(), qsizetype(held.size()));
        return true;
    }
    if (last)
        return false;
    // No tone yet: look again over the last half of the window and what follows.
    const size_t keep = size_t(ListenTuning::PitchWindowSeconds / 2 * m_workingRate);
    if (m_pitchBuffer.size() > keep)
        m_pitchBuffer.erase(m_pitchBuffer.begin(), m_pitchBuffer.end() - qsizetype(keep));
    m_pitchFinder.reset();
    m_pitchFinder.add(m_pitchBuffer.data(), qsizetype(m_pitchBuffer.size()));
    return false;
}

double ListenFrontEnd::refinePitch(double pitch) const
{
    // The spectrum's peak can be off by a few hertz (a tone whose phase starts anew with every
    // element has no spectral line, only the broad peak of its elements): the marks' own
    // coherence places the tone better, first coarsely, then finely.
    for (const double range :
         {ListenTuning::PitchRefineCoarseHz, ListenTuning::PitchRefineFineHz}) {
        // Each pass uses a converter and a history of its own, leaving the members' state
        // untouched, and starts from the pitch the pass before corrected: 600 Hz found 7 Hz low
        // becomes 607, which the fine pass then adjusts.
        Downconverter down(m_workingRate);
        down.setFrequency(pitch);
        std::vector<std::complex<float>> samples;
        down.process(m_pitchBuffer.data(), qsizetype(m_pitchBuffer.size()), samples);
        BasebandHistory history;
        history.append(samples.data(), qsizetype(samples.size()));
        int length = PlanFilterLength(history, history.begin(), history.end(), m_shortestUnit,
                                      m_longestUnit);
        // Without a plan, 20 WPM is assumed: 60 ms, about 30 samples at 500 a second.
        if (length == 0)
            length = int(ListenTuning::StartUnitSeconds * m_basebandRate);
        pitch += FindFrequencyOffset(history, SliceStretch(history, m_basebandRate, length),
                                     m_basebandRate, ListenTuning::PitchRefineShortestMark * length,
                                     range);
    }
    return pitch;
}

void ListenFrontEnd::setPitch(double hz)
{
    m_givenPitch = hz;
}

void ListenFrontEnd::retune(double hz)
{
    m_downconverter.setFrequency(m_downconverter.frequency() + hz);
    // If no baseband has come since the last change, that entry is overwritten, so no two entries
    // share a position.
    if (!m_pitchTrack.empty() && m_pitchTrack.back().first == m_history.end())
        m_pitchTrack.back().second = m_downconverter.frequency();
    else
        m_pitchTrack.emplace_back(m_history.end(), m_downconverter.frequency());
}

double ListenFrontEnd::pitchAt(double position) const
{
    // Newest first, as an entry holds from its position until the next: with entries at 0 and
    // 1000, position 999 takes the first and 1000 the second.
    for (auto it = m_pitchTrack.rbegin(); it != m_pitchTrack.rend(); ++it)
        if (double(it->first) <= position)
            return it->second;
    return m_pitchTrack.empty() ? pitch() : m_pitchTrack.front().second;
}

void ListenFrontEnd::baseband(const float *samples, qsizetype count)
{
    m_samples.clear();
    m_downconverter.process(samples, count, m_samples);
    m_history.append(m_samples.data(), qsizetype(m_samples.size()));
}

void ListenFrontEnd::trackLevels(int unit)
{
    m_levels.process(m_history, unit);
}

void ListenFrontEnd::restartLevels()
{
    m_levels = LevelTracker(m_basebandRate, m_history.begin());
}

void ListenFrontEnd::forget(double before)
{
    m_history.forget(qint64(before));
    m_levels.forget(qint64(before));
    // The entry in force at `before` must stay for pitchAt(): with entries at 0, 1000 and 2000,
    // forgetting before 1500 drops only the first.
    while (m_pitchTrack.size() > 1 && double(m_pitchTrack[1].first) <= before)
        m_pitchTrack.pop_front();
}
