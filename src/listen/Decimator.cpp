/*
 * Designs a low-pass filter and applies it while thinning out the samples. LowpassTaps() makes
 * symmetric taps; process() slides a Decimator's taps over its buffer in strides of the factor,
 * then carries the unused inputs and the next start index over to the following call.
 */
#include "listen/Decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::vector<float> LowpassTaps(double rate, double passEdge, double stopEdge, double attenuationDb)
{
    const double width = 2 * std::numbers::pi * (stopEdge - passEdge) / rate;
    // Kaiser's estimate of the length: rate 8000, edges 150 and 350 and 60 dB give a width of
    // 0.157 and 146 taps, which the next line makes 147.
    int count = int(std::ceil((attenuationDb - 8) / (2.285 * width))) + 1;
    count |= 1; // odd, so the filter's delay is a whole number of samples
    const double beta = attenuationDb > 50    ? 0.1102 * (attenuationDb - 8.7)
                        : attenuationDb >= 21 ? 0.5842 * std::pow(attenuationDb - 21, 0.4) +
                                                    0.07886 * (attenuationDb - 21)
                                              : 0.0;
    const double cutoff = (passEdge + stopEdge) / rate; // twice the cut-off as a fraction of rate
    const double middle = (count - 1) / 2.0;
    std::vector<double> taps(static_cast<size_t>(count));
    double sum = 0;
    for (int n = 0; n < count; ++n) {
        const double t = n - middle;
        const double sinc =
            t == 0 ? 1.0
                   : std::sin(std::numbers::pi * cutoff * t) / (std::numbers::pi * cutoff * t);
        const double r = t / middle;
        const double window =
            middle > 0 ? std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1 - r * r))) /
                             std::cyl_bessel_i(0.0, beta)
                       : 1.0;
        taps[size_t(n)] = sinc * window;
        sum += taps[size_t(n)];
    }
    std::vector<float> out(taps.size());
    for (size_t n = 0; n < taps.size(); ++n)
        out[n] = float(taps[n] / sum);
    return out;
}

// The leading zeros stand for inputs before the stream, so the very first sample already completes
// an output. The taps must not be empty, or the buffer size would wrap around.
Decimator::Decimator(std::vector<float> taps, int factor)
    : m_taps(std::move(taps)), m_factor(qMax(1, factor)), m_buffer(m_taps.size() - 1, 0.0f),
      m_next(0)
{
}

void Decimator::process(const float *in, qsizetype count, std::vector<float> &out)
{
    m_buffer.insert(m_buffer.end(), in, in + count);
    const qsizetype taps = qsizetype(m_taps.size());
    const float *h = m_taps.data();
    qsizetype start = m_next;
    for (; start + taps <= qsizetype(m_buffer.size()); start += m_factor) {
        const float *x = m_buffer.data() + start;
        float acc = 0;
        // The taps run forward instead of reversed as in a convolution, which gives the same sum
        // because LowpassTaps() makes them symmetric.
        for (qsizetype k = 0; k < taps; ++k)
            acc += h[k] * x[k];
        out.push_back(acc);
    }
    // Keep what the next outputs still need.
    const qsizetype drop = qMin<qsizetype>(start, qsizetype(m_buffer.size()));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + drop);
    // Not 0 when the stride leaps past the buffer: with 3 taps, factor 5 and 3 values held, start
    // ends at 5, 3 are dropped and 2 inputs still to come are skipped.
    m_next = start - drop;
}
