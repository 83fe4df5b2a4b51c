// The tone mixer's own resampling (linear interpolation between the 11025 Hz image's samples,
// placed to the output sample) against libsamplerate's, on what the side tone plays: a looped
// tone image taken to the output's rate. For each method and output rate:
//   delay  - where an impulse in an image comes out, in output samples after its exact place
//            (peak of the response, parabolic interpolation);
//   held back - output samples that 10 ms of input does not yet give (the converter waits for
//            input beyond them): a stream's latency, and what it must be primed with to render
//            from any position again (the mixer renders any sample from the image alone);
//   spur   - the strongest tone other than the image's own in 0-20 kHz, in dB against it
//            (1 s of a looped 700 Hz image at volume 60, Blackman-Harris window), and where;
//   floor  - the same image's own 8-bit quantisation shows as a spur too: measured on the
//            image itself at 11025 Hz, for reference;
//   cost   - CPU per output second, rendering in 10 ms blocks as a player does.
//
//   bench_resampler
#include "listen/Fft.h"
#include "sound/ToneBuilder.h"
#include "sound/ToneMixer.h"

#include <samplerate.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double ToneHz = 700;

// An image of `count` silent samples with one full-scale sample at `at`.
ToneImage impulseImage(int count, int at)
{
    QByteArray bytes = ToneWavHeader(count);
    bytes.append(QByteArray(count, char(ToneCentre)));
    bytes[ToneHeaderSize + at] = char(255);
    return std::make_shared<const QByteArray>(bytes);
}

// The peak of |x| with a parabola through it and its neighbours.
double peakAt(const std::vector<float> &x)
{
    size_t k = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs(x[i]) > std::abs(x[k]))
            k = i;
    if (k == 0 || k + 1 >= x.size())
        return double(k);
    const double a = std::abs(x[k - 1]), b = std::abs(x[k]), c = std::abs(x[k + 1]);
    const double d = a - 2 * b + c;
    return double(k) + (d == 0 ? 0 : 0.5 * (a - c) / d);
}

struct Spur
{
    double db = -300;
    double hz = 0;
};

// The strongest component more than 50 Hz from the tone, in dB against the tone, over 0-20 kHz
// (or the Nyquist frequency) of `rate` Hz sound.
Spur strongestSpur(const std::vector<float> &sound, double rate)
{
    const int n = int(rate); // one second: 1 Hz bins
    RealFft fft(n);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / (n - 1);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        fft.input()[i] = float(w * sound[size_t(i)]);
    }
    const std::complex<float> *bins = fft.transform();
    std::vector<double> power(size_t(n / 2 + 1));
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(bins[k]);
    auto window = [&](size_t centre) { // the window's main lobe: four bins either side
        double sum = 0;
        for (size_t k = centre > 4 ? centre - 4 : 0; k <= std::min(centre + 4, power.size() - 1);
             ++k)
            sum += power[k];
        return sum;
    };
    const double tone = window(size_t(ToneHz));
    Spur spur;
    const size_t top = std::min(power.size() - 5, size_t(20000));
    for (size_t k = 20; k < top; ++k) {
        if (std::abs(double(k) - ToneHz) < 50 || power[k] < power[k - 1] || power[k] < power[k + 1])
            continue;
        const double db = 10 * std::log10(window(k) / tone);
        if (db > spur.db)
            spur = {db, double(k)};
    }
    return spur;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Row
{
    const char *name;
    double delay;
    double heldBack; // output samples the first 10 ms block of input does not yet give
    Spur spur;
    double msPerSecond;
};

void print(int rate, const Row &r)
{
    std::printf("%6d Hz  %-26s delay %+6.2f  held back %5.1f  spur %6.1f dB at %5.0f Hz  "
                "cost %6.3f ms/s\n",
                rate, r.name, r.delay, r.heldBack, r.spur.db, r.spur.hz, r.msPerSecond);
}

Row mixerRow(int rate, const ToneImage &tone)
{
    Row row{"tone mixer (linear)", 0, 0, {}, 0};
    {
        // The impulse at image sample 500: its exact place is 500 * rate / 11025.
        ToneMixer mixer(rate);
        mixer.play(impulseImage(1000, 500), false, 0);
        mixer.takeCommands(0);
        std::vector<float> out(size_t(2000 * rate / ToneSampleRate));
        mixer.renderAt(0, out.data(), int(out.size()));
        row.delay = peakAt(out) - 500.0 * rate / ToneSampleRate;
    }
    ToneMixer mixer(rate);
    mixer.play(tone, true, 0);
    mixer.takeCommands(0);
    const int block = rate / 100;
    std::vector<float> sound(size_t(2 * rate));
    for (int at = 0; at < 2 * rate; at += block)
        mixer.renderAt(at, sound.data() + at, std::min(block, 2 * rate - at));
    row.spur = strongestSpur(std::vector<float>(sound.begin() + rate / 2, sound.end()), rate);
    // Cost: a minute of output in 10 ms blocks.
    std::vector<float> buffer(static_cast<size_t>(block));
    const auto start = std::chrono::steady_clock::now();
    for (ToneMixer::Position at = 2 * rate; at < 62 * rate; at += block) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        mixer.renderAt(at, buffer.data(), block);
        mixer.forget(at);
    }
    row.msPerSecond = 1000 * seconds(std::chrono::steady_clock::now() - start) / 60;
    return row;
}

// libsamplerate's converter `type` run as a stream over `input` (11025 Hz) in 10 ms blocks of
// output; the time it took goes to `took`.
std::vector<float> convert(int type, const std::vector<float> &input, int rate, double &took,
                           double *heldBack = nullptr)
{
    int error = 0;
    std::unique_ptr<SRC_STATE, SRC_STATE *(*)(SRC_STATE *)> state(src_new(type, 1, &error),
                                                                  &src_delete);
    const double ratio = double(rate) / ToneSampleRate;
    std::vector<float> out(size_t(double(input.size()) * ratio) + 64);
    const long inBlock = ToneSampleRate / 100;
    long used = 0, made = 0;
    const auto start = std::chrono::steady_clock::now();
    while (used < long(input.size()) && made < long(out.size())) {
        SRC_DATA d{};
        d.data_in = input.data() + used;
        d.input_frames = std::min<long>(inBlock, long(input.size()) - used);
        d.data_out = out.data() + made;
        d.output_frames = long(out.size()) - made;
        d.src_ratio = ratio;
        d.end_of_input = used + d.input_frames >= long(input.size());
        if (src_process(state.get(), &d) != 0)
            break;
        used += d.input_frames_used;
        made += d.output_frames_gen;
        if (heldBack && used == d.input_frames_used) // the first block
            *heldBack = double(used) * ratio - double(made);
        if (d.input_frames_used == 0 && d.output_frames_gen == 0)
            break;
    }
    took = seconds(std::chrono::steady_clock::now() - start);
    out.resize(size_t(made));
    return out;
}

Row libraryRow(const char *name, int type, int rate, const std::vector<float> &looped)
{
    Row row{name, 0, 0, {}, 0};
    double took = 0;
    std::vector<float> impulse(1000, 0.0f);
    impulse[500] = 1.0f;
    row.delay =
        peakAt(convert(type, impulse, rate, took, &row.heldBack)) - 500.0 * rate / ToneSampleRate;
    const std::vector<float> sound = convert(type, looped, rate, took);
    row.spur = strongestSpur(std::vector<float>(sound.begin() + rate / 2, sound.end()), rate);
    row.msPerSecond = 1000 * took / (double(looped.size()) / ToneSampleRate);
    return row;
}

} // namespace

int main()
{
    // The side tone's image: 50 ms of 700 Hz at volume 60, looped.
    const QByteArray bytes = MakeToneImage(QStringLiteral("700"), QStringLiteral("60"), 50);
    const ToneImage tone = std::make_shared<const QByteArray>(bytes);
    // The same loop as the mixer plays it, for the library: played out by the mixer at the
    // image's own rate (a ratio of one: no interpolation), 62 s of it.
    std::vector<float> looped(size_t(62 * ToneSampleRate));
    {
        ToneMixer mixer(ToneSampleRate);
        mixer.play(tone, true, 0);
        mixer.takeCommands(0);
        mixer.renderAt(0, looped.data(), int(looped.size()));
    }
    std::printf("the image itself at %d Hz (its 8-bit steps)   spur %7.1f dB\n", ToneSampleRate,
                strongestSpur(std::vector<float>(looped.begin() + ToneSampleRate / 2,
                                                 looped.begin() + ToneSampleRate * 3 / 2 + 1),
                              ToneSampleRate)
                    .db);
    for (int rate : {44100, 48000}) {
        print(rate, mixerRow(rate, tone));
        print(rate, libraryRow("libsamplerate linear", SRC_LINEAR, rate, looped));
        print(rate, libraryRow("libsamplerate sinc fastest", SRC_SINC_FASTEST, rate, looped));
        print(rate, libraryRow("libsamplerate sinc medium", SRC_SINC_MEDIUM_QUALITY, rate, looped));
    }
    return 0;
}
