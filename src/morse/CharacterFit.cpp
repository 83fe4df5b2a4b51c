#include "morse/CharacterFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

void CodeSet::add(const QString &code)
{
    if (code.isEmpty())
        return;
    QStringList &list = m_byLength[code.size()];
    if (list.contains(code))
        return;
    list << code;
    m_longest = std::max(m_longest, static_cast<int>(code.size()));
    m_total += std::pow(2.0, -static_cast<double>(code.size()));
}

double CodeSet::cost(qsizetype length) const
{
    return static_cast<double>(length) * std::log(2.0) + std::log(m_total);
}

const QStringList &CodeSet::ofLength(qsizetype length) const
{
    static const QStringList none;
    const auto it = m_byLength.constFind(length);
    return it == m_byLength.constEnd() ? none : *it;
}

namespace {

constexpr double Infinite = std::numeric_limits<double>::infinity();
// What an unknown character costs beyond its lengths: it must explain them far better than
// any known code to be chosen.
constexpr double UnknownCost = 8;
// The unit of a character that is not the tracked one: how far it may lie, and what so
// unlikely an event costs (-log of 1 in 100).
constexpr double Unsettled = 0.7;
constexpr double ChangeCost = 4.6;

// The readings of a run of marks at one unit.
class Reading
{
public:
    Reading(const QList<double> &marks, const QList<double> &gaps, const SenderModel &m,
            const CodeSet &codes, double unit)
        : m_count(marks.size()), m_codes(codes)
    {
        for (const double x : marks) {
            m_dot << LengthCost(x, unit, m.markSpread);
            m_dash << LengthCost(x, m.dash * unit, m.markSpread);
        }
        for (const double g : gaps) {
            m_inner << LengthCost(g, m.elementGap * unit, m.gapSpread) - std::log(ElementGapShare);
            m_split << LengthCost(g, m.charGap * unit, m.gapSpread) - std::log(1 - ElementGapShare);
        }
    }

    // The cheapest way to read the marks as known codes (`codes` gets them), or infinite.
    double best(QStringList &codes) const
    {
        const qsizetype n = m_count;
        // cost[j]: reading marks [0, j); from[j]: where its last character starts.
        QList<double> cost(n + 1, Infinite);
        QList<qsizetype> from(n + 1, 0);
        QList<QString> last(n + 1);
        cost[0] = 0;
        for (qsizetype end = 1; end <= n; ++end) {
            for (qsizetype first = std::max<qsizetype>(0, end - m_codes.longest()); first < end;
                 ++first) {
                if (cost[first] == Infinite)
                    continue;
                QString code;
                const double piece = this->piece(first, end, code);
                const double total = cost[first] + piece + (first > 0 ? m_split[first - 1] : 0);
                if (total < cost[end]) {
                    cost[end] = total;
                    from[end] = first;
                    last[end] = code;
                }
            }
        }
        codes.clear();
        if (cost[n] == Infinite)
            return Infinite;
        for (qsizetype end = n; end > 0; end = from[end])
            codes.prepend(last[end]);
        return cost[n];
    }

    // Every mark as the nearer of dot and dash: a code nobody knows.
    double elementwise() const
    {
        double cost = m_codes.cost(m_count) + UnknownCost;
        for (qsizetype i = 0; i < m_count; ++i)
            cost += std::min(m_dot[i], m_dash[i]);
        for (const double g : m_inner)
            cost += g;
        return cost;
    }

private:
    // The best known code for marks [first, end).
    double piece(qsizetype first, qsizetype end, QString &bestCode) const
    {
        double inner = 0;
        for (qsizetype i = first; i + 1 < end; ++i)
            inner += m_inner[i];
        double best = Infinite;
        for (const QString &code : m_codes.ofLength(end - first)) {
            double cost = inner;
            for (qsizetype i = first; i < end && cost < best; ++i)
                cost += code[i - first] == u'-' ? m_dash[i] : m_dot[i];
            if (cost < best) {
                best = cost;
                bestCode = code;
            }
        }
        return best + m_codes.cost(end - first);
    }

    qsizetype m_count; // marks
    const CodeSet &m_codes;
    // The cost of each mark as a dot and as a dash, of each gap inside a character and
    // between two.
    QList<double> m_dot, m_dash, m_inner, m_split;
};

} // namespace

QStringList ChooseCodes(const QList<double> &marks, const QList<double> &gaps,
                        const SenderModel &model, const CodeSet &codes, const QString &elementwise)
{
    QStringList best{elementwise};
    const qsizetype n = marks.size();
    if (n == 0 || n > MaxCharacterMarks || gaps.size() != n - 1 || codes.isEmpty())
        return best;

    // Tried at the tracked unit and at every unit one of the lengths would make exact; a unit
    // whose distance from the tracked one alone costs more than the best reading is not tried.
    const double tracked = std::log(model.unit);
    auto near = [&](double theta) {
        const double p = (theta - tracked) / model.unitSpread;
        return p * p / 2;
    };
    auto anywhere = [&](double theta) {
        const double q = (theta - tracked) / Unsettled;
        return q * q / 2 + ChangeCost;
    };
    QList<double> candidates{tracked};
    for (const double x : marks)
        candidates << std::log(x) << std::log(x / model.dash);
    for (const double g : gaps)
        candidates << std::log(g / model.elementGap);

    double bestCost = Reading(marks, gaps, model, codes, model.unit).elementwise();
    for (const double theta : candidates) {
        const double prior = std::min(near(theta), anywhere(theta));
        if (prior >= bestCost)
            continue;
        QStringList read;
        const double cost = prior + Reading(marks, gaps, model, codes, std::exp(theta)).best(read);
        if (cost < bestCost) {
            bestCost = cost;
            best = read;
        }
    }
    return best;
}
