#include "practice/ExerciseRecord.h"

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
