#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TMorseCodesArray;

// The order in which a course teaches the characters. Lesson n uses the first n + 1
// characters: lesson 1 the first two, each further lesson one more.
class CourseOrder
{
public:
    // The names an order is chosen by (in the practice file and on the command line).
    static const QString Koch;             // the common Koch order, the default
    static const QString EnglishFrequency; // letters by their frequency in English text
    static const QString Custom;           // the learner's own list

    static QStringList builtInNames();
    // A built-in order by name; nothing for any other name (Custom included).
    static std::optional<CourseOrder> builtIn(const QString &name);

    // The learner's own list, checked: its characters in the order given, blanks between them
    // ignored ("K M R S" and "KMRS" are the same list). A character the dictionary lacks is
    // taken in upper case where the dictionary has that. Nothing, with `error` saying what is
    // wrong, when a character is not in the dictionary or comes twice, or when fewer than two
    // characters are given.
    static std::optional<CourseOrder>
    fromUserList(const QString &text, const TMorseCodesArray &dictionary, QString *error);

    const QString &name() const { return m_name; }
    const QString &characters() const { return m_characters; }

    // Lessons run from 1 to lessonCount(), the last one using every character.
    int lessonCount() const { return int(m_characters.size()) - 1; }
    // The characters of `lesson` (clamped to 1 .. lessonCount()), in course order.
    QString lessonCharacters(int lesson) const;
    // The character `lesson` adds to the lesson before it (both of lesson 1's are new; this
    // gives the second).
    QChar newestCharacter(int lesson) const;

    // The characters of the order that the dictionary lacks, in course order: a built-in
    // order on a dictionary of the learner's own may not be playable whole. With `lesson`,
    // only that lesson's characters count.
    QString missingFrom(const TMorseCodesArray &dictionary, int lesson = 0) const;

private:
    CourseOrder(QString name, QString characters);
    int clampLesson(int lesson) const;

    QString m_name;
    QString m_characters;
};
