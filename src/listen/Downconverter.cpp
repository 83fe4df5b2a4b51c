/*
 * Mixes real samples with a rotating phasor and sends the two products through identical low-pass
 * decimators, whose outputs are paired by index into complex values. Both must therefore be fed
 * the same number of samples. The phasor and the decimators' buffers last from one process() call
 * to the next, so the input may come in blocks.
 */
#include "listen/Downconverter.h"

#include <cmath>
#include <numbers>

namespace {

int factorFor(double rate)
{
    // Rounding makes the real output rate differ from BasebandRate: 44100 gives factor 88 and
    // about 501.1 per second.
    return std::max(1, int(std::lround(rate / Downconverter::BasebandRate)));
}

std::vector<float> tapsFor(double rate)
{
    const double outRate = rate / factorFor(rate);
    // At 500 outputs per second the stop edge is 350 Hz: what decimation folds from between 150
    // and 350 Hz lands in that same range, outside the pass band.
    return LowpassTaps(rate, 150, outRate - 150, 60);
}

} // namespace

Downconverter::Downconverter(double inputRate)
    : m_inputRate(inputRate), m_i(tapsFor(inputRate), factorFor(inputRate)),
      m_q(tapsFor(inputRate), factorFor(inputRate))
{
}

void Downconverter::setFrequency(double hz)
{
    m_frequency = hz;
    m_rotation = std::polar(1.0, -2 * std::numbers::pi * hz / m_inputRate);
}

void Downconverter::process(const float *in, qsizetype count, std::vector<std::complex<float>> &out)
{
    m_mixedI.resize(size_t(count));
    m_mixedQ.resize(size_t(count));
    // Spelled out in reals: std::complex's product checks for infinities at every sample.
    double re = m_phasor.real(), im = m_phasor.imag();
    const double stepRe = m_rotation.real(), stepIm = m_rotation.imag();
    for (qsizetype n = 0; n < count; ++n) {
        // Twice the product, so the tone's lower sideband keeps the tone's amplitude.
        m_mixedI[size_t(n)] = float(2 * in[n] * re);
        m_mixedQ[size_t(n)] = float(2 * in[n] * im);
        const double nextRe = re * stepRe - im * stepIm;
        im = re * stepIm + im * stepRe;
        re = nextRe;
    }
    m_phasor = {re, im};
    m_sinceNormalised += count;
    if (m_sinceNormalised > 4096) {
        // Rounding in the repeated products slowly changes the phasor's length, which would scale
        // the output.
        m_phasor /= std::abs(m_phasor);
        m_sinceNormalised = 0;
    }
    m_outI.clear();
    m_outQ.clear();
    m_i.process(m_mixedI.data(), count, m_outI);
    m_q.process(m_mixedQ.data(), count, m_outQ);
    for (size_t n = 0; n < m_outI.size(); ++n)
        out.emplace_back(m_outI[n], m_outQ[n]);
}
