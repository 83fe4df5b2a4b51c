#pragma once

#include "localization/BuiltinLanguages.h"

#include <QStringList>
#include <optional>

// The interface texts of the practice window and its fist picture. Each built-in language
// comes with them; a language file may carry them in a seventh section, after the further
// texts of its sixth: one text a line in the order of the ids below, the section closed by
// the separator. A file without that section, or with fewer or empty lines, keeps the
// built-in English for the texts it lacks. The language dump leaves them out.
enum PracticeTextId : int
{
    ptWindowTitle = 1,
    ptCourseOrder,
    ptOrderKoch,
    ptOrderEnglishFrequency,
    ptOrderCustom,
    ptLesson,
    ptLessonCharacters, // %1 the lesson's characters
    ptGroupsOfFive,
    ptMixedGroups,
    ptWords,
    ptCount,
    ptCharacterSpeed,
    ptEffectiveSpeed,
    ptPlay,
    ptStop,
    ptTypeWhatYouHear,
    ptScore,
    ptAccuracy, // %1 the accuracy in percent
    ptSentRow,
    ptTypedRow,
    ptHeardAs,   // %1 sent, %2 heard, %3 how often (ptOnce or ptTimes)
    ptReadAs,    // sending: %1 sent, %2 decoded, %3 how often
    ptMissed,    // %1 sent, %2 how often
    ptExtra,     // %1 received, %2 how often
    ptOnce,      // how often: one time
    ptTimes,     // how often: %1 times
    ptWordSpace, // the name of a word space in a confusion
    ptNextLessonOffered,
    ptNextLesson,    // %1 the next lesson's number
    ptProgressTitle, // %1 the lesson
    ptNoExercisesYet,
    ptStopped,
    ptBrokenFile,        // %1 what was wrong, %2 where the file now lies
    ptLessonNotPlayable, // %1 the lesson's characters the dictionary has no code for
    // The fist picture: the names of the classes of lengths, the rows of the picture, and the
    // findings (%1 a length in units or dots, %2 a spread in percent).
    ptFistDots,
    ptFistDashes,
    ptFistElementGaps,
    ptFistCharacterGaps,
    ptFistWordGaps,
    ptFistMarksRow,
    ptFistGapsRow,
    ptFistDashRatio,
    ptFistElementGapsShort,
    ptFistElementGapsLong,
    ptFistCharacterGapsShort,
    ptFistCharacterGapsLong,
    ptFistWordGapsShort,
    ptFistWordGapsLong,
    ptFistUneven, // %1 a class's name
    ptFistCloseToIdeal,
    // The sending exercise.
    ptExercise,
    ptCopyExercise,
    ptSendExercise,
    ptOwnLine,
    ptStartSending,
    ptKeyThisText,
    ptTextRow,      // the error row of the text shown
    ptKeyedRow,     // the error row of what was keyed
    ptDecodedSoFar, // %1 the text decoded so far
    ptNothingKeyed,
    PracticeTextCount = ptNothingKeyed,
};

// The section of a language file that holds the practice texts.
inline constexpr int PracticeTextsSection = 7;

// A table of the practice texts. Copied into the window that shows them; no global.
class PracticeTexts
{
public:
    // The built-in English.
    PracticeTexts() = default;
    static PracticeTexts builtin(BuiltinLanguage language);
    // The practice section of a language file's lines.
    static PracticeTexts fromLanguageList(const QStringList &list);
    // The texts of the language in force: a built-in language's own, else those of the
    // language file's `list`.
    static PracticeTexts forLanguage(std::optional<BuiltinLanguage> builtin,
                                     const QStringList &list);

    QString text(int id) const;

private:
    explicit PracticeTexts(QStringList lines) : m_lines(std::move(lines)) {}
    QStringList m_lines;
};
