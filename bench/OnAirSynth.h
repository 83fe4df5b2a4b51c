#pragma once

#include <QByteArray>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

class TMorseCodesArray;

// Uniform and Gaussian draws (Box and Muller) from a seeded generator, the same on every
// platform.
class SeededRandom
{
public:
    explicit SeededRandom(quint64 seed) : m_random(seed) {}
    double uniform() { return (double(m_random() >> 11) + 0.5) / 9007199254740992.0; }
    double gaussian()
    {
        const double r = std::sqrt(-2 * std::log(uniform()));
        return r * std::cos(2 * std::numbers::pi * uniform());
    }

private:
    std::mt19937_64 m_random;
};

// Morse as a receiver gives it, made from seeded random draws: a hand's keying of a text, the
// transmitter's tone, what the band does to it and the receiver's filter.

// The hand: its speed, spacing and unevenness. Lengths are in units of the speed at the moment.
struct HandOptions
{
    double wpm = 20;
    double wpmEnd = 0;  // > 0: the speed moves evenly from wpm to this over the text
    double wander = 0;  // > 0: the speed also wanders, a random walk of this step (in the
                        // logarithm) each character, within 0.7 to 1.4 times
    double dash = 3;    // a dash, in dots
    double charGap = 3; // the gaps between characters and between words
    double wordGap = 7;
    double spacing = 1;    // both stretched by this (Farnsworth spacing)
    double weight = 0;     // added to every mark and taken from the gap after it
    double jitter = 0;     // every length times 1 + a uniform draw within ±jitter
    double leadUnits = 10; // silence before the first mark and after the last
    double tailUnits = 10;
};

// One stretch of key-down or key-up, in seconds.
struct KeyRun
{
    bool down;
    double seconds;
};

// The transmitter: pitch (moving evenly from pitch to pitchEnd over the runs, and drifting by
// driftHzPerMinute as time goes), chirp (the frequency jumps
// by chirpHz at every key-down and settles with a time constant of chirpMs), and the rise and
// fall of every element (rampMs; 0 keys hard, with clicks).
struct ToneOptions
{
    double pitch = 700;
    double pitchEnd = 0; // 0: as pitch
    double driftHzPerMinute = 0;
    double chirpHz = 0;
    double chirpMs = 20;
    double rampMs = 3;
    double amplitude = 0.5;
};

// Another station near the signal: its pitch offset, its level against the signal, its speed.
struct Neighbour
{
    double offsetHz;
    double levelDb;
    double wpm;
};

// The band and the receiver. The signal-to-noise ratio is the signal's power while keyed
// (before any fading) over the white noise's within 3 kHz.
struct BandOptions
{
    double fadeDb = 0; // sine fading: the level swings ±fadeDb over fadePeriod seconds
    double fadePeriod = 7;
    double rayleighHz = 0;       // > 0: Rayleigh fading of this Doppler spread (signal only)
    double crashesPerSecond = 0; // static crashes: bursts of noise that die away in 5-40 ms
    double crashDb = 12;         // their peak over the signal's level
    bool noise = false;
    double snrDb = 0;
    double bandLowHz = 0; // > 0: the receiver's band-pass
    double bandHighHz = 0;
};

// The gain of sine fading at `t` seconds: the level swings ±depthDb over periodSeconds.
double SineFading(double t, double depthDb, double periodSeconds);

// Adds white noise for a signal-to-noise ratio of `snrDb` in 3 kHz beside a tone of power
// `tonePower` while keyed: noise of variance s^2 at sample rate f spreads evenly over f/2 Hz,
// so 3 kHz holds s^2 * 3000 / (f/2) of it, and s^2 = tonePower / SNR * f / 6000.
void AddWhiteNoise(std::vector<float> &samples, double tonePower, double snrDb, double rate,
                   quint64 seed);

// Keys `text` (spaces between words) with `hand`; the random draws come from `seed`.
std::vector<KeyRun> KeyText(const TMorseCodesArray &dictionary, const QByteArray &text,
                            const HandOptions &hand, quint64 seed);

// Adds the tone of `runs` at `rate` to `samples` (grown as needed).
void AddTone(std::vector<float> &samples, const std::vector<KeyRun> &runs, const ToneOptions &tone,
             double rate);

// What the band and the receiver do to the samples of a signal of `amplitude`; neighbours are
// added before, with the text they send drawn from `symbols`.
void ApplyBand(std::vector<float> &samples, const BandOptions &band,
               const std::vector<Neighbour> &neighbours, const TMorseCodesArray &dictionary,
               const QByteArray &symbols, const ToneOptions &tone, double rate, quint64 seed);
