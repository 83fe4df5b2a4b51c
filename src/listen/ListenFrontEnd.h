#pragma once

#include "listen/BasebandHistory.h"
#include "listen/Decimator.h"
#include "listen/Downconverter.h"
#include "listen/LevelTracker.h"
#include "listen/PitchFinder.h"

#include <deque>
#include <memory>
#include <vector>

// The listening chain's front end: sound in, the baseband of one tone and its levels out.
// 1. the sound is brought to a working rate of 6 to 12 kHz (where it is higher);
// 2. the pitch is found in the first seconds that hold a tone (PitchFinder), and placed
//    precisely by the coherence of the marks (FindFrequencyOffset); a back end that has
//    decoded marks places it again (retune);
// 3. the tone is moved to a complex baseband of about 500 samples per second (Downconverter),
//    kept as running sums (BasebandHistory);
// 4. the noise and the tone's level are tracked (LevelTracker), with windows as long as the
//    unit the back end has found.
// What it keeps does not grow with the length of the sound: the back end lets go of what it
// will not look at again (forget).
class ListenFrontEnd
{
public:
    explicit ListenFrontEnd(double sampleRate);
    ~ListenFrontEnd();

    // Takes sound; true when new baseband has come (it never does before the pitch is found).
    bool push(const float *samples, qsizetype count);
    // Ends the sound: a moment of silence pushes the last samples through the filters, and
    // where no pitch was found yet, the sound held is searched for one a last time. True when
    // new baseband has come.
    bool finish();

    double sampleRate() const { return m_rate; }
    double seconds() const { return m_seconds; }
    bool pitchFound() const { return m_pitchFound; }
    // The frequency the baseband is centred on, in Hz.
    double pitch() const { return m_downconverter.frequency(); }
    // Moves the baseband's centre by `hz` (the tone drifts); the phase runs on.
    void retune(double hz);
    // The frequency the baseband was centred on at baseband position `position` (of those held).
    double pitchAt(double position) const;
    // Listens near `hz` instead of looking for the strongest tone (a signal the user picked):
    // the first GivenPitchSeconds place it precisely, as a pitch found is. Before any sound.
    void setPitch(double hz);

    double basebandRate() const { return m_basebandRate; }
    // The range of units a sender may use (60 and 5 WPM, with a margin), in baseband samples.
    int shortestUnit() const { return m_shortestUnit; }
    int longestUnit() const { return m_longestUnit; }
    const BasebandHistory &history() const { return m_history; }

    // Brings the levels up to the newest baseband, with windows of `unit` samples.
    void trackLevels(int unit);
    // Starts the levels afresh from the oldest baseband held.
    void restartLevels();
    const LevelTracker &levels() const { return m_levels; }

    // Lets go of the baseband and the levels before position t.
    void forget(double before);

private:
    bool work(const float *samples, qsizetype count);
    bool tryPitch(bool last);
    double refinePitch(double pitch) const;
    void baseband(const float *samples, qsizetype count);

    double m_rate;
    double m_seconds = 0;
    std::unique_ptr<Decimator> m_toWorkingRate; // none when the rate is low already
    double m_workingRate;
    std::vector<float> m_working;

    PitchFinder m_pitchFinder;
    std::vector<float> m_pitchBuffer;
    bool m_pitchFound = false;
    double m_givenPitch = 0;
    Downconverter m_downconverter;
    // Where the downconverter's frequency changed: (baseband position, frequency), oldest first.
    std::deque<std::pair<qint64, double>> m_pitchTrack;
    double m_basebandRate;
    int m_shortestUnit, m_longestUnit;
    std::vector<std::complex<float>> m_samples;
    BasebandHistory m_history;
    LevelTracker m_levels;
};
