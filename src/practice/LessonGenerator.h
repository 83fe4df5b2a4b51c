#pragma once

#include "practice/CharacterWeights.h"

#include <QString>
#include <QStringList>

enum class GroupLengths
{
    Five,  // every group five characters long
    Mixed, // each group two to seven characters long, drawn
};

enum class ExerciseContent
{
    Groups, // random groups of the lesson's characters
    Words,  // words made only of the lesson's characters
};

// What a lesson's text is made of.
struct LessonRequest
{
    QString characters; // the lesson's characters
    QChar newest;       // the one the lesson adds, drawn more often
    ExerciseContent content = ExerciseContent::Groups;
    GroupLengths lengths = GroupLengths::Five;
    int count = 20; // groups, or words
    CharacterHistory history;
    CharacterWeightRule rule;
    quint32 seed = 0;
};

// The text of an exercise: its groups or words in order.
struct LessonText
{
    // Groups when words were asked for but too few words fit the lesson's characters.
    ExerciseContent content = ExerciseContent::Groups;
    QStringList items;
    QString text() const { return items.join(u' '); }
};

// Fewer words than this fit a lesson's characters: a word exercise would repeat the same few
// words, so it is made of groups.
inline constexpr qsizetype MinLessonWords = 5;

// The lesson's text, the same for the same request on every platform. Characters are drawn
// by their weights (CharacterWeights), words by the mean weight of their characters.
LessonText GenerateLesson(const LessonRequest &request, const QStringList &words);
