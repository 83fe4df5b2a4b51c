#pragma once

#include "listen/LevelTracker.h"
#include "listen/PitchFinder.h"
#include "listen/SequenceDecoder.h"
#include "morse/TimingModel.h"

// The numbers the listening chain is tuned by, each with its reason; numbers that must agree
// are derived from one another.
struct ListenTuning
{
    // --- The front end ---
    // The band kept before anything else: the highest pitch looked for, and room for the
    // sidebands of its keying and for the pitch to drift.
    static constexpr double PassEdgeHz = PitchFinder::HighestPitch + 200;
    // The input is decimated by a whole factor to the lowest rate at least this high. The low-pass
    // filter stops at that rate less the pass edge, so what lies beyond folds back above the pass
    // edge, out of the band, and the band keeps a margin of its own above the pass edge.
    static constexpr double MinWorkingRateHz = 6000;
    static_assert(MinWorkingRateHz - PassEdgeHz > PassEdgeHz);
    // How far the decimating filter attenuates: below the quantisation of 8-bit recordings.
    static constexpr double AttenuationDb = 60;
    // The pitch is looked for in the first seconds of sound (and again in the last half of
    // them and what follows, until a tone is found).
    static constexpr double PitchWindowSeconds = 8;
    // The spectrum's peak is placed again by the marks' coherence, within this range, then
    // within a finer one; marks shorter than this share of the planned filter are too short to
    // show a phase.
    static constexpr double PitchRefineCoarseHz = 10;
    static constexpr double PitchRefineFineHz = 2;
    static constexpr double PitchRefineShortestMark = 0.8;
    // A pitch given (picked by the user within a few hertz) is placed by the marks of the
    // first seconds: enough for a few characters.
    static constexpr double GivenPitchSeconds = 4;
    static_assert(GivenPitchSeconds <= PitchWindowSeconds);
    // The sender's unit is looked for between these (60 and 5 WPM, with a margin).
    static constexpr double ShortestUnitSeconds = 0.016;
    static constexpr double LongestUnitSeconds = 0.3;
    static_assert(ShortestUnitSeconds < UnitMs(60) / 1000 && LongestUnitSeconds > UnitMs(5) / 1000);
    // The seconds a back end waits for before it plans the sender's timing: enough for a few
    // characters at the slowest speeds.
    static constexpr double TimingWindowSeconds = 8;
    // Where nothing shows the speed yet, the unit of a common 20 WPM.
    static constexpr double StartUnitSeconds = UnitMs(20) / 1000;
    // --- Both back ends ---
    // A mark this many units long is a carrier, not an element: three times the longest dash,
    // so no element of the sender's makes one.
    static constexpr int CarrierUnits = 9;

    // --- The element-by-element back end ---
    // The baseband the element-by-element decoder keeps: its slicer looks back one filter length
    // (at most a unit at 5 WPM); the rest is a margin that costs little memory.
    static constexpr double ElementHistorySeconds = 4;
    // --- The whole-character back end: the search (SequenceDecoder) ---
    // Survivors of each step: the best Beam, and none further than BeamWidth below the best.
    static constexpr size_t Beam = 24;
    static constexpr double BeamWidth = 40;
    // How much the lengths of marks and of the gaps inside characters spread around their
    // nominal lengths (in the logarithm): hand-keyed timing, and the unit's estimate; the gaps
    // between characters and words spread more.
    static constexpr double Spread = 0.12;
    static constexpr double GapSpread = 0.3;
    // A sender whose word gaps are less than CloseGapsRatio times his character gaps is
    // modelled by his own spread of those gaps, this many times what his recent gaps show (a
    // few dozen gaps measure it roughly), and never less than a mark's: the spread of any hand
    // would put the boundary between the two among his word gaps. (Where the decoding errs,
    // in deep noise, a gap read longer or shorter than sent is better taken in by the wide
    // spread: it stays where the classes lie far apart.)
    static constexpr double CloseGapsRatio = 2.1;
    static constexpr double GapSpreadMargin = 1.5;
    static constexpr double LeastGapSpread = Spread;
    // The lengths looked at, in units or as shares of the nominal length: wide enough that a
    // hand's spread of several Spreads still fits, narrow enough that a dot is never read where
    // only a dash or a gap can be.
    struct Window
    {
        double low, high;
    };
    static constexpr Window DotWindow{0.5, 2.0};
    static constexpr Window ElementGapWindow{0.3, 2.6};
    static constexpr double DashWindowLow = 0.6;
    // The longest mark looked for: a dash half as long again as the sender's.
    static constexpr double LongestMarkUnits = 4.5;
    static_assert(CarrierUnits > LongestMarkUnits);
    // Character gaps from this many units to CharGapWindowHigh times the word-gap boundary
    // (beyond it a gap is a word gap or a pause).
    static constexpr double CharGapWindowLowUnits = 1.4;
    static constexpr double CharGapWindowHigh = 1.3;
    // The gaps the model takes, in units: a character gap at least LeastCharGap, every gap
    // within MaxGapUnits; a change smaller than GapModelTolerance is not worth rebuilding the
    // tables for.
    static constexpr double LeastCharGap = 2;
    static constexpr int MaxGapUnits = 60;
    static constexpr double GapModelTolerance = 0.02;
    // Live, a character is given once every path the search may still continue agrees on it,
    // leaving out the paths this far (in nats) below the best of their step: odds under one in
    // four hundred are not waited for (waiting for rarer ones made the characters of a weak
    // signal come later without making them any righter).
    static constexpr double AgreementMargin = 6;
    // Where the level fades faster than it is followed (LevelTracker::Level::fading), a mark
    // may be WeakMarkGain of the level or less: up to WeakMarkShare of the marks are believed
    // to be. In steady noise none are (the share would let noise pass for faint marks).
    static constexpr double WeakMarkGain = 0.5;
    static constexpr double WeakMarkShare = 0.02;
    // A carrier is rare, so Morse that fits is always read as Morse: its prior, in nats.
    static constexpr double CarrierCost = 20;
    // The prior probability of what lies outside the dictionary: a code it lacks.
    static constexpr double OffTreePrior = 1e-4;

    // --- The whole-character back end: following the sender ---
    // The unit is planned by decoding the first seconds under units a step apart from the
    // shortest to the longest, then under finer steps around the best.
    static constexpr double PlanCoarseStep = 1.2;
    static constexpr double PlanFineSpan = 1.15; // the coarse step's neighbours, and a margin
    static constexpr double PlanFineStep = 1.05;
    static_assert(PlanFineSpan * PlanFineSpan > PlanCoarseStep);
    // Marks a plan needs; a clip shorter than the timing window needs fewer (TEST has six).
    static constexpr size_t PlanMarks = 8;
    static constexpr size_t ClipPlanMarks = 5;
    // The timing follows the last decoded marks, leaving out those of the last units, which may
    // still change; the gaps between characters and words come from a longer stretch (a word
    // gap comes once in several characters), and from at least this many long gaps.
    static constexpr size_t TimingMarks = 24;
    static constexpr size_t GapMarks = SequenceDecoder::KeptMarks;
    static_assert(TimingMarks <= SequenceDecoder::KeptMarks);
    static constexpr double SettledUnits = 8;
    static constexpr qsizetype GapsToFollow = 6;
    // Where the gaps show one kind only, a gap this long or longer is a word gap.
    static constexpr double CharOrWordGapUnits = 5;
    // A word gap is always read as longer than a character gap by this much (followed and
    // modelled alike).
    static constexpr double LeastWordToCharGap = 1.5;
    // Each time, the timing moves this share of the way to what the marks show: every decoded
    // length leans on the unit it was decoded with.
    static constexpr double TimingGain = 0.4;
    // ... every few units; the level's scale and the phase's coherence every few more, from at
    // least LevelMarks marks; neither belief is ever certain, and the level's scale stays
    // within a factor of MostLevelRatio in power.
    static constexpr int TimingUnits = 2;
    static constexpr int LevelUnits = 8;
    static constexpr int LevelMarks = 8;
    static constexpr double LeastCoherence = 0.02;
    // Whether the tone turns within a mark is seen in marks longer than a unit, from at least
    // TurningMarks of them; that belief too is never certain.
    static constexpr int TurningMarks = 4;
    static constexpr double LeastTurning = 0.02;
    static constexpr double MostLevelRatio = 2;
    // Silence after which the timing is planned afresh, in units, and at least two word gaps.
    static constexpr double PauseUnits = 12;
    static constexpr double PauseWordGaps = 2;
    // How often the pitch is placed again, from the marks of the last PitchMarksSeconds (at
    // most as many as the decoder keeps, at least MinPitchMarks, each at least PitchShortestMark
    // units long); the search reaches PitchRangeHz either side. The oscillator follows a straight
    // line through the last PitchPoints placings (a transmitter drifts steadily as it warms),
    // whose slope is believed up to MaxDriftHzPerSecond, twice the 30 Hz a minute of a
    // drifting transmitter.
    static constexpr double TuningSeconds = 2;
    static constexpr double PitchMarksSeconds = 6;
    static constexpr size_t PitchMarks = SequenceDecoder::KeptMarks;
    static constexpr size_t MinPitchMarks = 8;
    static constexpr double PitchShortestMark = 0.5;
    static constexpr double PitchRangeHz = 4;
    static constexpr size_t PitchPoints = 8;
    static constexpr double MaxDriftHzPerSecond = 1;
    // The cleanest tone the decoder believes: 30 dB above the noise in 50 ms (a dot at 24 WPM).
    // Below that floor (or with no noise at all, in a rendered file) every decision would rest
    // on rounding errors.
    static constexpr double MaxSnr = 1000;
    static constexpr double MaxSnrSeconds = 0.05;
    // The least noise believed beside a tone of `amplitude` per sample, at `rate` samples per
    // second (as LevelTracker::noise gives it).
    static constexpr double LeastNoise(double amplitude, double rate)
    {
        return amplitude * amplitude * MaxSnrSeconds * rate / MaxSnr;
    }
    // The baseband the sequence decoder keeps behind its position: the level centred on a step
    // looks back half the level tracker's window, and the settled marks that follow the timing
    // and the pitch lie up to 8 units back (2 s at 5 WPM); the rest is a margin.
    static constexpr double SequenceHistorySeconds = 4;
    static_assert(SequenceHistorySeconds >
                  LevelTracker::Seconds / 2 + SettledUnits * UnitMs(5) / 1000);
    // The silence that pushes the last samples through the filters at the end: longer than the
    // delay of the decimator and the downconverter together.
    static constexpr double FlushSeconds = 0.25;
};
