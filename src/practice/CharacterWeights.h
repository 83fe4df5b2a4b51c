#pragma once

#include <QHash>
#include <QList>
#include <QString>

// How often a character was sent in the exercises looked back on, and how often it was not
// received as sent (received wrong, or missed).
struct CharacterTally
{
    quint32 sent = 0;
    quint32 errors = 0;
    friend bool operator==(const CharacterTally &, const CharacterTally &) = default;
};
using CharacterHistory = QHash<QChar, CharacterTally>;

// How much more often the lesson generator draws a character, in whole hundredths so that the
// draws are the same on every platform.
struct CharacterWeightRule
{
    // A character weighs 1 + errorGain x errors / sent, at most maxWeight: one never received
    // right comes up maxWeight times as often as one never missed.
    quint32 errorGain = 4;
    quint32 maxWeight = 5;
    // The character the lesson adds is drawn this many times as often again, as Koch courses
    // drill the new character.
    quint32 newestFactor = 2;
};

// The weights of `characters` (in hundredths: 100 is the weight of a character never
// missed), in the same order.
QList<quint32> CharacterWeights(const QString &characters, QChar newest,
                                const CharacterHistory &history,
                                const CharacterWeightRule &rule = {});
