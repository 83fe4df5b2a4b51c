#pragma once

#include "morse/TimingModel.h"

// What speed tracking believes about a sender's hand: the unit (the length of a dot), the
// rhythm in units, and how much its lengths vary. A length of mean m spreads around it in
// proportion to m (LengthCost).
struct SenderModel : MorseRhythm
{
    double unit = 80; // ms
    // How much a length varies, relative to its mean: one figure for the marks and one for
    // the gaps (a hand often holds its marks steadier than its pauses), each learned from all
    // of its kinds at once, so it is steady enough to place the boundaries.
    double markSpread = 0.15;
    double gapSpread = 0.15;
    // How far (standard deviation of its logarithm) the unit of the next character may lie
    // from `unit`: large at the start and after a pause, small once the hand is known.
    double unitSpread = 1;
};
