#include "listen/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

Fft::Fft(int size) : m_size(size), m_reversed(size_t(size)), m_twiddles(size_t(size / 2))
{
    int bits = 0;
    while ((1 << bits) < size)
        ++bits;
    for (int i = 0; i < size; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        m_reversed[size_t(i)] = r;
    }
    for (int k = 0; k < size / 2; ++k)
        m_twiddles[size_t(k)] = std::polar(1.0f, float(-2 * std::numbers::pi * k / size));
}

void Fft::transform(std::complex<float> *data) const
{
    for (int i = 0; i < m_size; ++i)
        if (i < m_reversed[size_t(i)])
            std::swap(data[i], data[m_reversed[size_t(i)]]);
    for (int half = 1; half < m_size; half *= 2) {
        const int stride = m_size / (2 * half);
        for (int start = 0; start < m_size; start += 2 * half) {
            for (int k = 0; k < half; ++k) {
                const std::complex<float> t =
                    m_twiddles[size_t(k * stride)] * data[start + k + half];
                data[start + k + half] = data[start + k] - t;
                data[start + k] += t;
            }
        }
    }
}
