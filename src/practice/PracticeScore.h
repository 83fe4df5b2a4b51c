#pragma once

#include "morse/TextDistance.h"

#include <QHash>
#include <QList>
#include <QString>

// One way a sent character was received wrong, and how often. `sent` is null for a character
// received though nothing was sent there (extra), `received` null for one not received at all
// (missed). A blank is the word space.
struct Confusion
{
    QChar sent;
    QChar received;
    int count = 0;
    friend bool operator==(const Confusion &, const Confusion &) = default;
};

// 1 - errors / length, at least 0; with nothing sent, 1 when nothing was received either
// (no errors), otherwise 0.
double ScoreAccuracy(qint64 errors, qint64 length);
// The accuracy in tenths of a percent, rounded down, so that any error keeps it below 100.0 %.
int ScoreAccuracyPermille(qint64 errors, qint64 length);
// Whether the accuracy is 90 % or better: the level at which a course moves on.
bool ScorePasses(qint64 errors, qint64 length);

// The score of a received text (typed when copying, decoded when sending) against the text that
// was sent. Both are compared as Morse knows them: without case, blanks of any kind and number
// between words as one space, none at either end.
class PracticeScore
{
public:
    PracticeScore(const QString &sent, const QString &received);

    // The texts as compared.
    const QString &sent() const { return m_sent; }
    const QString &received() const { return m_received; }
    const QList<AlignmentStep> &steps() const { return m_steps; }

    // Characters to replace, drop or add to turn the sent text into the received one.
    int errors() const { return m_errors; }
    // Characters of the sent text, word spaces included: a missed or added word space runs
    // words together or splits one, and counts as an error like any other character.
    int length() const { return int(m_sent.size()); }
    double accuracy() const { return ScoreAccuracy(m_errors, length()); }
    int accuracyPermille() const { return ScoreAccuracyPermille(m_errors, length()); }
    bool passes() const { return ScorePasses(m_errors, length()); }

    // The confusions, the most frequent first (then in the order they first occur).
    const QList<Confusion> &confusions() const { return m_confusions; }
    // How often each character (word spaces aside) was sent.
    QHash<QChar, quint32> sentCounts() const;

private:
    QString m_sent;
    QString m_received;
    QList<AlignmentStep> m_steps;
    int m_errors = 0;
    QList<Confusion> m_confusions;
};

// A text as the scorer compares it: upper case, blanks between words as one space.
QString ScoringForm(const QString &text);
