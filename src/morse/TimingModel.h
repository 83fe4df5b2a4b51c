#pragma once

#include <QtGlobal>

// The one model of Morse timing that every part of the program uses: the keying decoder and
// speed tracking, the keyer, the listening decoders, playback and rendering, the tests and the
// benchmarks.
//
// Speed: words per minute by the word "PARIS " (50 units), so a unit, the length of a dot,
// lasts 60 000 ms / (50 × WPM) = 1200 / WPM ms.
// Rhythm: a dash is 3 units, every element is followed by 1 unit of silence inside a character,
// 3 between characters and 7 between words. Farnsworth spacing keeps the characters at their
// speed and stretches the gaps between characters and words to a slower overall speed.
// Classes: dots and dashes, element, character and word gaps come in typical shares, and a
// length of a class varies in proportion to its mean, with a tail that grows linearly beyond
// TailSpreads, so one wild length weighs in but cannot outvote the rest of a character.

// "PARIS " is 50 units: a unit at 1 WPM lasts 60 000 ms / 50.
inline constexpr double UnitMsAtOneWpm = 60000.0 / 50;
// The length of a unit in ms at `wpm` words per minute, and the speed of a unit of `unitMs`.
constexpr double UnitMs(double wpm)
{
    return UnitMsAtOneWpm / wpm;
}
constexpr double WpmOfUnit(double unitMs)
{
    return UnitMsAtOneWpm / unitMs;
}
// A unit in whole nanoseconds at a whole speed (at least 1 WPM), for the clocks of the keyer
// and the keying decoder.
qint64 UnitNs(int wpm);

// The lengths of a sender's elements and gaps in units, a dot being one unit.
struct MorseRhythm
{
    double dash = 3;
    double elementGap = 1;
    double charGap = 3; // from the end of a character's last element to the next character
    double wordGap = 7;
};
inline constexpr MorseRhythm StandardRhythm{};

// Characters at `wpm`, the gaps between characters and words stretched so that "PARIS " takes
// as long as at `overallWpm` (the standard rhythm when that is not slower): the time the word
// gains is shared out over its 19 units of spacing, 3/19 to each character gap and 7/19 to the
// word gap.
MorseRhythm FarnsworthRhythm(double wpm, double overallWpm);

// Shares of the classes in Morse text, for the decisions between them: about as many dots as
// dashes; two element gaps for every gap after a character; one word in four to five
// characters.
inline constexpr double DotShare = 0.5;
inline constexpr double ElementGapShare = 0.7;
inline constexpr double CharGapShare = 0.78; // of the gaps after a character
inline constexpr double WordGapShare = 1 - CharGapShare;

// How many spreads off its mean a length may lie before its cost grows only linearly.
inline constexpr double TailSpreads = 3;

// Two shapes of spread, each where it measured best. A hand keys a length of mean m as
// m × (1 + N(0, spread)): speed tracking and the keying decoder weigh lengths so (LengthCost).
// The listening decoders measure lengths off a noisy signal on a grid that follows an
// estimated unit, whose errors are factors: there a length's logarithm spreads normally around
// log m (LogLengthCost). Each decoder is measured by its benchmark with the other shape, and
// does worse.

// The cost (negative log-likelihood up to a constant) of a length in a class of mean `mean`
// and relative spread `spread`.
double LengthCost(double length, double mean, double spread);
// The length between two classes (mean1 < mean2) of the same relative spread at which both
// are equally likely, given their shares (share1 + share2 need not be 1).
double LengthBoundary(double mean1, double share1, double mean2, double share2, double spread);

// The same with the logarithm of the length spreading by `spread`, as a density of the length
// (so that the costs of different ways to cut the same time into lengths compare).
double LogLengthCost(double length, double mean, double spread);
double LogLengthBoundary(double mean1, double share1, double mean2, double share2, double spread);

// The lengths (or thresholds) of keying and playback in milliseconds, as the parameter table
// gives them after scaling by the time mode: the one settings type for timing. Its defaults
// are the table's default rows.
struct MorseTimings
{
    qint64 DotTime = 500;
    qint64 DashTime = 1500;
    qint64 RejectTime = 2000; // playback: the silence after every element
    qint64 CharGapTime = 2500;
    qint64 WordGapTime = 3500;
    qint64 ExtOnTime = 5000;
    qint64 ExtOffTime = 6000;
};

// Standard timing at `wpm` words per minute, Farnsworth below an overall speed `overallWpm`,
// as the table's dot, dash, reject (element gap), character gap and word gap rows give it to
// playback in milliseconds: the character gap row is what follows the element gap, the word
// gap row what follows both. Lengths are rounded to whole milliseconds.
MorseTimings StandardTimings(int wpm, int overallWpm);
