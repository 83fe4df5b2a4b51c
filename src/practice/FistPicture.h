#pragma once

#include "morse/KeyedLength.h"

#include <QJsonObject>
#include <QList>
#include <array>

enum class FistClass
{
    Dot,
    Dash,
    ElementGap,
    CharacterGap,
    WordGap,
};
inline constexpr int FistClassCount = 5;

// The ideal length of a class in units: dots and element gaps 1, dashes and character gaps 3,
// word gaps 7.
double FistIdealUnits(FistClass c);
inline bool FistClassIsMark(FistClass c)
{
    return c == FistClass::Dot || c == FistClass::Dash;
}

// The lengths of one class and where they lie.
struct FistCluster
{
    QList<double> units; // ascending
    double median = 0;
    // How far the lengths stray: half their interquartile range, as a share of the median.
    double spread = 0;
};

// Every mark and gap of an exercise in units of the tracked speed, sorted into dots and
// dashes, element, character and word gaps. The boundaries between classes are the sender's
// own: the split of the lengths with the least spread within both sides (on a logarithmic
// scale, where a dash three dots long lies as far from the dot as a character gap from the
// element gap), looked for near the ideal boundary. A split that leaves two sides not clearly
// apart (their medians less than 1.5 times apart, or most of the spread left within them:
// uneven dots with a few long ones) is no boundary at all: the ideal one is taken instead, so a
// fist that has no element gaps, or no word gaps, is not cut in two.
struct FistPicture
{
    std::array<FistCluster, FistClassCount> clusters;
    double markBoundary = 2;       // dots below, dashes from here on
    double elementGapBoundary = 2; // element gaps below, character gaps from here on
    double wordGapBoundary = 5;    // word gaps from here on
    int pauses = 0;                // gaps left out: far longer than a word gap

    const FistCluster &cluster(FistClass c) const { return clusters[size_t(c)]; }
    bool isEmpty() const;
};

// A gap longer than this many units is a pause (the learner looking at the text), not spacing.
inline constexpr double FistPauseUnits = 20;

FistPicture DrawFistPicture(const QList<KeyedLength> &lengths);

// The figures of a picture as an exercise record keeps them: per class ("dots", "dashes",
// "elementGaps", "characterGaps", "wordGaps") the count, median and spread of the lengths in
// units, and the number of pauses left out.
QJsonObject FistFigures(const FistPicture &picture);
