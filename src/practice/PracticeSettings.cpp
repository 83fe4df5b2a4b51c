/*
 * Turns the stored settings into a course order and then into the request for a lesson;
 * courseOrder comes first, as lessonRequest needs its result.
 */
#include "practice/PracticeSettings.h"

std::optional<CourseOrder> PracticeSettings::courseOrder(const TMorseCodesArray &dictionary,
                                                         QString *error) const
{
    // Cleared at once, so a message left from an earlier call does not outlive a success.
    if (error)
        error->clear();
    if (order == CourseOrder::Custom)
        return CourseOrder::fromUserList(customOrder, dictionary, error);
    const auto builtIn = CourseOrder::builtIn(order);
    if (!builtIn && error)
        *error = QStringLiteral("there is no course order \"%1\"").arg(order);
    return builtIn;
}

LessonRequest PracticeSettings::lessonRequest(const CourseOrder &order,
                                              const CharacterHistory &history, quint32 seed) const
{
    // Nothing is drawn here: the seed and history are the caller's and go through unchanged.
    LessonRequest request;
    request.characters = order.lessonCharacters(lesson);
    request.newest = order.newestCharacter(lesson);
    request.content = content;
    request.lengths = lengths;
    request.count = count;
    request.history = history;
    request.seed = seed;
    return request;
}
