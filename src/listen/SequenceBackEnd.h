#pragma once

#include "listen/ListenBackEnd.h"
#include "listen/ListenFrontEnd.h"
#include "listen/MorseCodeTree.h"
#include "listen/SequenceDecoder.h"

#include <deque>
#include <vector>

// Decides whole characters and words: a Viterbi search over marks, gaps and the dictionary's
// codes decodes the baseband on a grid that follows the sender's unit (SequenceDecoder). It
// runs a second behind the sound, so the levels it uses are centred on what it decodes. A tone
// that does not stop for many units is a carrier, not Morse, and gives no text.
// It follows the sender (SequenceBackEndFollow.cpp): the first unit is the one under which the
// first seconds decode most likely, and so is the unit after every pause; in between, the unit
// and the character and word gaps come from the marks already decoded (EstimateTiming), which
// stay right at signal-to-noise ratios where marks cut by a threshold would not; the decoded
// marks also calibrate the tone's level, show whether the tone keeps its phase from element
// to element, and place the pitch again every few seconds. The first seconds wait until the
// timing is known, so the start decodes as well as the rest.
class SequenceBackEnd : public ListenBackEnd
{
public:
    // `live`: characters as soon as the search agrees on them, levels as measured so far
    // (MorseListener::Pace).
    SequenceBackEnd(ListenFrontEnd &front, const TMorseCodesArray &dictionary,
                    QByteArray unknownSymbol, bool live = false);

    void decode(bool last) override;
    QByteArray takeText() override;
    BackEndStatus status() const override;

private:
    struct Model
    {
        double amplitude, noise;
        double fading = 0; // LevelTracker::Level::fading
    };

    // Keeps the unit as it was where fewer than `leastMarks` marks decode.
    void planTiming(const BasebandHistory &stretch, size_t leastMarks);
    void startDecoding();
    // Moves the unit by `gain` of the way to what the decoded marks show.
    void followTiming(const SequenceDecoder &decoder, double before, double gain);
    void followGaps(const SequenceDecoder &decoder, double before, double gain);
    void followLevels(double before);
    void followPitch();
    // Moves the oscillator along the drift followed, up to the newest baseband.
    void followDrift();
    void everyUnit();
    Model levelAt(double position) const;
    void output(const std::vector<DecodedCharacter> &characters);

    ListenFrontEnd &m_front;
    bool m_live;
    MorseCodeTree m_tree;
    SequenceDecoder m_sequence;

    // The sender's timing: the unit in baseband samples, the gaps in units.
    bool m_timingFound = false;
    double m_unit = 0;
    double m_charGap = 3, m_wordGap = 7;
    double m_gapSpread;       // how much they spread, in the logarithm
    double m_levelScale = 1;  // what the level tracker's amplitudes are to be multiplied by
    double m_coherence = 0.5; // the belief that the tone keeps its phase between elements
    double m_turning = 0.5;   // the belief that the tone turns within a mark

    double m_gridPosition = 0;
    double m_lastTuning = 0; // where the pitch was last placed
    // The pitch as the marks placed it: (seconds of baseband, Hz), oldest first; how fast the
    // oscillator follows its drift (Hz a second), and up to where of the baseband it has.
    std::deque<std::pair<double, double>> m_pitchPoints;
    double m_drift = 0;
    qint64 m_driftUntil = 0;
    double m_pauseAfter = -1; // the end of the last mark before the last pause seen
    double m_replanAt = -1;   // where a pause asks for the timing to be planned afresh
    double m_timingSince = 0; // where the timing was last planned
    qint64 m_steps = 0;

    QByteArray m_text;
    bool m_spacePending = false;
    qint64 m_characters = 0;
    SpeedAverage m_speed;
};
