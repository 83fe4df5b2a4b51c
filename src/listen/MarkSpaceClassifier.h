#pragma once

#include <QByteArray>
#include <QList>
#include <deque>
#include <optional>

class TMorseCodesArray;

// The timing of a sender as seen in recent marks and gaps, in the unit the durations came in.
struct TimingEstimate
{
    double unit = 0; // one dot as sent: half the period of a dot and the gap after it
    double dot = 0;  // typical lengths as measured
    double dash = 0;
    double elementGap = 0; // the gap inside a character
    double charGap = 0;    // longer under Farnsworth spacing
    double wordGap = 0;
    int gapClasses = 0;   // how many of character and word gaps were in view (the others
                          // are assumed: 3 and 7 units, or 3/7 and 7/3 of the one seen)
    double gapSpread = 0; // how much those gaps spread within their classes (the standard
                          // deviation of their logarithms; 0 with fewer than two of a class)

    // Boundaries between the classes: where both are equally likely (LogLengthBoundary).
    double markBoundary() const;
    double charGapBoundary() const;
    double wordGapBoundary() const;
};

// Estimates the timing from the last marks and gaps: the marks split in two clusters
// (logarithms split where the two classes are most distinct: dots and dashes), the short gaps
// give the element gap, and the gaps longer than two units split again into character and
// word gaps, so stretched (Farnsworth) spacing is learnt rather than assumed: two classes where
// their typical lengths differ much, or where they stand well apart for how little each
// spreads (a hand that sends word gaps of 5 units beside character gaps of 3.5). With only one
// class of marks in view, the previous unit (or, without one, the element gap) tells whether
// they are dots or dashes. Empty when there are too few marks to tell.
std::optional<TimingEstimate> EstimateTiming(const std::deque<double> &marks,
                                             const std::deque<double> &gaps, double previousUnit);

// Decodes Morse from the durations of marks (key down, tone on) and spaces alone: each mark is
// a dot or a dash and each space an element, character or word gap by the timing estimated
// from the recent ones, so the speed is followed as it changes. Until enough marks have been
// seen to estimate the timing, durations wait and are then decided together. Codes are looked
// up in the dictionary; a code it lacks gives the unknown symbol. Words are separated by one
// space, with no space before the first or after the last.
class MarkSpaceClassifier
{
public:
    MarkSpaceClassifier(const TMorseCodesArray &dictionary, QByteArray unknownSymbol);

    void mark(double length);
    void space(double length);
    // Ends the last character.
    void finish();

    // The text decided since the last call.
    QByteArray takeText();
    // The characters decided so far.
    qint64 characters() const { return m_characters; }
    // The current estimate, once there is one.
    std::optional<TimingEstimate> estimate() const { return m_estimate; }

private:
    struct Duration
    {
        bool mark;
        double length;
    };
    void remember(const Duration &d);
    void decide(const Duration &d);
    void endCharacter(bool endsWord);

    const TMorseCodesArray &m_dictionary;
    QByteArray m_unknown;
    std::deque<double> m_marks;
    std::deque<double> m_gaps;
    std::optional<TimingEstimate> m_estimate;
    QList<Duration> m_waiting;
    QByteArray m_code;
    QByteArray m_text;
    bool m_spacePending = false;
    qint64 m_characters = 0;
};
