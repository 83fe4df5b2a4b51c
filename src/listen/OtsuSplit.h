#pragma once

#include <cstddef>
#include <vector>

// Where a sorted list of values is best cut in two: the cut with the largest between-class
// variance (Otsu's threshold for grey levels). `at` is the size of the low class.
struct OtsuSplit
{
    size_t at = 0;
    double lowMean = 0, highMean = 0;
    double betweenVariance = 0; // w (1 - w) (highMean - lowMean)^2, w the low class's share
};

// Needs at least two values, ascending; fewer give the empty split.
OtsuSplit SplitByOtsu(const std::vector<double> &sorted);
