#pragma once

#include "listen/Fft.h"

#include <QtGlobal>
#include <vector>

// The rows of a waterfall: the power spectrum of the sound between two frequencies, a row every
// RowSeconds (Hann-windowed frames of 0.1 to 0.2 s, bins of 5 to 10 Hz), in dB relative to a
// full-scale sine. Each row is as many columns as asked for, each column the strongest bin under
// it, so a narrow tone shows at any width.
class Waterfall
{
public:
    static constexpr double RowSeconds = 0.05;
    static constexpr double LowestHz = 200;
    static constexpr double HighestHz = 1500;

    Waterfall(double sampleRate, int columns);
    // Takes sound; returns the rows it completed (oldest first), each `columns` values.
    const std::vector<std::vector<float>> &add(const float *samples, qsizetype count);
    int columns() const { return int(m_columnBins.size()); }
    // The frequency at the centre of a column, and the column of a frequency (clamped).
    double frequencyOf(double column) const;
    int columnOf(double hz) const;

private:
    RealFft m_fft;
    std::vector<float> m_window;
    std::vector<float> m_pending;
    qsizetype m_hop;
    double m_binHz;
    // The bins each column covers: [first, last].
    std::vector<std::pair<int, int>> m_columnBins;
    std::vector<std::vector<float>> m_rows;
};
