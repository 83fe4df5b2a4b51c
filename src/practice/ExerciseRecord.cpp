/*
 * Builds the stored record of an exercise from its settings, course order and score. Errors and
 * accuracy are not stored: both are worked out from the confusions and the length on each call.
 */
#include "practice/ExerciseRecord.h"

ExerciseRecord ExerciseRecord::of(const PracticeSettings &settings, const CourseOrder &order,
                                  const PracticeScore &score, bool complete, const QDateTime &when)
{
    ExerciseRecord record;
    record.when = when;
    record.kind = settings.kind;
    record.order = order.name();
    record.lesson = settings.lesson;
    record.characters = order.lessonCharacters(settings.lesson);
    record.speeds = settings.speeds;
    record.complete = complete;
    // `fist` is not set here and stays an empty object until it is assigned.
    record.takeScore(score);
    return record;
}

void ExerciseRecord::takeScore(const PracticeScore &score)
{
    length = score.length();
    sentCounts = score.sentCounts();
    confusions = score.confusions();
}

qint64 ExerciseRecord::errors() const
{
    qint64 errors = 0;
    for (const Confusion &c : confusions)
        errors += c.count;
    return errors;
}

double ExerciseRecord::accuracy() const
{
    return ScoreAccuracy(errors(), length);
}
