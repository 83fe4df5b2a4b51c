/*
 * Reads exercise records without changing them and works out a lesson's accuracy series, the
 * recent per-character counts and whether the next lesson is on offer.
 */
#include "practice/PracticeProgress.h"

QList<AccuracyPoint> AccuracyOverTime(const QList<ExerciseRecord> &exercises, const QString &order,
                                      int lesson, ExerciseKind kind)
{
    QList<AccuracyPoint> series;
    for (const ExerciseRecord &e : exercises)
        if (e.complete && e.kind == kind && e.order == order && e.lesson == lesson)
            series.append({e.when, e.accuracy()});
    return series;
}

CharacterHistory RecentHistory(const QList<ExerciseRecord> &exercises, int lastExercises)
{
    CharacterHistory history;
    // The size is signed: with 4 exercises and a limit of 10 the start would be -6, so it is
    // raised to 0.
    for (qsizetype i = std::max<qsizetype>(0, exercises.size() - lastExercises);
         i < exercises.size(); ++i) {
        const ExerciseRecord &e = exercises[i];
        for (auto it = e.sentCounts.cbegin(); it != e.sentCounts.cend(); ++it)
            history[it.key()].sent += it.value();
        // An extra has no sent character to count against, and PracticeScore::sentCounts leaves
        // word spaces out as well.
        for (const Confusion &c : e.confusions)
            if (!c.sent.isNull() && c.sent != u' ')
                history[c.sent].errors += quint32(c.count);
    }
    return history;
}

bool OffersNextLesson(const ExerciseRecord &exercise, int lessonCount)
{
    return exercise.complete && exercise.lesson < lessonCount &&
           ScorePasses(exercise.errors(), exercise.length);
}
