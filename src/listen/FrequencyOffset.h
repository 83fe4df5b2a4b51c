#pragma once

#include "listen/BasebandHistory.h"
#include "listen/MarkSlicer.h"

#include <vector>

// How far the tone lies from the baseband's 0 Hz: the offset at which the marks' samples add
// up most coherently (the sum, over marks, of the power of each mark's samples turned back by
// the offset: the likelihood of the offset for a tone whose phase may jump between elements),
// searched within ±range Hz and refined between steps by a parabola. Marks shorter than
// `shortest` samples are left out; 0 without any mark.
double FindFrequencyOffset(const BasebandHistory &history, const std::vector<KeyingRun> &runs,
                           double rate, double shortest, double range);
