#pragma once

#include "listen/LevelTracker.h"
#include "listen/PitchFinder.h"
#include "morse/TimingModel.h"

// The numbers the listening chain's front end and its element-by-element decoder are tuned by,
// each with its reason; numbers that must agree are derived from one another.
struct ListenTuning
{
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
    // Where nothing shows the speed yet, the unit of a common 20 WPM.
    static constexpr double StartUnitSeconds = UnitMs(20) / 1000;
    // The baseband the element-by-element decoder keeps: its slicer looks back one filter length
    // (at most a unit at 5 WPM); the rest is a margin that costs little memory.
    static constexpr double ElementHistorySeconds = 4;
    // The baseband the sequence decoder keeps behind its position: the level centred on a step
    // looks back half the level tracker's window, and the settled marks that follow the timing
    // and the pitch lie up to 8 units back (2 s at 5 WPM); the rest is a margin.
    static constexpr double SequenceHistorySeconds = 4;
    static_assert(SequenceHistorySeconds > LevelTracker::Seconds / 2 + 8 * UnitMs(5) / 1000);
    // The silence that pushes the last samples through the filters at the end: longer than the
    // delay of the decimator and the downconverter together.
    static constexpr double FlushSeconds = 0.25;
};
