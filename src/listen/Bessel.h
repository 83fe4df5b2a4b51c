#pragma once

#include <cmath>

// The modified Bessel functions of order 0 and 1 that the likelihood of a tone of unknown
// phase in noise is made of, by the polynomial approximations of Abramowitz and Stegun
// (9.8.1 to 9.8.4; relative error below 2e-7), and an asymptotic series.

namespace bessel_detail {
inline double smallI0(double t)
{
    return 1 + t * (3.5156229 +
                    t * (3.0899424 +
                         t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
}
inline double smallI1OverX(double t)
{
    return 0.5 +
           t * (0.87890594 +
                t * (0.51498869 +
                     t * (0.15084934 + t * (0.02658733 + t * (0.00301532 + t * 0.00032411)))));
}
// sqrt(x) e^-x I0(x) and I1(x) for x >= 3.75, with t = 3.75 / x.
inline double largeI0(double t)
{
    return 0.39894228 +
           t * (0.01328592 +
                t * (0.00225319 +
                     t * (-0.00157565 +
                          t * (0.00916281 +
                               t * (-0.02057706 +
                                    t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
}
inline double largeI1(double t)
{
    return 0.39894228 +
           t * (-0.03988024 +
                t * (-0.00362018 +
                     t * (0.00163801 +
                          t * (-0.01031555 +
                               t * (0.02282967 +
                                    t * (-0.02895312 + t * (0.01787654 - t * 0.00420059)))))));
}
} // namespace bessel_detail

// ln I0(x) for x >= 0. Above 3.75, from the asymptotic series ln(e^x / sqrt(2 pi x)) +
// 1/(8x) + 1/(16x^2) + 0.0651/x^3 (error below 1.2e-3, the largest just above 3.75, and
// falling as 1/x^4), which spares a logarithm: the decoders
// call this for every candidate mark.
inline double LogBesselI0(double x)
{
    using namespace bessel_detail;
    if (x < 3.75)
        return std::log(smallI0((x / 3.75) * (x / 3.75)));
    const double inverse = 1 / x;
    return x - 0.5 * std::log(6.283185307179586 * x) +
           inverse * (0.125 + inverse * (0.0625 + inverse * 0.0651));
}

// I1(x) / I0(x) for x >= 0.
inline double BesselRatio(double x)
{
    using namespace bessel_detail;
    if (x < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return x * smallI1OverX(t) / smallI0(t);
    }
    return largeI1(3.75 / x) / largeI0(3.75 / x);
}
