#pragma once

#include <QtGlobal>
#include <complex>
#include <vector>

// The recent complex baseband as running sums, so the sum over any stretch, also between
// fractional sample positions, costs two look-ups: the matched filter of any length at once.
// Positions count samples from the start of the stream.
class BasebandHistory
{
public:
    void append(const std::complex<float> *samples, qsizetype count);
    // One past the newest sample.
    qint64 end() const { return m_base + qint64(m_prefix.size()) - 1; }
    qint64 begin() const { return m_base; }

    // The sum of all samples before position t, the sample under t counting in proportion
    // (t is clamped to the samples held).
    std::complex<double> prefix(double t) const;
    std::complex<double> sum(double from, double to) const { return prefix(to) - prefix(from); }
    // The sample at position n, which must be held.
    std::complex<double> sample(qint64 n) const
    {
        return m_prefix[size_t(n - m_base + 1)] - m_prefix[size_t(n - m_base)];
    }

    // Lets go of the samples before position t.
    void forget(qint64 before);
    // A copy of the samples from `from` to `to` (clamped to those held), at the same positions.
    BasebandHistory part(qint64 from, qint64 to) const;

private:
    qint64 m_base = 0;
    std::vector<std::complex<double>> m_prefix{1}; // m_prefix[i]: sum of the first i held
};
