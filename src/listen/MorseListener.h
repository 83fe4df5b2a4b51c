#pragma once

#include "listen/BasebandHistory.h"
#include "listen/Decimator.h"
#include "listen/Downconverter.h"
#include "listen/LevelTracker.h"
#include "listen/MarkSlicer.h"
#include "listen/MarkSpaceClassifier.h"
#include "listen/MorseCodeTree.h"
#include "listen/PitchFinder.h"
#include "listen/SequenceDecoder.h"

#include <QByteArray>
#include <deque>
#include <memory>

// What the decoder hears at the moment.
struct ListenStatus
{
    double seconds = 0;    // of sound taken in
    double pitch = 0;      // Hz; 0 until a tone is found
    double levelDb = 0;    // power of the tone while keyed, dB relative to a full-scale sine
    double noiseDb = 0;    // power of the noise within 3 kHz, on the same scale
    double wpm = 0;        // the sender's speed (PARIS: a unit lasts 1200 / WPM ms)
    qint64 characters = 0; // decoded so far
};

// Decodes Morse from sound, in one pass over blocks of any size and in memory that does not
// grow with the length of the sound (only the text does):
// 1. the sound is brought to a working rate of 6 to 12 kHz (where it is higher);
// 2. the pitch is found in the first seconds that hold a tone (PitchFinder), and placed
//    precisely by the coherence of the marks (FindFrequencyOffset);
// 3. the tone is moved to a complex baseband of about 500 samples per second (Downconverter);
// 4. the noise and the tone's level are tracked (LevelTracker); a matched filter as long as
//    the sender's unit cuts the baseband into marks and spaces (MarkSlicer), and the timing of
//    the sender is estimated from them (MarkSpaceClassifier);
// 5. the decoding proper looks at the baseband again: a Viterbi search over marks, gaps and
//    the dictionary's codes on a grid that follows the unit (SequenceDecoder). It runs a few
//    seconds behind, so the estimates it uses are centred on what it decodes.
// The first seconds wait until the pitch and the timing are known, so the start decodes as
// well as the rest.
class MorseListener
{
public:
    MorseListener(const TMorseCodesArray &dictionary, QByteArray unknownSymbol, double sampleRate);
    ~MorseListener();

    void push(const float *samples, qsizetype count);
    // Ends the sound: everything left is decoded.
    void finish();

    // The text decoded since the last call; words are separated by one space, and there is
    // none before the first word or after the last.
    QByteArray takeText();
    ListenStatus status() const;
    // The speed averaged over all marks (0 without any).
    double averageWpm() const;

private:
    struct MarkRecord
    {
        double end;     // of the mark, in baseband samples
        double unit;    // estimated from the marks up to this one
        double charGap; // in units
        double wordGap; // in units
    };
    struct Model
    {
        double unit, charGap, wordGap, amplitude, noise;
    };

    void work(const float *samples, qsizetype count);
    void tryPitch(bool last);
    double refinePitch(double pitch) const;
    int planFilterLength(const BasebandHistory &history) const;
    void baseband(const float *samples, qsizetype count);
    void planTiming();
    void slice(bool last);
    void decode(bool last);
    Model modelAt(double position) const;
    void output(const std::vector<DecodedCharacter> &characters);

    const TMorseCodesArray &m_dictionary;
    QByteArray m_unknown;
    MorseCodeTree m_tree;
    double m_rate;
    std::unique_ptr<Decimator> m_toWorkingRate; // none when the rate is low already
    double m_workingRate;
    std::vector<float> m_working;

    PitchFinder m_pitchFinder;
    std::vector<float> m_pitchBuffer;
    bool m_pitchFound = false;
    Downconverter m_downconverter;
    double m_basebandRate;
    int m_shortestUnit, m_longestUnit; // in baseband samples
    std::vector<std::complex<float>> m_samples;
    BasebandHistory m_history;

    bool m_timingFound = false;
    LevelTracker m_levels;
    MarkSlicer m_slicer;
    MarkSpaceClassifier m_classifier;
    std::vector<KeyingRun> m_runs;
    std::deque<MarkRecord> m_records;

    SequenceDecoder m_sequence;
    double m_gridPosition = 0;
    bool m_finished = false;

    QByteArray m_text;
    bool m_spacePending = false;
    qint64 m_characters = 0;
    double m_seconds = 0;
    double m_wpmSum = 0;
    qint64 m_wpmCount = 0;
};
