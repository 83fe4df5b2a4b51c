/*
 * Synthesizes a Morse signal as heard on the air. KeyText() turns text into timed runs, AddTone()
 * renders them as a shaped sine, and ApplyBand() works on the finished samples: fading first, so
 * that it touches the signal alone, then neighbours, crashes and noise, and the receiver's filter
 * last, over the whole mixture. Neighbours go through KeyText() and AddTone() themselves. The
 * random draws come from generators seeded by the caller's seed, so equal arguments give equal
 * samples.
 */
#include "OnAirSynth.h"

#include "morse/MorseDictionary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// A second-order section (the audio cookbook's high- and low-pass filters).
class Biquad
{
public:
    Biquad(bool highPass, double hz, double q, double rate)
    {
        const double w = 2 * Pi * hz / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        // Dividing all coefficients by a0 here leaves no division for the per-sample step.
        const double a0 = 1 + alpha;
        if (highPass)
            m_b = {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0};
        else
            m_b = {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0};
        m_a = {-2 * c / a0, (1 - alpha) / a0};
    }
    // The two state values carry over from call to call, so a section must see the samples of one
    // stream in order and must not be shared between streams.
    double operator()(double x)
    {
        const double y = m_b[0] * x + m_s1;
        m_s1 = m_b[1] * x - m_a[0] * y + m_s2;
        m_s2 = m_b[2] * x - m_a[1] * y;
        return y;
    }

private:
    std::array<double, 3> m_b;
    std::array<double, 2> m_a;
    double m_s1 = 0, m_s2 = 0;
};

// Random words of `symbols`, about `characters` long.
QByteArray randomWords(const QByteArray &symbols, int characters, SeededRandom &random)
{
    QByteArray text;
    while (text.size() < characters) {
        if (!text.isEmpty())
            text += ' ';
        // Words have one to five symbols; `symbols` must not be empty.
        const int length = 1 + int(random.uniform() * 5);
        for (int i = 0; i < length; ++i)
            text += symbols[qsizetype(random.uniform() * double(symbols.size()))];
    }
    return text;
}

} // namespace

double SineFading(double t, double depthDb, double periodSeconds)
{
    // Division by 20 makes this an amplitude gain: a depth of 6 dB gives about 2 a quarter period
    // in and about 0.5 at three quarters, starting from 1.
    return std::pow(10.0, depthDb / 20 * std::sin(2 * Pi * t / periodSeconds));
}

void AddWhiteNoise(std::vector<float> &samples, double tonePower, double snrDb, double rate,
                   quint64 seed)
{
    // An amplitude of 0.5 has a power of 0.125; at 0 dB and 48000 Hz that gives 0.125 * 8 = 1, so
    // sigma is 1.
    const double sigma = std::sqrt(tonePower / std::pow(10.0, snrDb / 10) * rate / 6000);
    SeededRandom noise(seed);
    for (float &x : samples)
        x = float(x + sigma * noise.gaussian());
}

// Marks and gaps alternate, beginning with the lead silence. Each mark is pushed with an element
// gap behind it, and that last gap is then overwritten once it proves to end a character, a word
// or the text. Characters without a code are skipped.
std::vector<KeyRun> KeyText(const TMorseCodesArray &dictionary, const QByteArray &text,
                            const HandOptions &hand, quint64 seed)
{
    // Lengths in units first; the speed is applied as the runs are laid down.
    struct Element
    {
        bool down;
        double units;
        double speed; // the wandering speed's factor at this element
    };
    SeededRandom random(seed * 7919 + 17);
    // The wander has its own generator, so turning it on leaves the jitter draws unchanged.
    SeededRandom wandering(seed * 104729 + 3);
    double speed = 1;
    std::vector<Element> keying{{false, hand.leadUnits, 1}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            // Replaces the character gap already there instead of adding to it, so repeated spaces
            // still make one word gap.
            keying.back().units = hand.wordGap * hand.spacing;
            continue;
        }
        const std::optional<QByteArray> code = dictionary.FindCodeBySymbol(text.mid(i, 1));
        if (!code)
            continue;
        if (hand.wander > 0)
            speed = std::clamp(speed * std::exp(hand.wander * wandering.gaussian()), 0.7, 1.4);
        for (char e : *code) {
            // The weight moves time from gap to mark: with 0.1 a dot lasts 1.1 units and its gap
            // 0.9, still 2 together.
            keying.push_back({true, (e == '-' ? hand.dash : 1.0) + hand.weight, speed});
            keying.push_back({false, 1 - hand.weight, speed});
        }
        keying.back().units = hand.charGap * hand.spacing - hand.weight;
    }
    keying.back().units = hand.tailUnits;

    std::vector<KeyRun> runs;
    const double wpmEnd = hand.wpmEnd > 0 ? hand.wpmEnd : hand.wpm;
    for (size_t i = 0; i < keying.size(); ++i) {
        // Progress counts elements, not time, and stops just short of 1, so the last element is
        // keyed slightly before wpmEnd is reached.
        const double progress = double(i) / double(keying.size());
        // A unit is 1.2 / wpm seconds: 60 ms at 20 words per minute.
        const double unit = 1.2 / ((hand.wpm + (wpmEnd - hand.wpm) * progress) * keying[i].speed);
        const double jitter = 1 + hand.jitter * (2 * random.uniform() - 1);
        // A weight larger than the gap would make the length negative; it is cut to zero here.
        runs.push_back({keying[i].down, std::max(0.0, keying[i].units) * unit * jitter});
    }
    return runs;
}

void AddTone(std::vector<float> &samples, const std::vector<KeyRun> &runs, const ToneOptions &tone,
             double rate)
{
    const double pitchEnd = tone.pitchEnd > 0 ? tone.pitchEnd : tone.pitch;
    const double ramp = tone.rampMs / 1000;
    double t = 0, phase = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const double progress = double(i) / double(runs.size());
        const double pitch = tone.pitch + (pitchEnd - tone.pitch) * progress;
        // Both ends are rounded from the running time, so rounding errors do not add up and runs
        // meet without holes. At 1000 Hz three runs of 1.4 ms end at samples 1, 3 and 4; rounding
        // each length alone would end at 3.
        const qint64 from = qint64(std::llround(t * rate));
        t += runs[i].seconds;
        const qint64 to = qint64(std::llround(t * rate));
        if (samples.size() < size_t(to))
            samples.resize(size_t(to), 0.0f);
        for (qint64 n = from; n < to; ++n) {
            double hz = pitch + tone.driftHzPerMinute * double(n) / rate / 60;
            if (runs[i].down) {
                // Distance to the nearer end of the mark, so one raised cosine serves for rise and
                // fall. With a 3 ms ramp at 48000 Hz the level is half after 72 samples. A mark
                // shorter than two ramps never reaches full level, and a ramp of 0 skips the
                // division.
                const double inside = double(std::min(n - from, to - 1 - n)) / rate;
                const double edge = inside < ramp ? 0.5 - 0.5 * std::cos(Pi * inside / ramp) : 1;
                samples[size_t(n)] += float(tone.amplitude * edge * std::sin(phase));
                if (tone.chirpHz != 0)
                    hz += tone.chirpHz * std::exp(-double(n - from) / rate * 1000 / tone.chirpMs);
            }
            // The phase is summed from the momentary frequency, and through silence too, so drift
            // and chirp bend the pitch without a jump in the wave.
            phase += 2 * Pi * hz / rate;
        }
        // Keeps the phase small so that a long signal loses no precision in sin().
        phase = std::fmod(phase, 2 * Pi);
    }
}

void ApplyBand(std::vector<float> &samples, const BandOptions &band,
               const std::vector<Neighbour> &neighbours, const TMorseCodesArray &dictionary,
               const QByteArray &symbols, const ToneOptions &tone, double rate, quint64 seed)
{
    if (band.fadeDb != 0)
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                float(samples[i] * SineFading(double(i) / rate, band.fadeDb, band.fadePeriod));
    // Shared by the Rayleigh paths, the neighbours and the crashes in that order, so enabling one
    // changes the draws of those after it. The white noise has its own generator.
    SeededRandom random(seed * 31 + 5);
    if (band.rayleighHz > 0) {
        // The sum of many paths of random phase, each shifted by the Doppler spread in a random
        // direction; its mean power is 1.
        constexpr int Paths = 16;
        std::array<double, Paths> shift, start;
        for (int p = 0; p < Paths; ++p) {
            shift[size_t(p)] = 2 * Pi * band.rayleighHz * std::cos(2 * Pi * random.uniform());
            start[size_t(p)] = 2 * Pi * random.uniform();
        }
        for (size_t i = 0; i < samples.size(); ++i) {
            std::complex<double> g;
            for (int p = 0; p < Paths; ++p)
                g += std::polar(1.0, shift[size_t(p)] * double(i) / rate + start[size_t(p)]);
            // Sixteen unit vectors of random phase have a mean power of 16, hence the division by
            // 4. Only the magnitude is used; the tone's phase is untouched.
            samples[i] = float(samples[i] * std::abs(g) / std::sqrt(double(Paths)));
        }
    }
    // Fixed before anything is mixed in: neighbours and crashes are cut off here and never
    // lengthen the signal.
    const size_t length = samples.size();
    for (size_t k = 0; k < neighbours.size(); ++k) {
        const Neighbour &n = neighbours[k];
        HandOptions hand;
        hand.wpm = n.wpm;
        hand.jitter = 0.05;
        // A random lead of 1 to 21 units keeps the stations from starting together.
        hand.leadUnits = 1 + 20 * random.uniform();
        ToneOptions other;
        other.pitch = tone.pitch + n.offsetHz;
        // A level of -6 dB gives about half the signal's amplitude.
        other.amplitude = tone.amplitude * std::pow(10.0, n.levelDb / 20);
        std::vector<float> theirs;
        while (theirs.size() < length) {
            const QByteArray text = randomWords(symbols, 40, random);
            std::vector<float> part;
            AddTone(part, KeyText(dictionary, text, hand, seed + 101 * (k + 1)), other, rate);
            theirs.insert(theirs.end(), part.begin(), part.end());
            hand.leadUnits = 7;
        }
        for (size_t i = 0; i < length; ++i)
            samples[i] += theirs[i];
    }
    if (band.crashesPerSecond > 0) {
        const double peak = tone.amplitude * std::pow(10.0, band.crashDb / 20);
        for (double t = 0;;) {
            // Exponential waiting times make the crashes independent of each other, averaging
            // crashesPerSecond. uniform() never returns 0, so the logarithm stays finite.
            t += -std::log(random.uniform()) / band.crashesPerSecond;
            const size_t at = size_t(t * rate);
            if (at >= length)
                break;
            const double decay = (0.005 + 0.035 * random.uniform()) * rate;
            const double height = peak * (0.5 + random.uniform());
            // After six time constants the burst is down to about 0.25 percent and is dropped.
            for (size_t i = at; i < std::min(length, at + size_t(6 * decay)); ++i)
                samples[i] += float(height * std::exp(-double(i - at) / decay) * random.gaussian());
        }
    }
    if (band.noise)
        AddWhiteNoise(samples, tone.amplitude * tone.amplitude / 2, band.snrDb, rate, seed);
    if (band.bandLowHz > 0 && band.bandHighHz > band.bandLowHz) {
        // Fourth-order Butterworth high- and low-pass filters, each of two sections.
        std::array<Biquad, 4> filters{Biquad(true, band.bandLowHz, 0.5412, rate),
                                      Biquad(true, band.bandLowHz, 1.3066, rate),
                                      Biquad(false, band.bandHighHz, 0.5412, rate),
                                      Biquad(false, band.bandHighHz, 1.3066, rate)};
        for (float &x : samples) {
            double y = x;
            for (Biquad &f : filters)
                y = f(y);
            x = float(y);
        }
    }
}
