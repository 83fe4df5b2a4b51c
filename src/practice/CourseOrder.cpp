/*
 * Holds a course as a string of characters in teaching order, from which each lesson takes a
 * prefix. An order comes either from a built-in name or from a user's text, which is checked
 * against the Morse dictionary and for repeats before a course is made. The lesson queries clamp
 * their number first, so one out of range gives the nearest lesson.
 */
#include "practice/CourseOrder.h"

#include "morse/MorseDictionary.h"

#include <algorithm>

namespace {

bool inDictionary(QChar c, const TMorseCodesArray &dictionary)
{
    return dictionary.FindCodeBySymbol(QString(c).toUtf8()).has_value();
}

// How a character is named in a message: a blank or a quote alone would not be seen.
QString quoted(QChar c)
{
    return QStringLiteral("\"%1\"").arg(c);
}

} // namespace

const QString CourseOrder::Koch = QStringLiteral("koch");
const QString CourseOrder::EnglishFrequency = QStringLiteral("english-frequency");
const QString CourseOrder::Custom = QStringLiteral("custom");

CourseOrder::CourseOrder(QString name, QString characters)
    : m_name(std::move(name)), m_characters(std::move(characters))
{
}

QStringList CourseOrder::builtInNames()
{
    return {Koch, EnglishFrequency};
}

std::optional<CourseOrder> CourseOrder::builtIn(const QString &name)
{
    if (name == Koch)
        return CourseOrder(Koch, QStringLiteral("KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X"));
    // The letters from the most to the least frequent in English text, then the digits and
    // the punctuation of the Koch order: the same 40 characters.
    if (name == EnglishFrequency)
        return CourseOrder(EnglishFrequency,
                           QStringLiteral("ETAOINSHRDLCUMWFGYPBVKJXQZ1234567890.,?/"));
    return std::nullopt;
}

std::optional<CourseOrder>
CourseOrder::fromUserList(const QString &text, const TMorseCodesArray &dictionary, QString *error)
{
    QString characters;
    QString problem;
    for (const QChar written : text) {
        if (written.isSpace())
            continue;
        // The upper-case form is used only where the dictionary lacks the character as written but
        // has its capital. Otherwise the character stays as typed.
        const QChar c =
            inDictionary(written, dictionary) || !inDictionary(written.toUpper(), dictionary)
                ? written
                : written.toUpper();
        if (!inDictionary(c, dictionary)) {
            problem = QStringLiteral("%1 is not in the Morse dictionary").arg(quoted(written));
            break;
        }
        // Compared after the case change, so "kK" is a repeat where the dictionary has only the
        // capital.
        if (characters.contains(c)) {
            problem = QStringLiteral("%1 comes twice").arg(quoted(c));
            break;
        }
        characters += c;
    }
    // The first lesson already takes two characters. An earlier problem keeps its own message.
    if (problem.isEmpty() && characters.size() < 2)
        problem = QStringLiteral("a course needs at least two characters");
    // Written on success too, which clears an old message.
    if (error)
        *error = problem;
    if (!problem.isEmpty())
        return std::nullopt;
    return CourseOrder(Custom, characters);
}

int CourseOrder::clampLesson(int lesson) const
{
    // std::clamp needs an upper bound no lower than the lower one, hence the inner max for a
    // course without lessons.
    return std::clamp(lesson, 1, std::max(1, lessonCount()));
}

QString CourseOrder::lessonCharacters(int lesson) const
{
    // Lesson n has n + 1 characters: in the Koch order lesson 1 is "KM" and lesson 3 is "KMRS".
    return m_characters.left(clampLesson(lesson) + 1);
}

QChar CourseOrder::newestCharacter(int lesson) const
{
    const QString characters = lessonCharacters(lesson);
    // back() must not be called on an empty string, so an empty course gives a null QChar.
    return characters.isEmpty() ? QChar() : characters.back();
}

QString CourseOrder::missingFrom(const TMorseCodesArray &dictionary, int lesson) const
{
    QString missing;
    // A lesson of 0 or less checks the whole course.
    for (const QChar c : lesson > 0 ? lessonCharacters(lesson) : m_characters)
        if (!inDictionary(c, dictionary))
            missing += c;
    return missing;
}
