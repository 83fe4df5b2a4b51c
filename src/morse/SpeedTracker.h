#pragma once

#include "morse/SenderModel.h"

#include <QList>
#include <array>

// Follows a sender's speed and spacing from the lengths keyed so far.
//
// The unit is refitted after every character from the recent marks and element gaps: the unit
// that explains most of them as dots, dashes (a dash being `dash` units) and element gaps,
// recent lengths weighing more, lengths that fit no class at all not counting. Fitting a
// window instead of averaging each class separately lets a change of speed take over within
// a character or two (the new lengths soon outweigh the old ones and the fit jumps to them),
// while a single slow dash or a hesitation cannot move it. The element gaps keep the scale
// honest when a stretch holds only dots or only dashes.
//
// Spacing is followed in the same way but relative to the unit: the gaps after characters are
// fitted as character and word gaps (one word in four to five characters), so Farnsworth
// spacing, a character gap many units long, is learned within a few characters and survives
// changes of speed. Ratios (dash, element gap, word gap) and spreads are the sender's style and
// are learned slowly from the decided characters.
//
// After a pause much longer than a word gap the history counts for little: whoever keys next
// sets the unit afresh. The unit stays between 5 and 60 WPM.
class SpeedTracker
{
public:
    enum Kind
    {
        Dot,
        Dash,
        ElementGap,
        CharGap
    };
    struct Length
    {
        Kind kind;
        double ms;
    };
    // Lengths in ms: a press is a dot from `dot` (shorter ones are contact bounces), a dash
    // from `dash`; a silence ends the character from `charGap` and the word from `wordGap`.
    struct Thresholds
    {
        double dot, dash, charGap, wordGap;
    };

    // The speeds the unit stays within.
    static constexpr int FastestWpm = 60;
    static constexpr int SlowestWpm = 5;

    explicit SpeedTracker(int startWpm = 15);

    const SenderModel &model() const { return m_model; }
    int wpm() const;
    Thresholds thresholds() const;
    // The same while a character is being keyed: as long as the unit is unsettled (after
    // Start, a pause or a jump) the marks and gaps keyed so far count too, so a hand far from
    // the assumed speed is followed from its first elements on.
    Thresholds thresholds(const QList<double> &marks, const QList<double> &gaps) const;

    // A decided character: its marks (Dot or Dash) and the gaps between them (ElementGap, or
    // CharGap where it turned out to be two characters), in keying order.
    void learnCharacter(const QList<Length> &lengths);
    // The silence before a character, known when the press that ends it comes.
    void learnSpacing(double ms);

private:
    struct Sample
    {
        double logMs;
        bool mark;
        double weight; // lowered for the lengths before a pause
    };
    void forgetHistory();
    void fitUnit();
    double fitUnit(const QList<Sample> &samples) const; // log unit
    Thresholds thresholdsAt(double unit) const;
    void fitSpacing();
    void learnGapStyle(double logGapInUnits);
    void learnSpread(double logResidual, bool mark);
    void updateUnitSpread();

    SenderModel m_model;
    std::array<double, 3> m_levels; // log(length / unit) of dots, dashes and element gaps
    double m_markDeviation;         // mean absolute log residuals, for the spreads
    double m_gapDeviation;
    double m_unsettled;             // how unsure the unit is beyond what the samples say (log)
    QList<Sample> m_unitSamples;    // marks and element gaps, oldest first
    QList<Sample> m_spacingSamples; // log(gap / unit) of the gaps after characters
};
