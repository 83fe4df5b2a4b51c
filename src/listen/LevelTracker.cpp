#include "listen/LevelTracker.h"

#include "listen/Bessel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double OffsetHz = 110;
constexpr size_t NoiseWindows = 1024;

} // namespace

LevelTracker::LevelTracker(double rate, qint64 start) : m_rate(rate), m_next(start) {}

void LevelTracker::forget(qint64 before)
{
    while (m_levels.size() > 1 && m_levels[1].position <= before)
        m_levels.pop_front();
}

void LevelTracker::process(const BasebandHistory &history, int length)
{
    m_length = std::max(1, (length + 1) / 2);
    const double w = 2 * std::numbers::pi * OffsetHz / m_rate;
    for (; m_next < history.end(); ++m_next) {
        if (++m_sinceWindow < std::max(1, m_length / 4))
            continue;
        m_sinceWindow = 0;
        const qint64 from = m_next + 1 - m_length;
        if (from < history.begin())
            continue;
        m_onPowers.emplace_back(
            m_next + 1, std::norm(history.sum(double(from), double(m_next + 1))) / m_length);
        // Beside the tone, every other window is enough.
        if (m_onPowers.size() % 2 == 0) {
            std::complex<double> above, below;
            std::complex<double> turn = std::polar(1.0, w * double(from));
            const std::complex<double> step = std::polar(1.0, w);
            for (qint64 n = from; n <= m_next; ++n) {
                const std::complex<double> z = history.sample(n);
                above += z * std::conj(turn);
                below += z * turn;
                turn = {turn.real() * step.real() - turn.imag() * step.imag(),
                        turn.real() * step.imag() + turn.imag() * step.real()};
            }
            for (double p : {std::norm(above) / m_length, std::norm(below) / m_length}) {
                m_offPowers.push_back(p);
                m_offSum += p;
                if (m_offPowers.size() > NoiseWindows) {
                    m_offSum -= m_offPowers.front();
                    m_offPowers.pop_front();
                }
            }
            // Digital silence has no noise to measure: below the rounding noise of 16-bit
            // samples the estimate would let the smallest ripple of the filters pass for a tone.
            m_noise = std::max(m_offSum / double(m_offPowers.size()), QuietestNoise);
        }
        const qint64 keep = std::max<qint64>(qint64(Seconds * m_rate), Units * m_length);
        while (!m_onPowers.empty() && m_onPowers.front().first < m_next + 1 - keep)
            m_onPowers.pop_front();
        // A fit four times a second.
        if (++m_sinceFit >= std::max(1, int(m_rate / 4) / std::max(1, m_length / 4))) {
            m_sinceFit = 0;
            fit();
            if (m_noise > 0)
                m_levels.push_back({m_next + 1, m_amplitude, m_noise});
        }
    }
}

void LevelTracker::fit()
{
    if (m_noise <= 0 || m_onPowers.size() < 16)
        return;
    // Powers in units of the noise: q = |S|^2 / (c L). Noise alone: exp(-q). Tone of
    // strength s = A^2 L / c: exp(-q - s) I0(2 sqrt(s q)).
    // A couple of hundred values are plenty for two parameters.
    std::vector<double> q;
    const size_t stride = 1 + m_onPowers.size() / 150;
    for (size_t i = 0; i < m_onPowers.size(); i += stride)
        q.push_back(m_onPowers[i].second / m_noise);
    std::vector<double> sorted = q;
    std::sort(sorted.begin(), sorted.end());
    const double upper = sorted[sorted.size() * 4 / 5];
    double strength =
        m_amplitude > 0 ? m_amplitude * m_amplitude * m_length / m_noise : std::max(0.5, upper - 1);
    double weight = m_weight;
    std::vector<double> r(q.size());
    // From the last fit, a few iterations suffice.
    const int iterations = m_amplitude > 0 ? 4 : 12;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        double total = 0;
        const double prior = std::log((1 - weight) / weight) + strength;
        for (size_t i = 0; i < q.size(); ++i) {
            // Responsibility of the tone: 1 / (1 + (1 - w) / w * e^s / I0(2 sqrt(s q))).
            const double logRatio = prior - LogBesselI0(2 * std::sqrt(strength * q[i]));
            r[i] = logRatio > 30 ? 0 : logRatio < -30 ? 1 : 1 / (1 + std::exp(logRatio));
            total += r[i];
        }
        if (total < 1)
            return; // no tone in view: keep the last level
        weight = std::clamp(total / double(q.size()), 0.02, 0.98);
        double root = 0;
        for (size_t i = 0; i < q.size(); ++i) {
            const double x = 2 * std::sqrt(strength * q[i]);
            root += r[i] * std::sqrt(q[i]) * BesselRatio(x);
        }
        strength = std::max(1e-3, (root / total) * (root / total));
    }
    m_amplitude = std::sqrt(strength * m_noise / m_length);
    m_weight = weight;
}
