#include "listen/PitchFinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

int frameSize(double rate)
{
    int size = 256;
    while (rate / size > 1.5)
        size *= 2;
    return size;
}

// How far the strongest line must stand above the median of the band: from MinFrames frames
// (overlapping by half) on, and from fewer, in a short clip, where a line of noise alone
// scatters far wider (in a thousand bins of one frame, one reaches 14 times the median in a
// thousand draws); a tone keyed at 3 kHz SNR of -13 dB still stands 60 times above.
constexpr double LineAboveMedian = 5.0;
constexpr int MinFrames = 6;
constexpr double FewFramesLineAboveMedian = 30.0;

} // namespace

PitchFinder::PitchFinder(double sampleRate)
    : m_rate(sampleRate), m_fft(frameSize(sampleRate)), m_window(size_t(m_fft.size())),
      m_power(size_t(m_fft.size() / 2 + 1), 0.0)
{
    const int n = m_fft.size();
    for (int i = 0; i < n; ++i)
        m_window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
}

void PitchFinder::add(const float *samples, qsizetype count)
{
    const size_t n = size_t(m_fft.size());
    m_pending.insert(m_pending.end(), samples, samples + count);
    size_t start = 0;
    for (; start + n <= m_pending.size(); start += n / 2) {
        float *frame = m_fft.input();
        for (size_t i = 0; i < n; ++i)
            frame[i] = m_pending[start + i] * m_window[i];
        const std::complex<float> *bins = m_fft.transform();
        for (size_t k = 0; k < m_power.size(); ++k)
            m_power[k] += std::norm(bins[k]);
        ++m_frames;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + qsizetype(start));
}

void PitchFinder::finish()
{
    if (m_pending.empty())
        return;
    m_pending.resize(size_t(m_fft.size()), 0.0f);
    add(nullptr, 0);
}

void PitchFinder::reset()
{
    m_pending.clear();
    std::fill(m_power.begin(), m_power.end(), 0.0);
    m_frames = 0;
}

double PitchFinder::secondsSeen() const
{
    return m_frames * (m_fft.size() / 2) / m_rate;
}

std::optional<double> PitchFinder::pitch() const
{
    if (m_frames == 0)
        return std::nullopt;
    const double binHz = m_rate / m_fft.size();
    const int first = std::max(1, int(std::floor(LowestPitch / binHz)) - 1);
    const int last = std::min(int(m_power.size()) - 2, int(std::ceil(HighestPitch / binHz)) + 1);
    if (last <= first)
        return std::nullopt;
    std::vector<double> band(m_power.begin() + first, m_power.begin() + last + 1);
    const auto peak = std::max_element(band.begin(), band.end());
    const int k = first + int(peak - band.begin());
    const double top = *peak;
    std::nth_element(band.begin(), band.begin() + qsizetype(band.size() / 2), band.end());
    const double median = band[band.size() / 2];
    if (!(top > (m_frames >= MinFrames ? LineAboveMedian : FewFramesLineAboveMedian) * median))
        return std::nullopt;
    // A parabola through the logarithms of the peak and its neighbours.
    const double a = std::log(m_power[size_t(k - 1)] + 1e-30);
    const double b = std::log(top + 1e-30);
    const double c = std::log(m_power[size_t(k + 1)] + 1e-30);
    const double denominator = a - 2 * b + c;
    const double offset = denominator < 0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0;
    return (k + offset) * binHz;
}
