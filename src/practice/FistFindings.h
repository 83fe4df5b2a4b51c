#pragma once

#include "practice/FistPicture.h"

#include <QList>
#include <QString>

class PracticeTexts;

// What a fist picture tells the learner, the figure that matters first.
struct FistFinding
{
    enum Kind
    {
        DashRatio, // value: the dashes' median length in dots
        Short,     // a gap class shorter than ideal; value: its median in units
        Long,      // a gap class longer than ideal; value: its median in units
        Uneven,    // a class that strays; value: its spread in percent
        CloseToIdeal,
    };
    Kind kind;
    FistClass what = FistClass::Dot;
    double value = 0;
    friend bool operator==(const FistFinding &, const FistFinding &) = default;
};

// A class is judged from this many lengths on: fewer say little about a hand.
inline constexpr qsizetype FistMinLengths = 3;
// A gap class is short or long when its median lies more than 25 % from the ideal (on a
// logarithmic scale: below 0.8 or above 1.25 times it), uneven when its spread is above 20 %.
inline constexpr double FistLengthTolerance = 1.25;
inline constexpr double FistSpreadTolerance = 0.2;
// Dashes this far from three dots long are close enough to read as dashes at once.
inline constexpr double FistDashRatioLow = 2.5;
inline constexpr double FistDashRatioHigh = 3.5;

// The dash/dot ratio when there are dots and dashes; each gap class short or long; each class
// that strays; or, when nothing is off, that the timing is close to the ideal.
QList<FistFinding> FistFindings(const FistPicture &picture);

// A finding in words of the interface's language ("Your dashes are 2.6 dots long.").
QString FistFindingText(const FistFinding &finding, const PracticeTexts &texts);
// The name of a class as the picture and the findings use it ("character gaps").
QString FistClassName(FistClass c, const PracticeTexts &texts);
