#include "listen/Waterfall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The shortest power of two of at least 0.1 s: bins of 5 to 10 Hz, fine enough to tell stations
// 50 Hz apart, and frames short enough to show the keying at 20 WPM.
int frameSize(double rate)
{
    int size = 256;
    while (size < int(rate * 0.1))
        size *= 2;
    return size;
}

} // namespace

Waterfall::Waterfall(double sampleRate, int columns)
    : m_fft(frameSize(sampleRate)), m_window(size_t(m_fft.size())),
      m_hop(std::max<qsizetype>(1, qsizetype(std::lround(RowSeconds * sampleRate)))),
      m_binHz(sampleRate / m_fft.size())
{
    const int n = m_fft.size();
    for (int i = 0; i < n; ++i)
        m_window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
    const int lastBin = n / 2;
    columns = std::max(1, columns);
    for (int c = 0; c < columns; ++c) {
        const double from = LowestHz + (HighestHz - LowestHz) * c / columns;
        const double to = LowestHz + (HighestHz - LowestHz) * (c + 1) / columns;
        // Every bin whose centre lies within half a bin of the column: the bin nearest to a
        // tone in the column is always among them.
        const int first = std::clamp(int(std::ceil(from / m_binHz - 0.5)), 0, lastBin);
        const int last = std::clamp(int(std::floor(to / m_binHz + 0.5)), first, lastBin);
        m_columnBins.emplace_back(first, last);
    }
}

const std::vector<std::vector<float>> &Waterfall::add(const float *samples, qsizetype count)
{
    m_rows.clear();
    m_pending.insert(m_pending.end(), samples, samples + count);
    const size_t n = size_t(m_fft.size());
    // A Hann window's coherent gain is 1/2: a sine of amplitude A gives a bin of A n / 4, and a
    // full-scale sine (power 1/2) 0 dB.
    const double fullScale = double(n) * n / 16;
    size_t start = 0;
    while (m_pending.size() - start >= n) {
        float *in = m_fft.input();
        for (size_t i = 0; i < n; ++i)
            in[i] = m_pending[start + i] * m_window[i];
        const std::complex<float> *bins = m_fft.transform();
        std::vector<float> row;
        row.reserve(m_columnBins.size());
        for (const auto &[first, last] : m_columnBins) {
            double top = 0;
            for (int b = first; b <= last; ++b)
                top = std::max(top, double(std::norm(bins[b])));
            row.push_back(float(10 * std::log10(std::max(top / fullScale, 1e-20))));
        }
        m_rows.push_back(std::move(row));
        start += size_t(m_hop);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(start));
    return m_rows;
}

double Waterfall::frequencyOf(double column) const
{
    return LowestHz + (HighestHz - LowestHz) * (column + 0.5) / columns();
}

int Waterfall::columnOf(double hz) const
{
    return std::clamp(int((hz - LowestHz) / (HighestHz - LowestHz) * columns()), 0, columns() - 1);
}
