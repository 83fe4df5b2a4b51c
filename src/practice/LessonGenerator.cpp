/*
 * Draws the text of a lesson from a seeded generator. GenerateLesson() computes one weight per
 * character, then has words() or groups() make the items. The same draw object serves the whole
 * text, so adding, removing or reordering draws changes the text a seed gives.
 */
#include "practice/LessonGenerator.h"

#include "practice/SeededDraw.h"
#include "practice/WordList.h"

namespace {

QStringList groups(const LessonRequest &request, const QList<quint32> &weights, SeededDraw &draw)
{
    QStringList items;
    for (int g = 0; g < request.count; ++g) {
        // Only mixed lengths consume a draw here; groups of five leave the generator untouched.
        const int length = request.lengths == GroupLengths::Five ? 5 : draw.between(2, 7);
        QString group;
        for (int i = 0; i < length; ++i)
            group += request.characters[draw.weighted(weights)];
        items.append(group);
    }
    return items;
}

QStringList words(const LessonRequest &request, const QList<quint32> &weights,
                  const QStringList &fitting, SeededDraw &draw)
{
    QList<quint32> wordWeights;
    for (const QString &word : fitting) {
        quint64 sum = 0;
        // Relies on `fitting` holding only words made of the lesson's characters, since indexOf()
        // gives -1 for others.
        for (const QChar c : word)
            sum += weights[request.characters.indexOf(c)];
        // The mean, rounded down, keeps long words from being favoured: weights 4, 1 and 1 give 6
        // / 3 = 2.
        wordWeights.append(quint32(sum / quint64(word.size())));
    }
    QStringList items;
    for (int w = 0; w < request.count; ++w)
        items.append(fitting[draw.weighted(wordWeights)]);
    return items;
}

} // namespace

LessonText GenerateLesson(const LessonRequest &request, const QStringList &wordList)
{
    LessonText lesson;
    if (request.characters.isEmpty() || request.count <= 0)
        return lesson;
    SeededDraw draw(request.seed);
    const QList<quint32> weights =
        CharacterWeights(request.characters, request.newest, request.history, request.rule);
    if (request.content == ExerciseContent::Words) {
        const QStringList fitting = WordsOf(wordList, request.characters);
        if (fitting.size() >= MinLessonWords) {
            lesson.content = ExerciseContent::Words;
            lesson.items = words(request, weights, fitting, draw);
            return lesson;
        }
    }
    // Also reached when too few words fit; `content` then still has its default, Groups.
    lesson.items = groups(request, weights, draw);
    return lesson;
}
