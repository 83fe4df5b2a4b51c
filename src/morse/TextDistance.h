#pragma once

#include <QList>
#include <QStringView>

// How far a decoded text lies from the text that was sent: the least number of characters to
// insert, delete or replace (Levenshtein distance).
int EditDistance(QStringView a, QStringView b);

// One step of a cheapest way from the text sent (`a`) to the text received (`b`).
struct AlignmentStep
{
    enum Kind : quint8
    {
        Match,   // a[sent] received as it was
        Wrong,   // a[sent] received as b[received]
        Missing, // a[sent] not received (received is -1)
        Extra,   // b[received] received though nothing was sent there (sent is -1)
    };
    Kind kind;
    qsizetype sent;
    qsizetype received;
    friend bool operator==(const AlignmentStep &, const AlignmentStep &) = default;
};

// The steps of a cheapest alignment of `a` and `b` in text order: as many Wrong, Missing and
// Extra steps as EditDistance(a, b). Where several alignments cost the same, the characters
// pair up from the start as far as they can, and a character received in the place of one
// sent counts as that character (Match or Wrong) rather than as a Missing and an Extra. Takes
// a byte per pair of characters: a.size() x b.size() bytes.
QList<AlignmentStep> EditAlignment(QStringView a, QStringView b);
