/*
 * Scores how badly a length fits a mean, and finds the length at which two neighbouring kinds are
 * equally likely. Both take the standard deviation as spread times mean, so means and spreads must
 * be positive.
 */
#include "morse/SenderModel.h"

#include <cmath>
#include <initializer_list>

double LengthCost(double length, double mean, double spread)
{
    constexpr double k = 3;
    const double z = std::abs(length / mean - 1) / spread;
    // Quadratic up to k, then linear with the same value and slope, so a wild length costs less: z
    // = 5 gives 10.5, not 12.5.
    const double rho = z <= k ? z * z / 2 : k * z - k * k / 2;
    return rho + std::log(spread * mean);
}

double LengthBoundary(double mean1, double share1, double mean2, double share2, double spread)
{
    const double spread1 = spread, spread2 = spread;
    // Equal densities of N(mean1, sd1) and N(mean2, sd2), weighted by the shares: a quadratic
    // a x² + b x + c = 0 with its root between the two means.
    const double v1 = (spread1 * mean1) * (spread1 * mean1);
    const double v2 = (spread2 * mean2) * (spread2 * mean2);
    const double a = 1 / (2 * v1) - 1 / (2 * v2);
    const double b = mean2 / v2 - mean1 / v1;
    const double c = mean1 * mean1 / (2 * v1) - mean2 * mean2 / (2 * v2) +
                     std::log(std::sqrt(v1) / share1) - std::log(std::sqrt(v2) / share2);
    auto inside = [&](double x) { return x > mean1 && x < mean2; };
    // Nearly equal variances leave a linear equation; dividing by a would blow up.
    if (std::abs(a) < 1e-15) {
        const double x = -c / b;
        if (inside(x))
            return x;
    } else {
        const double d = b * b - 4 * a * c;
        if (d >= 0) {
            for (const double x : {(-b + std::sqrt(d)) / (2 * a), (-b - std::sqrt(d)) / (2 * a)})
                if (inside(x))
                    return x;
        }
    }
    // No root between the means: their geometric mean serves, about 139 for 80 and 240.
    return std::sqrt(mean1 * mean2);
}
