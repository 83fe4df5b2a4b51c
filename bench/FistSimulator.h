#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <random>

class TMorseCodesArray;

// A simulated hand on a straight key, seeded: the ideal timing of a text at a speed that may
// drift or sweep, optionally with Farnsworth spacing, every length multiplied by
// (1 + N(0, sigma)), and now and then a contact bounce.
struct FistOptions
{
    double wpm = 20;   // character speed (at the first character)
    double endWpm = 0; // > 0: linear drift from wpm to endWpm over driftChars characters
    int driftChars = 200;
    double sweepLowWpm = 0; // > 0: cosine sweep wpm -> sweepLowWpm -> wpm every sweepChars
    int sweepChars = 500;
    double farnsworthWpm = 0; // > 0: overall speed, the gaps between characters and words stretched
    double sigma = 0;
    double bounceRate = 0; // share of presses that bounce (at the make or in the middle)
    unsigned seed = 1;
};

// One key-down or key-up interval with what it really was, for the reference decoders.
struct KeyedInterval
{
    enum Kind
    {
        Dot,
        Dash,
        ElementGap,
        CharGap,
        WordGap,
        Bounce
    };
    Kind kind;
    qint64 ms; // as keyed, whole milliseconds
    bool down;
    double unit;    // the true unit (ms) at this moment
    double charGap; // the true nominal character and word gaps (ms) at this moment
    double wordGap;
};

class FistSimulator
{
public:
    FistSimulator(const TMorseCodesArray &dictionary, const FistOptions &options);
    // The intervals of `text` (words separated by single spaces), ending with a long silence.
    QList<KeyedInterval> key(const QString &text);

    // The keyed lengths as decode-timings reads them: positive down, negative up.
    static QList<qint64> lengths(const QList<KeyedInterval> &intervals);

    // Plain text of about `characters` characters: common words, call signs, numbers and the
    // usual abbreviations of a contact, single spaces between words.
    static QString text(int characters, unsigned seed);

private:
    double wpmAt(int character) const;
    double jitter();

    const TMorseCodesArray &m_dictionary;
    FistOptions m_options;
    std::mt19937 m_random;
};
