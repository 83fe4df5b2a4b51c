#include "practice/SeededDraw.h"

#include <numeric>

quint32 SeededDraw::below(quint32 n)
{
    // Outputs past the last whole multiple of n are drawn again, so no value is favoured.
    const quint64 range = quint64(1) << 32;
    const quint64 limit = range - range % n;
    quint64 r;
    do
        r = m_engine();
    while (r >= limit);
    return quint32(r % n);
}

int SeededDraw::between(int low, int high)
{
    return low + int(below(quint32(high - low + 1)));
}

qsizetype SeededDraw::weighted(const QList<quint32> &weights)
{
    const quint64 total = std::accumulate(weights.cbegin(), weights.cend(), quint64(0));
    // Totals of lesson weights stay far below 2^32.
    Q_ASSERT(total > 0 && total <= 0xFFFFFFFFu);
    quint64 r = below(quint32(total));
    for (qsizetype i = 0; i < weights.size(); ++i) {
        if (r < weights[i])
            return i;
        r -= weights[i];
    }
    return weights.size() - 1;
}
