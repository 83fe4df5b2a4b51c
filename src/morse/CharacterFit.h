#pragma once

#include "morse/SenderModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The codes a character may be: what the dictionary and the overload pairs know, by length.
// Morse gives the most frequent characters the shortest codes, so a code of n elements is
// taken to be about half as likely as one of n - 1, whatever the language.
class CodeSet
{
public:
    void add(const QString &code);
    bool isEmpty() const { return m_longest == 0; }
    int longest() const { return m_longest; }
    const QStringList &ofLength(qsizetype length) const;
    // -log of the share of one code of `length` elements.
    double cost(qsizetype length) const;

private:
    QHash<qsizetype, QStringList> m_byLength;
    int m_longest = 0;
    double m_total = 0; // sum of 2^-length over the codes
};

// The longest run of marks the whole-character decision reads.
inline constexpr qsizetype MaxCharacterMarks = 64;

// The whole-character decision: given every mark of a character and the gaps between them,
// chooses the known codes that explain the lengths best, instead of deciding element by
// element. One hand keys a character at one speed: the whole run of marks is read at one
// unit, the one that explains it best near the tracked unit (the model's unit spread says how
// near), or, at a price, anywhere (another hand or a sudden change of speed). A run whose code
// is unknown may be two characters keyed with too short a gap: splitting it at a gap is
// weighed too (the gap then costs as a character gap).
// Returns the codes in keying order; a run that no known code explains, or one longer than
// MaxCharacterMarks, keeps the element-by-element code `elementwise`.
QStringList ChooseCodes(const QList<double> &marks, const QList<double> &gaps,
                        const SenderModel &model, const CodeSet &codes, const QString &elementwise);
