#pragma once

#include <complex>

struct fftwf_plan_s;

// The discrete Fourier transform of real frames of one fixed size, by FFTW (its single-precision
// real-to-complex transform, planned once): X[k] = sum over n of x[n] e^(-2 pi i k n / size),
// for k = 0 .. size / 2 (the rest mirror them).
class RealFft
{
public:
    explicit RealFft(int size);
    ~RealFft();
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;

    int size() const { return m_size; }
    // The frame to transform: size() samples, written by the caller.
    float *input() { return m_input; }
    // Transforms input() into size() / 2 + 1 bins.
    const std::complex<float> *transform();

private:
    int m_size;
    float *m_input;
    std::complex<float> *m_output;
    fftwf_plan_s *m_plan;
};
