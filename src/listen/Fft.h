#pragma once

#include <complex>
#include <vector>

// An in-place radix-2 fast Fourier transform of one fixed power-of-two size, with its
// twiddle factors and bit-reversal table computed once.
class Fft
{
public:
    explicit Fft(int size);
    int size() const { return m_size; }
    // X[k] = sum over n of x[n] e^(-2 pi i k n / size).
    void transform(std::complex<float> *data) const;

private:
    int m_size;
    std::vector<int> m_reversed;
    std::vector<std::complex<float>> m_twiddles;
};
