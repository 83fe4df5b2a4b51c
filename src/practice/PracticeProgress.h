#pragma once

#include "practice/CharacterWeights.h"
#include "practice/ExerciseRecord.h"

#include <QDateTime>
#include <QList>

// One point of a chart of accuracy over time.
struct AccuracyPoint
{
    QDateTime when;
    double accuracy = 0;
    friend bool operator==(const AccuracyPoint &, const AccuracyPoint &) = default;
};

// The accuracy of each complete exercise of `kind` in `lesson` of the course order `order`,
// oldest first. Exercises stopped before their end are left out: they were not scored over a
// whole text.
QList<AccuracyPoint> AccuracyOverTime(const QList<ExerciseRecord> &exercises, const QString &order,
                                      int lesson, ExerciseKind kind);

// How often each character was sent and received wrong or missed in the last
// `lastExercises` exercises of either kind: the characters the learner gets wrong now, not
// those they got wrong while they learnt them.
CharacterHistory RecentHistory(const QList<ExerciseRecord> &exercises, int lastExercises = 10);

// Whether the next lesson is offered after `exercise`: a complete exercise at 90 % or better,
// and a lesson after its own in a course of `lessonCount` lessons.
bool OffersNextLesson(const ExerciseRecord &exercise, int lessonCount);
