#include "morse/ScaleFit.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Half the square of three spreads: beyond, a length counts no more.
constexpr double Outlier = 4.5;

// What one sample costs at theta, and the class it takes there (-1: none, it costs Outlier).
double sampleCost(const FitSample &s, const QList<FitClass> &classes, double theta, int *chosen)
{
    double best = Outlier + classes[s.firstClass].shareCost;
    if (chosen)
        *chosen = -1;
    for (int k = s.firstClass; k < s.firstClass + s.classCount; ++k) {
        const double z = (s.x - theta - classes[k].offset) / classes[k].spread;
        const double cost = z * z / 2 + classes[k].shareCost;
        if (cost < best) {
            best = cost;
            if (chosen)
                *chosen = k;
        }
    }
    return best;
}

// A sample's cost is the least of a constant (the outlier's) and one parabola per class, so
// the total over all samples is a sum of parabolas that changes only where some sample's least
// piece changes. Sweeping the candidates in order while keeping that sum up to date costs
// O(n log n) where evaluating every candidate over every sample would cost O(n^2).

// alpha (t - mu)^2 + b, where t is the scale less a reference.
struct Piece
{
    double alpha, mu, b;
    double at(double t) const { return alpha * (t - mu) * (t - mu) + b; }
};

// a t^2 + b t + c.
struct Quadratic
{
    double a = 0, b = 0, c = 0;
    void add(const Piece &p, double weight)
    {
        a += weight * p.alpha;
        b -= 2 * weight * p.alpha * p.mu;
        c += weight * (p.alpha * p.mu * p.mu + p.b);
    }
    double at(double t) const { return (a * t + b) * t + c; }
};

struct Change
{
    double t;
    Quadratic delta;
};

// Where two pieces cost the same.
void crossings(const Piece &p, const Piece &q, std::vector<double> &out)
{
    const double a = p.alpha - q.alpha;
    const double b = -2 * (p.alpha * p.mu - q.alpha * q.mu);
    const double c = p.alpha * p.mu * p.mu + p.b - q.alpha * q.mu * q.mu - q.b;
    if (a == 0) {
        if (b != 0)
            out.push_back(-c / b);
        return;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0)
        return;
    const double root = std::sqrt(discriminant);
    out.push_back((-b - root) / (2 * a));
    out.push_back((-b + root) / (2 * a));
}

// The sample's cheapest piece all along t: the one far below the first crossing in `base`,
// and a change at every crossing where another takes over.
void addSample(const FitSample &s, const QList<FitClass> &classes, double reference,
               Quadratic &base, std::vector<Change> &changes, std::vector<double> &at)
{
    QVarLengthArray<Piece, 4> pieces{{0, 0, Outlier + classes[s.firstClass].shareCost}};
    for (int k = s.firstClass; k < s.firstClass + s.classCount; ++k) {
        const FitClass &c = classes[k];
        pieces.append({1 / (2 * c.spread * c.spread), s.x - c.offset - reference, c.shareCost});
    }
    const qsizetype count = pieces.size();
    at.clear();
    for (qsizetype i = 0; i < count; ++i)
        for (qsizetype j = i + 1; j < count; ++j)
            for (int j = i + 1; j < count; ++j)
                crossings(pieces[i], pieces[j], at);
    std::sort(at.begin(), at.end());
    auto cheapest = [&](double t) {
        qsizetype best = 0;
        for (qsizetype i = 1; i < count; ++i)
            if (pieces[i].at(t) < pieces[best].at(t))
                best = i;
        return best;
    };
    qsizetype current = cheapest(at.empty() ? 0 : at.front() - 1);
    base.add(pieces[current], s.weight);
    for (size_t i = 0; i < at.size(); ++i) {
        const double next = i + 1 < at.size() ? (at[i] + at[i + 1]) / 2 : at[i] + 1;
        const qsizetype piece = cheapest(next);
        if (piece == current)
            continue;
        Change change{at[i], {}};
        change.delta.add(pieces[piece], s.weight);
        change.delta.add(pieces[current], -s.weight);
        changes.push_back(change);
        current = piece;
    }
}

} // namespace

double ScaleCost(const QList<FitSample> &samples, const QList<FitClass> &classes, double previous,
                 double previousSd, double theta)
{
    const double p = (theta - previous) / previousSd;
    double cost = p * p / 2;
    for (const FitSample &s : samples)
        cost += s.weight * sampleCost(s, classes, theta, nullptr);
    return cost;
}

double BestScaleCandidate(const QList<FitSample> &samples, const QList<FitClass> &classes,
                          double previous, double previousSd)
{
    std::vector<double> candidates{previous};
    Quadratic sum; // relative to the previous scale, where the candidates gather
    std::vector<Change> changes;
    std::vector<double> scratch;
    for (const FitSample &s : samples) {
        for (int k = s.firstClass; k < s.firstClass + s.classCount; ++k)
            candidates.push_back(s.x - classes[k].offset);
        addSample(s, classes, previous, sum, changes, scratch);
    }
    std::sort(changes.begin(), changes.end(),
              [](const Change &x, const Change &y) { return x.t < y.t; });
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t x, size_t y) { return candidates[x] < candidates[y]; });

    std::vector<double> cost(candidates.size());
    size_t applied = 0;
    for (const size_t i : order) {
        const double t = candidates[i] - previous;
        for (; applied < changes.size() && changes[applied].t <= t; ++applied) {
            sum.a += changes[applied].delta.a;
            sum.b += changes[applied].delta.b;
            sum.c += changes[applied].delta.c;
        }
        const double p = t / previousSd;
        cost[i] = p * p / 2 + sum.at(t);
    }
    size_t best = 0;
    for (size_t i = 1; i < cost.size(); ++i)
        if (cost[i] < cost[best])
            best = i;
    return candidates[best];
}

double FitScale(const QList<FitSample> &samples, const QList<FitClass> &classes, double previous,
                double previousSd)
{
    double best = BestScaleCandidate(samples, classes, previous, previousSd);
    // Refine: the weighted mean of the samples that fit, in the classes they fit.
    for (int round = 0; round < 3; ++round) {
        const double prior = 1 / (previousSd * previousSd);
        double num = previous * prior;
        double den = prior;
        for (const FitSample &s : samples) {
            int k = -1;
            sampleCost(s, classes, best, &k);
            if (k < 0)
                continue;
            const double w = s.weight / (classes[k].spread * classes[k].spread);
            num += w * (s.x - classes[k].offset);
            den += w;
        }
        best = num / den;
    }
    return best;
}
