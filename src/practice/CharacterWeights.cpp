/*
 * Turns each character's error share into an integer weight.
 */
#include "practice/CharacterWeights.h"

#include <algorithm>

QList<quint32> CharacterWeights(const QString &characters, QChar newest,
                                const CharacterHistory &history, const CharacterWeightRule &rule)
{
    QList<quint32> weights;
    weights.reserve(characters.size());
    for (const QChar c : characters) {
        const CharacterTally tally = history.value(c);
        // Adding half of sent rounds to nearest: 1 error in 3 at gain 4 adds (400 + 1) / 3 = 133,
        // giving 233.
        quint64 weight = 100;
        if (tally.sent > 0)
            weight += (quint64(100) * rule.errorGain * tally.errors + tally.sent / 2) / tally.sent;
        weight = std::min<quint64>(weight, quint64(100) * rule.maxWeight);
        // Applied after the cap, so the newest character may exceed maxWeight.
        if (c == newest)
            weight *= rule.newestFactor;
        weights.append(quint32(weight));
    }
    return weights;
}
