#include "listen/LevelTracker.h"

#include "listen/Bessel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double OffsetHz = 110;
// The level fades for sure where the short fit is taken in one of this many fits or more.
constexpr double FadingFits = 4;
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
            fit(m_long, m_next + 1 - keep, false);
            fit(m_short,
                m_next + 1 - std::max<qint64>(qint64(FadeSeconds * m_rate), FadeUnits * m_length),
                true);
            m_amplitude = Combine(m_long.amplitude, m_short.amplitude, m_short.errorDb);
            // Fading shows as the short fit taken again and again; over a long fit's stretch
            // the level of steady noise hardly ever is.
            m_shortShares.push_back(
                ShortShare(m_long.amplitude, m_short.amplitude, m_short.errorDb));
            if (m_shortShares.size() > size_t(4 * Seconds))
                m_shortShares.pop_front();
            double fading = 0;
            for (double share : m_shortShares)
                fading += share;
            fading = std::min(1.0, FadingFits * fading / double(m_shortShares.size()));
            if (m_noise > 0)
                m_levels.push_back({m_next + 1, m_long.amplitude, m_short.amplitude,
                                    m_short.errorDb, fading, m_noise});
        }
    }
}

double LevelTracker::ShortShare(double longAmplitude, double shortAmplitude, double shortErrorDb)
{
    if (!(longAmplitude > 0) || !(shortAmplitude > 0))
        return 0;
    // Apart by less than FadeErrors standard errors of the short fit (and FadeLeastDb): the
    // long fit; by FadeBlendDb more: the short one; between, a blend (no jump where the
    // difference crosses one threshold).
    constexpr double FadeErrors = 3, FadeLeastDb = 2, FadeBlendDb = 2;
    const double low = std::max(FadeLeastDb, FadeErrors * shortErrorDb);
    const double apartDb = std::abs(20 * std::log10(shortAmplitude / longAmplitude));
    return std::clamp((apartDb - low) / FadeBlendDb, 0.0, 1.0);
}

double LevelTracker::Combine(double longAmplitude, double shortAmplitude, double shortErrorDb)
{
    const double t = ShortShare(longAmplitude, shortAmplitude, shortErrorDb);
    if (t <= 0)
        return longAmplitude;
    return std::exp((1 - t) * std::log(longAmplitude) + t * std::log(shortAmplitude));
}

void LevelTracker::fit(Fit &result, qint64 from, bool restart) const
{
    const auto first = std::lower_bound(
        m_onPowers.begin(), m_onPowers.end(), from,
        [](const std::pair<qint64, double> &p, qint64 at) { return p.first < at; });
    const size_t count = size_t(m_onPowers.end() - first);
    if (m_noise <= 0 || count < 16)
        return;
    // Powers in units of the noise: q = |S|^2 / (c L). Noise alone: exp(-q). Tone of
    // strength s = A^2 L / c: exp(-q - s) I0(2 sqrt(s q)).
    // A couple of hundred values are plenty for two parameters.
    std::vector<double> q;
    const size_t stride = 1 + count / 150;
    for (size_t i = size_t(first - m_onPowers.begin()); i < m_onPowers.size(); i += stride)
        q.push_back(m_onPowers[i].second / m_noise);
    std::vector<double> sorted = q;
    std::sort(sorted.begin(), sorted.end());
    const double upper = sorted[sorted.size() * 4 / 5];
    std::vector<double> r(q.size());
    double strength = 0, weight = 0;
    // Expectation maximisation from a start; false where it sees no tone.
    auto converge = [&](double s, double w, int iterations) {
        for (int iteration = 0; iteration < iterations; ++iteration) {
            double total = 0;
            const double prior = std::log((1 - w) / w) + s;
            for (size_t i = 0; i < q.size(); ++i) {
                // Responsibility of the tone: 1 / (1 + (1 - w) / w * e^s / I0(2 sqrt(s q))).
                const double logRatio = prior - LogBesselI0(2 * std::sqrt(s * q[i]));
                r[i] = logRatio > 30 ? 0 : logRatio < -30 ? 1 : 1 / (1 + std::exp(logRatio));
                total += r[i];
            }
            if (total < 1)
                return false;
            w = std::clamp(total / double(q.size()), 0.02, 0.98);
            double root = 0;
            for (size_t i = 0; i < q.size(); ++i) {
                const double x = 2 * std::sqrt(s * q[i]);
                root += r[i] * std::sqrt(q[i]) * BesselRatio(x);
            }
            s = std::max(1e-3, (root / total) * (root / total));
        }
        strength = s;
        weight = w;
        return true;
    };
    // The powers of tone windows have mean 1 + s and variance 1 + 2s; the windows overlap by
    // three quarters, so a quarter of those fitted are independent. The amplitude's relative
    // error is half the strength's.
    auto errorDb = [&] {
        double tone = 0;
        for (double x : r)
            tone += x;
        const double independent = std::max(1.0, tone * double(stride) / 4);
        return 20 / std::numbers::ln10 * 0.5 * std::sqrt(1 + 2 * strength) /
               (strength * std::sqrt(independent));
    };
    // From the last fit a few iterations suffice. Where it sees no tone, the last level stays;
    // but to the short fit a tone that fell far below its last level looks like noise (a
    // fade of 10 dB within a second): it starts afresh, and believes what it finds only where
    // that is sure (in a long gap, noise alone would pass for a faint tone).
    constexpr double RestartMostErrorDb = 1.5;
    const bool warm = result.amplitude > 0;
    if (!(warm &&
          converge(result.amplitude * result.amplitude * m_length / m_noise, result.weight, 4))) {
        if ((warm && !restart) || !converge(std::max(0.5, upper - 1), result.weight, 12) ||
            (warm && errorDb() > RestartMostErrorDb))
            return;
    }
    result.amplitude = std::sqrt(strength * m_noise / m_length);
    result.weight = weight;
    result.errorDb = errorDb();
}
