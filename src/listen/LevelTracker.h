#pragma once

#include "listen/BasebandHistory.h"

#include <deque>
#include <vector>

// Tracks the noise and the tone's level in the baseband, without deciding where the marks
// are, so neither estimate leans on the other:
// - the noise is measured beside the tone, in two channels 110 Hz above and below it (within
//   the baseband's flat band, far from the tone's own band): the mean power of window sums
//   there, over the last seconds;
// - the tone's amplitude comes from the window sums on the tone over the last seconds: as
//   normalised powers they are a mixture of noise alone (an exponential distribution) and
//   tone with noise (a non-central chi-square one), whose weight and tone amplitude an
//   expectation-maximisation fit finds. That follows fading, and unlike the mean power of
//   what looks like a mark, it is not biased by which windows crossed a threshold.
// Windows are as long as the sender's unit (given with each call).
class LevelTracker
{
public:
    // The tone's level comes from the last Seconds (and at least this many units).
    static constexpr double Seconds = 2;
    static constexpr int Units = 24;
    // The short fit's stretch: the last FadeSeconds (and at least FadeUnits units).
    static constexpr double FadeSeconds = 0.6;
    static constexpr int FadeUnits = 12;

    // The least noise power per sample assumed: the rounding noise of 16-bit samples.
    static constexpr double QuietestNoise = 1.0 / (12.0 * 32768.0 * 32768.0);

    explicit LevelTracker(double rate, qint64 start = 0);

    // Looks at the samples not seen yet, with windows of `length` samples.
    void process(const BasebandHistory &history, int length);

    // The level taken from a long fit and a short one: the long fit's, or the short one's
    // where the two are further apart than the short one's scatter explains.
    static double Combine(double longAmplitude, double shortAmplitude, double shortErrorDb);
    // How far Combine() goes towards the short fit: 0 (the long one) to 1 (the short one).
    static double ShortShare(double longAmplitude, double shortAmplitude, double shortErrorDb);

    // Variance over n of the sum of n samples of noise (0 before any estimate).
    double noise() const { return m_noise; }
    // The tone's amplitude per sample (0 before any estimate).
    double amplitude() const { return m_amplitude; }
    // The estimates as they were made, four times a second: each describes the seconds
    // before its position.
    struct Level
    {
        qint64 position;
        double amplitude;      // the long fit's
        double shortAmplitude; // the short fit's (0: none yet)
        double shortErrorDb;   // the short fit's standard error
        double fading;         // how surely the level moves faster than the long fit follows,
                               // 0 to 1, from the fits of the last Seconds
        double noise;
    };
    const std::deque<Level> &levels() const { return m_levels; }
    // Lets go of the estimates made before position t.
    void forget(qint64 before);

private:
    // One mixture fit: the tone's amplitude and weight, from their last values.
    struct Fit
    {
        double amplitude = 0;
        double weight = 0.4; // of the tone in the mixture
        double errorDb = 0;  // the amplitude's standard error
    };
    // Fits the powers of the windows that end at `from` or later; `restart`: from a fresh
    // start where the last fit sees no tone.
    void fit(Fit &fit, qint64 from, bool restart) const;

    double m_rate;
    qint64 m_next = 0;
    int m_sinceWindow = 0;
    int m_sinceFit = 0;
    std::deque<double> m_offPowers; // noise window powers over their length
    double m_offSum = 0;
    std::deque<std::pair<qint64, double>> m_onPowers; // (end, power / length) on the tone
    int m_length = 1;
    double m_noise = 0;
    Fit m_long, m_short;
    double m_amplitude = 0;
    std::deque<double> m_shortShares; // of the fits over the last Seconds
    std::deque<Level> m_levels;
};
