/*
 * Finds the tone's offset by trying a grid of frequencies. The usable marks become ranges of whole
 * samples, energy() rates each offset over all of them, and a parabola through the best step and
 * its neighbours places the peak between steps. The work grows with the number of steps times the
 * samples in the marks.
 */
#include "listen/FrequencyOffset.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double FindFrequencyOffset(const BasebandHistory &history, const std::vector<KeyingRun> &runs,
                           double rate, double shortest, double range)
{
    // The marks' samples, each turned by the offset, summed per mark.
    std::vector<std::pair<qint64, qint64>> marks;
    // Rounding inwards keeps only samples wholly inside the mark: a run from 10.4 to 20.7 uses
    // samples 11 to 19.
    for (const KeyingRun &run : runs)
        if (run.mark && run.length() >= shortest && run.start >= double(history.begin()))
            marks.emplace_back(qint64(std::ceil(run.start)), qint64(std::floor(run.end)));
    if (marks.empty())
        return 0;
    // Steps fine enough that the energy changes little between them over the longest mark.
    qint64 longest = 1;
    for (const auto &[from, to] : marks)
        longest = std::max(longest, to - from);
    // One step turns the phase by at most a tenth of a turn over the longest mark: at rate 500,
    // 200 samples give 0.25 Hz, while 20 would give 2.5 and are held to 0.5.
    const double step = std::min(0.5, 0.1 * rate / double(longest));
    const int count = int(std::ceil(range / step));
    auto energy = [&](double offset) {
        const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * offset / rate);
        double total = 0;
        for (const auto &[from, to] : marks) {
            std::complex<double> sum, turn = 1;
            for (qint64 n = from; n < to; ++n) {
                const std::complex<double> z = history.sample(n);
                sum += std::complex<double>(z.real() * turn.real() - z.imag() * turn.imag(),
                                            z.real() * turn.imag() + z.imag() * turn.real());
                turn = {turn.real() * step.real() - turn.imag() * step.imag(),
                        turn.real() * step.imag() + turn.imag() * step.real()};
            }
            total += std::norm(sum);
        }
        return total;
    };
    std::vector<double> e(size_t(2 * count + 1));
    size_t best = 0;
    for (int i = -count; i <= count; ++i) {
        e[size_t(i + count)] = energy(i * step);
        if (e[size_t(i + count)] > e[best])
            best = size_t(i + count);
    }
    double offset = (double(best) - count) * step;
    // A peak at either end of the grid lacks a neighbour and stays unrefined.
    if (best > 0 && best + 1 < e.size()) {
        const double a = e[best - 1], b = e[best], c = e[best + 1];
        const double denominator = a - 2 * b + c;
        // Only a negative curvature has a maximum, and this also rules out dividing by zero.
        // Energies 6, 10, 8 give -6 and a shift of 1/6 step towards the 8.
        if (denominator < 0)
            offset += step * std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5);
    }
    return offset;
}
