#pragma once

#include "practice/CourseOrder.h"
#include "practice/LessonGenerator.h"

#include <QString>
#include <optional>

class TMorseCodesArray;

enum class ExerciseKind
{
    Copy, // Keywren sends, the learner types what they hear
    Send, // the learner keys a text Keywren shows
};

// The speeds of an exercise in words per minute: the characters' own, and the effective
// (Farnsworth) speed that the gaps between characters and words stretch to.
struct ExerciseSpeeds
{
    int character = 20;
    int effective = 10;
    friend bool operator==(const ExerciseSpeeds &, const ExerciseSpeeds &) = default;
};

// The learner's practice settings, kept in the practice file.
struct PracticeSettings
{
    QString order = CourseOrder::Koch; // a built-in order's name, or CourseOrder::Custom
    QString customOrder;               // the characters of the learner's own order
    int lesson = 1;
    ExerciseContent content = ExerciseContent::Groups;
    GroupLengths lengths = GroupLengths::Five;
    int count = 20; // groups or words an exercise
    ExerciseSpeeds speeds;
    ExerciseKind kind = ExerciseKind::Copy;
    QString ownLine; // sending: a line of the learner's own to key instead of the lesson's

    // The course order chosen: a built-in one, or the learner's own list checked against
    // `dictionary` (nothing, with `error` saying what is wrong, when it does not pass).
    std::optional<CourseOrder> courseOrder(const TMorseCodesArray &dictionary,
                                           QString *error) const;
    // What the next exercise of these settings is made of in `order`.
    LessonRequest lessonRequest(const CourseOrder &order, const CharacterHistory &history,
                                quint32 seed) const;

    friend bool operator==(const PracticeSettings &, const PracticeSettings &) = default;
};
