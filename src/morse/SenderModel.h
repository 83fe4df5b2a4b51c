#pragma once

// What speed tracking believes about a sender's hand. Every length is a multiple of one unit
// (the length of a dot) and varies around it by a relative spread: a length of mean m is taken
// as m × (1 + N(0, spread)), the way a hand stretches and shortens whole elements.
struct SenderModel
{
    double unit = 80; // ms
    // Lengths in units.
    double dash = 3;
    double elementGap = 1;
    double charGap = 3;
    double wordGap = 7;
    // How much a length varies, relative to its mean: one figure for the marks and one for
    // the gaps (a hand often holds its marks steadier than its pauses), each learned from all
    // of its kinds at once, so it is steady enough to place the boundaries.
    double markSpread = 0.15;
    double gapSpread = 0.15;
    // How far (standard deviation of its logarithm) the unit of the next character may lie
    // from `unit`: large at the start and after a pause, small once the hand is known.
    double unitSpread = 1;
};

// Shares of the classes in Morse text, for the decisions between them: about as many dots as
// dashes; two element gaps for every gap after a character; one word in four to five
// characters.
inline constexpr double DotShare = 0.5;
inline constexpr double ElementGapShare = 0.7;
inline constexpr double CharGapShare = 0.78; // of the gaps after a character

// The cost of a length (negative log-likelihood up to a constant) in a class of mean `mean`
// (ms) and relative spread `spread`. Beyond three spreads it grows linearly, so one wild
// length weighs in but cannot outvote the rest of a character.
double LengthCost(double length, double mean, double spread);

// The length between two classes (mean1 < mean2) of the same relative spread at which both
// are equally likely, given their shares (share1 + share2 need not be 1).
double LengthBoundary(double mean1, double share1, double mean2, double share2, double spread);
