#pragma once

#include "listen/Decimator.h"

#include <complex>
#include <vector>

// Moves the tone at a given frequency to 0 Hz and keeps a narrow band around it: the complex
// baseband at about BasebandRate samples per second, passing ±150 Hz so a tone a little off
// the frequency passes whole. A tone of amplitude A becomes a baseband of magnitude A.
class Downconverter
{
public:
    static constexpr double BasebandRate = 500;

    explicit Downconverter(double inputRate);
    double outputRate() const { return m_inputRate / m_i.factor(); }

    // Changes the frequency; the oscillator's phase runs on without a jump.
    void setFrequency(double hz);
    double frequency() const { return m_frequency; }

    void process(const float *in, qsizetype count, std::vector<std::complex<float>> &out);

private:
    double m_inputRate;
    double m_frequency = 0;
    std::complex<double> m_phasor{1, 0};
    std::complex<double> m_rotation{1, 0};
    qint64 m_sinceNormalised = 0;
    Decimator m_i, m_q;
    std::vector<float> m_mixedI, m_mixedQ, m_outI, m_outQ;
};
