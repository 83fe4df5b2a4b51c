/*
 * Tries every cut of the sorted list in one pass, taking both means from a running low sum and the
 * total.
 */
#include "listen/OtsuSplit.h"

OtsuSplit SplitByOtsu(const std::vector<double> &sorted)
{
    OtsuSplit best;
    const size_t n = sorted.size();
    if (n < 2)
        return best;
    double total = 0;
    for (double v : sorted)
        total += v;
    double lowSum = 0;
    bool found = false;
    for (size_t i = 1; i < n; ++i) {
        lowSum += sorted[i - 1];
        const double w = double(i) / double(n);
        const double lowMean = lowSum / double(i);
        const double highMean = (total - lowSum) / double(n - i);
        const double between = w * (1 - w) * (highMean - lowMean) * (highMean - lowMean);
        // Equal values give variance 0 everywhere, so `found` lets the first cut in; ties keep the
        // smaller low class. For 1, 1, 5 the cuts score 0.89 and 3.56, giving `at` 2.
        if (!found || between > best.betweenVariance) {
            found = true;
            best = {i, lowMean, highMean, between};
        }
    }
    return best;
}
