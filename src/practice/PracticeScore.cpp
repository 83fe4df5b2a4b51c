/*
 * Scores a received text against the sent one: the constructor brings both to the same form,
 * aligns them, and tallies the steps that are not matches as errors and confusions.
 */
#include "practice/PracticeScore.h"

#include <algorithm>

QString ScoringForm(const QString &text)
{
    return text.simplified().toUpper();
}

double ScoreAccuracy(qint64 errors, qint64 length)
{
    if (length == 0)
        return errors == 0 ? 1.0 : 0.0;
    // Extra characters can push the errors past the length: 5 errors on 2 characters would give
    // -1.5.
    return std::max(0.0, 1.0 - double(errors) / double(length));
}

int ScoreAccuracyPermille(qint64 errors, qint64 length)
{
    if (length == 0)
        return errors == 0 ? 1000 : 0;
    // Whole-number division cuts off the rest: 1 error in 3000 gives 999, not 1000.
    return int(std::max<qint64>(0, 1000 * (length - errors) / length));
}

bool ScorePasses(qint64 errors, qint64 length)
{
    // Multiplying avoids rounding at the limit: 2 errors pass in 20 characters (20 <= 20) but not
    // in 19.
    return errors * 10 <= length;
}

// The alignment reads m_sent and m_received, so both must stay declared before m_steps.
PracticeScore::PracticeScore(const QString &sent, const QString &received)
    : m_sent(ScoringForm(sent)), m_received(ScoringForm(received)),
      m_steps(EditAlignment(m_sent, m_received))
{
    for (const AlignmentStep &step : std::as_const(m_steps)) {
        if (step.kind == AlignmentStep::Match)
            continue;
        ++m_errors;
        const QChar s = step.sent < 0 ? QChar() : m_sent[step.sent];
        const QChar r = step.received < 0 ? QChar() : m_received[step.received];
        const auto same =
            std::find_if(m_confusions.begin(), m_confusions.end(),
                         [&](const Confusion &c) { return c.sent == s && c.received == r; });
        if (same == m_confusions.end())
            m_confusions.append({s, r, 1});
        else
            ++same->count;
    }
    std::stable_sort(m_confusions.begin(), m_confusions.end(),
                     [](const Confusion &a, const Confusion &b) { return a.count > b.count; });
}

QHash<QChar, quint32> PracticeScore::sentCounts() const
{
    QHash<QChar, quint32> counts;
    for (const QChar c : m_sent)
        if (c != u' ')
            ++counts[c];
    return counts;
}
