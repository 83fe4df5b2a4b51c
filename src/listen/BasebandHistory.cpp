/*
 * Stores a stream of complex samples as cumulative sums, one entry more than there are samples.
 * append() extends the sums, prefix() reads them at fractional positions, and forget() and part()
 * shift the base along with the entries, so positions keep their meaning in the whole stream.
 */
#include "listen/BasebandHistory.h"

#include <algorithm>
#include <cmath>

void BasebandHistory::append(const std::complex<float> *samples, qsizetype count)
{
    std::complex<double> running = m_prefix.back();
    for (qsizetype i = 0; i < count; ++i) {
        running += std::complex<double>(samples[i]);
        m_prefix.push_back(running);
    }
}

std::complex<double> BasebandHistory::prefix(double t) const
{
    const double local = std::clamp(t - double(m_base), 0.0, double(m_prefix.size() - 1));
    const size_t i = size_t(local);
    const double fraction = local - double(i);
    if (i + 1 >= m_prefix.size() || fraction == 0)
        return m_prefix[i];
    // With sums 0, 2, 6 and base 0, t = 1.5 gives 2 + 0.5 * 4 = 4.
    return m_prefix[i] + fraction * (m_prefix[i + 1] - m_prefix[i]);
}

void BasebandHistory::forget(qint64 before)
{
    const qint64 drop = std::min(before - m_base, qint64(m_prefix.size()) - 1);
    // Moving the rest down only once half of it is stale keeps the cost per sample constant.
    if (drop <= 0 || drop < qint64(m_prefix.size()) / 2)
        return;
    // The first sum kept need not be 0 afterwards; sum() and sample() take differences, so the
    // common offset cancels.
    m_prefix.erase(m_prefix.begin(), m_prefix.begin() + drop);
    m_base += drop;
}

BasebandHistory BasebandHistory::part(qint64 from, qint64 to) const
{
    from = std::clamp(from, begin(), end());
    to = std::clamp(to, from, end());
    BasebandHistory out;
    out.m_base = from;
    out.m_prefix.assign(m_prefix.begin() + (from - m_base), m_prefix.begin() + (to - m_base) + 1);
    return out;
}
