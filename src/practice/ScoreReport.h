#pragma once

#include "practice/PracticeScore.h"
#include "practice/PracticeSettings.h"
#include "practice/PracticeTexts.h"

#include <QList>
#include <QString>

// The errors of a score in place: the sent text, the received text under it, and a line that
// marks each error under both. A character of one row that has none facing it in the other
// faces GapMark.
struct ErrorRows
{
    static constexpr char16_t GapMark = u'_';
    static constexpr char16_t WrongMark = u'^';   // received as another character
    static constexpr char16_t MissingMark = u'-'; // sent, not received
    static constexpr char16_t ExtraMark = u'+';   // received, not sent

    QString sent;
    QString received;
    QString marks; // blank under a character received right
};

// The rows of `score`, cut into pieces of at most `width` columns; a piece ends after a word
// space where one lies within the width.
QList<ErrorRows> ScoreErrorRows(const PracticeScore &score, qsizetype width);

// A confusion in words of the interface's language: "V heard as 4: 3 times" when copying
// ("read as" when sending), "K missed: 2 times", "extra E: 1 time"; a blank is named
// "word space".
QString ConfusionText(const Confusion &confusion, ExerciseKind kind,
                      const PracticeTexts &texts = {});
