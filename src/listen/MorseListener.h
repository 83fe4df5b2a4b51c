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
#include <memory>

// What the decoder hears at the moment.
struct ListenStatus
{
    double seconds = 0;        // of sound taken in
    double pitch = 0;          // Hz; 0 until a tone is found
    double levelDb = 0;        // power of the tone while keyed, dB relative to a full-scale sine
    double noiseDb = 0;        // power of the noise within 3 kHz, on the same scale (measured
                               // beside the tone, where a strong tone's keying adds a little)
    double wpm = 0;            // the sender's speed (WpmOfUnit)
    qint64 characters = 0;     // decoded so far
    double carrierSeconds = 0; // of steady tone without keying (a carrier is not Morse)
};

// Decodes Morse from sound, in one pass over blocks of any size and in memory that does not
// grow with the length of the sound (only the text does):
// 1. the sound is brought to a working rate of 6 to 12 kHz (where it is higher);
// 2. the pitch is found in the first seconds that hold a tone (PitchFinder), and placed
//    precisely by the coherence of the marks (FindFrequencyOffset);
// 3. the tone is moved to a complex baseband of about 500 samples per second (Downconverter);
// 4. the noise and the tone's level are tracked (LevelTracker);
// 5. a Viterbi search over marks, gaps and the dictionary's codes decodes the baseband on a
//    grid that follows the sender's unit (SequenceDecoder). It runs a second behind, so the
//    levels it uses are centred on what it decodes. A tone that does not stop for many units
//    is a carrier, not Morse, and gives no text.
// The decoder follows the sender (MorseListenerFollow.cpp): the first unit is the one under
// which the first seconds decode most likely, and so is the unit after every pause; in
// between, the unit and the character and word gaps come from the marks already decoded
// (EstimateTiming), which stay right at signal-to-noise ratios where marks cut by a threshold
// would not; the decoded marks also calibrate the tone's level, show whether the tone keeps
// its phase from element to element, and place the pitch again every few seconds.
// The first seconds wait until the pitch and the timing are known, so the start decodes as
// well as the rest.
class MorseListener
{
public:
    // What the decoder decides on: whole characters and words (the Viterbi search), or each
    // element by itself, as classic decoders do (marks cut by the matched filter and a
    // threshold, then the timing classifier): faster, and worse in noise.
    enum class Decisions
    {
        Characters,
        Elements
    };

    MorseListener(const TMorseCodesArray &dictionary, QByteArray unknownSymbol, double sampleRate,
                  Decisions decisions = Decisions::Characters);
    ~MorseListener();

    void push(const float *samples, qsizetype count);
    // Ends the sound: everything left is decoded.
    void finish();

    // The text decoded since the last call; words are separated by one space, and there is
    // none before the first word or after the last.
    QByteArray takeText();
    ListenStatus status() const;
    // The speed averaged over the time decoded (0 before any).
    double averageWpm() const;

private:
    struct Model
    {
        double amplitude, noise;
    };

    void work(const float *samples, qsizetype count);
    void tryPitch(bool last);
    double refinePitch(double pitch) const;
    void baseband(const float *samples, qsizetype count);
    void planTiming(const BasebandHistory &stretch);
    void startDecoding();
    // Moves the unit by `gain` of the way to what the decoded marks show.
    void followTiming(const SequenceDecoder &decoder, double before, double gain);
    void followGaps(const SequenceDecoder &decoder, double before, double gain);
    void followLevels(double before);
    void followPitch();
    void everyUnit();
    void decode(bool last);
    void decideElements(bool last);
    // Element by element: a mark far too long for an element is a carrier, and counts as
    // silence.
    // The speed of a unit of `unit` baseband samples.
    double wpmOf(double unit) const;
    bool isCarrier(const KeyingRun &run, double unit) const;
    Model levelAt(double position) const;
    void output(const std::vector<DecodedCharacter> &characters);

    const TMorseCodesArray &m_dictionary;
    Decisions m_decisions;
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

    // The sender's timing: the unit in baseband samples, the gaps in units.
    bool m_timingFound = false;
    double m_unit = 0;
    double m_charGap = 3, m_wordGap = 7;
    double m_levelScale = 1;  // what the level tracker's amplitudes are to be multiplied by
    double m_coherence = 0.5; // the belief that the tone keeps its phase between elements
    LevelTracker m_levels;

    SequenceDecoder m_sequence;
    MarkSlicer m_slicer;              // element by element: the marks and spaces,
    MarkSpaceClassifier m_classifier; // and their text
    std::vector<KeyingRun> m_runs;
    double m_carrierLength = 0; // element by element, in baseband samples
    double m_gridPosition = 0;
    double m_lastTuning = 0;  // where the pitch was last placed
    double m_pauseAfter = -1; // the end of the last mark before the last pause seen
    double m_replanAt = -1;   // where a pause asks for the timing to be planned afresh
    double m_timingSince = 0; // where the timing was last planned
    qint64 m_steps = 0;
    bool m_finished = false;

    QByteArray m_text;
    bool m_spacePending = false;
    qint64 m_characters = 0;
    double m_seconds = 0;
    double m_wpmSum = 0;
    qint64 m_wpmCount = 0;
};
