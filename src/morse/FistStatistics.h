#pragma once

#include "morse/SpeedTracker.h"

#include <QString>
#include <array>

// The figures of a sender's fist since Start: the dash/dot ratio and how much dots, dashes,
// element gaps and character gaps vary, each as a percentage of the unit. Every length is
// taken in the unit of its moment (so a change of speed does not count as spread), and the
// figures are relative to the mean dot.
class FistStatistics
{
public:
    struct Figures
    {
        int count = 0;      // marks seen
        double meanDot = 0; // in the unit of the lengths added
        double dashDotRatio = 0;
        double dotSpread = 0; // percent of the unit
        double dashSpread = 0;
        double elementGapSpread = 0;
        double charGapSpread = 0;
    };

    void clear() { m_sums = {}; }
    // A length of `units` units (its length divided by the unit of its moment).
    void add(SpeedTracker::Kind kind, double units);
    Figures figures() const;

    // For the command line: one line of words per figure.
    static QString describe(const Figures &f, int wpm);
    // For the window, which has no sentences for them: numbers and symbols only.
    static QString symbols(const Figures &f);

private:
    struct Sum
    {
        double n = 0, sum = 0, squares = 0;
    };
    std::array<Sum, 4> m_sums{};
};
