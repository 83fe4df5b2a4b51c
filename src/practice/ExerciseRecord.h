#pragma once

#include "practice/PracticeScore.h"
#include "practice/PracticeSettings.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>

// One exercise as the practice file keeps it.
struct ExerciseRecord
{
    QDateTime when;
    ExerciseKind kind = ExerciseKind::Copy;
    QString order;      // the course order's name
    int lesson = 1;     // in that order
    QString characters; // the lesson's characters
    ExerciseSpeeds speeds;
    bool complete = true; // sent to its end, not stopped
    int length = 0;       // characters sent, word spaces included
    QHash<QChar, quint32> sentCounts;
    QList<Confusion> confusions;
    // Sending: the figures of the learner's fist, as the sending exercise describes them.
    QJsonObject fist;

    // The record of an exercise of `settings` (its kind, lesson and speeds) in `order`, scored
    // `score`, made `when`.
    static ExerciseRecord of(const PracticeSettings &settings, const CourseOrder &order,
                             const PracticeScore &score, bool complete, const QDateTime &when);
    // Takes the length, the counts and the confusions of `score`.
    void takeScore(const PracticeScore &score);
    qint64 errors() const;
    double accuracy() const;

    friend bool operator==(const ExerciseRecord &, const ExerciseRecord &) = default;
};

// Everything the practice file holds.
struct PracticeData
{
    PracticeSettings settings;
    QList<ExerciseRecord> exercises; // oldest first
    friend bool operator==(const PracticeData &, const PracticeData &) = default;
};
