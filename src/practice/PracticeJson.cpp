/*
 * Converts practice data to JSON and back, checking each value it reads for type and range.
 * Reading goes through ObjectReader, which records the first problem in a string shared by the
 * readers of all nested objects; once it is set, further reads do nothing. The read functions can
 * therefore list their fields in a row without testing each result, and fromBytes() decides at the
 * end whether the data is returned. The name tables serve both directions, so a value is written
 * under the name it is read by.
 */
#include "practice/PracticeJson.h"

#include "settings/ParamIds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// These limits are applied when reading only; the writing side does not check them. A value saved
// beyond them makes the whole file unreadable at the next load.
constexpr int MaxLesson = 999;
constexpr int MaxCount = 1000;
// Fits both a 32-bit int and a quint32, so the casts after the range checks cannot overflow.
constexpr qint64 MaxTally = 1'000'000'000;

// Pairs an enum value with its name in the file. Changing a name makes files that hold the old one
// unreadable.
template <typename Enum> struct Names
{
    Enum value;
    const char *name;
};
constexpr Names<ExerciseKind> KindNames[] = {{ExerciseKind::Copy, "copy"},
                                             {ExerciseKind::Send, "send"}};
constexpr Names<ExerciseContent> ContentNames[] = {{ExerciseContent::Groups, "groups"},
                                                   {ExerciseContent::Words, "words"}};
constexpr Names<GroupLengths> LengthNames[] = {{GroupLengths::Five, "five"},
                                               {GroupLengths::Mixed, "mixed"}};

// A value without an entry gives an empty text, which oneOf() refuses when read back, so a new
// enum value needs its entry in the table.
template <typename Enum, size_t N> QString nameOf(const Names<Enum> (&names)[N], Enum value)
{
    for (const auto &n : names)
        if (n.value == value)
            return QLatin1String(n.name);
    return {};
}

// A null character must become an empty text: QString(QChar()) would be a text of length one
// holding U+0000. character() turns the empty text back into a null character.
QString characterText(QChar c)
{
    return c.isNull() ? QString() : QString(c);
}

QJsonObject settingsObject(const PracticeSettings &s)
{
    return {{"order", s.order},
            {"customOrder", s.customOrder},
            {"lesson", s.lesson},
            {"content", nameOf(ContentNames, s.content)},
            {"groupLengths", nameOf(LengthNames, s.lengths)},
            {"count", s.count},
            {"characterWpm", s.speeds.character},
            {"effectiveWpm", s.speeds.effective},
            {"kind", nameOf(KindNames, s.kind)},
            {"ownLine", s.ownLine}};
}

QJsonObject exerciseObject(const ExerciseRecord &e)
{
    QJsonObject sent;
    // Each character is the key of its own count, so the order of the entries carries no meaning.
    for (auto it = e.sentCounts.cbegin(); it != e.sentCounts.cend(); ++it)
        sent.insert(QString(it.key()), qint64(it.value()));
    QJsonArray confusions;
    for (const Confusion &c : e.confusions)
        confusions.append(QJsonObject{{"sent", characterText(c.sent)},
                                      {"received", characterText(c.received)},
                                      {"count", c.count}});
    // The time is written in UTC with milliseconds, so it names the same instant when read in
    // another time zone and loses nothing finer than the seconds.
    QJsonObject o{{"when", e.when.toUTC().toString(Qt::ISODateWithMs)},
                  {"kind", nameOf(KindNames, e.kind)},
                  {"order", e.order},
                  {"lesson", e.lesson},
                  {"characters", e.characters},
                  {"characterWpm", e.speeds.character},
                  {"effectiveWpm", e.speeds.effective},
                  {"complete", e.complete},
                  {"length", e.length},
                  {"sent", sent},
                  {"confusions", confusions}};
    // readExercise() likewise looks for this value only in sending exercises; in a copying
    // exercise `fist` is not kept.
    if (e.kind == ExerciseKind::Send)
        o.insert(QStringLiteral("fist"), e.fist);
    return o;
}

// Reads the values of one object of the file; the first value that is wrong ends the reading
// with a problem that names the object and the value.
class ObjectReader
{
public:
    // The object and the problem are held by reference and must outlive the reader, so callers
    // keep the object in a named variable rather than passing a temporary.
    ObjectReader(const QJsonObject &object, QString where, QString &problem)
        : m_object(object), m_where(std::move(where)), m_problem(problem)
    {
    }

    // Tells about the shared problem text, not about this reader alone: a failure in a nested
    // object makes the outer reader not ok as well.
    bool ok() const { return m_problem.isEmpty(); }

    // Each reader leaves `out` as it is when the value is not there and not `required`, and
    // tells whether it read the value.
    template <typename Int>
    bool integer(const char *key, qint64 min, qint64 max, Int &out, bool required = false)
    {
        const QString expected = QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
        const QJsonValue v = typed(key, required, &QJsonValue::isDouble, expected);
        // An undefined value gives 0 here, which is not used: the test below returns first.
        const double d = v.toDouble();
        if (v.isUndefined())
            return false;
        // JSON numbers arrive as doubles. Comparing before the cast matters, since converting a
        // double outside the range of Int is undefined behaviour. With limits 1 to 999, both 2.5
        // and 1000 are refused.
        if (d != std::floor(d) || d < double(min) || d > double(max))
            return fail(key, expected);
        out = Int(d);
        return true;
    }

    bool text(const char *key, QString &out, bool required = false)
    {
        const QJsonValue v = typed(key, required, &QJsonValue::isString, QStringLiteral("text"));
        if (v.isUndefined())
            return false;
        // A lone surrogate could not be written back as it came.
        if (!v.toString().isValidUtf16())
            return fail(key, QStringLiteral("text"));
        out = v.toString();
        return true;
    }

    // A single character, or an empty text for none.
    bool character(const char *key, QChar &out, bool required = false)
    {
        QString t;
        if (!text(key, t, required))
            return false;
        // The size counts UTF-16 units, so a character outside the Basic Multilingual Plane counts
        // as two and is refused; it would not fit in a QChar.
        if (t.size() > 1)
            return fail(key, QStringLiteral("one character or none"));
        out = t.isEmpty() ? QChar() : t[0];
        return true;
    }

    template <typename Enum, size_t N>
    bool oneOf(const char *key, const Names<Enum> (&names)[N], Enum &out, bool required = false)
    {
        QString t;
        if (!text(key, t, required))
            return false;
        QStringList allowed;
        for (const auto &n : names) {
            if (t == QLatin1String(n.name)) {
                out = n.value;
                return true;
            }
            // Collected while searching, so that when nothing matches the message lists every
            // name, such as "groups" or "words".
            allowed << QStringLiteral("\"%1\"").arg(QLatin1String(n.name));
        }
        return fail(key, allowed.join(QStringLiteral(" or ")));
    }

    bool boolean(const char *key, bool &out, bool required = false)
    {
        const QJsonValue v =
            typed(key, required, &QJsonValue::isBool, QStringLiteral("true or false"));
        // An absent value leaves `out` alone, so the default it was given before the call stands.
        out = v.isUndefined() ? out : v.toBool();
        return !v.isUndefined();
    }

    bool object(const char *key, QJsonObject &out, bool required = false)
    {
        const QJsonValue v =
            typed(key, required, &QJsonValue::isObject, QStringLiteral("an object"));
        out = v.isUndefined() ? out : v.toObject();
        return !v.isUndefined();
    }

    bool array(const char *key, QJsonArray &out, bool required = false)
    {
        const QJsonValue v = typed(key, required, &QJsonValue::isArray, QStringLiteral("a list"));
        out = v.isUndefined() ? out : v.toArray();
        return !v.isUndefined();
    }

    // The first problem found stays; each returns false, for the readers to return.
    bool fail(const char *key, const QString &expected)
    {
        return failWith(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), expected));
    }
    bool failWith(const QString &problem)
    {
        // Later failures must not replace the first one, which is the one that names the actual
        // cause.
        if (ok())
            m_problem = QStringLiteral("%1: %2").arg(m_where, problem);
        return false;
    }

private:
    // The value of `key` when it is there and `is` holds for it; otherwise undefined, with a
    // problem when it is required or of another type.
    QJsonValue typed(const char *key, bool required, bool (QJsonValue::*is)() const,
                     const QString &expected)
    {
        // This is what stops all reading after a problem: every typed read passes through here and
        // gets undefined, so its `out` keeps its value.
        if (!ok())
            return QJsonValue::Undefined;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                failWith(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
            return v;
        }
        // A wrong type is a problem even when the value is not required; only an absent one is
        // excused. JSON null counts as present and is refused.
        if (!(v.*is)()) {
            fail(key, expected);
            return QJsonValue::Undefined;
        }
        return v;
    }

    const QJsonObject &m_object;
    QString m_where;
    QString &m_problem;
};

// The character speed must be read first, because it is the upper limit for the effective speed:
// with 20 read for the first, the second may be 1 to 20. If the character speed is absent and not
// required, the value already in `speeds` is the limit.
void readSpeeds(ObjectReader &r, ExerciseSpeeds &speeds, bool required)
{
    r.integer("characterWpm", MinKeyerSpeed, MaxKeyerSpeed, speeds.character, required);
    r.integer("effectiveWpm", 1, speeds.character, speeds.effective, required);
}

// None of the settings is required: an absent one keeps the default of PracticeSettings, so an
// empty object gives the default settings. After a problem the result is only partly filled, and
// fromBytes() drops it.
PracticeSettings readSettings(const QJsonObject &o, QString &problem)
{
    PracticeSettings s;
    ObjectReader r(o, QStringLiteral("settings"), problem);
    r.text("order", s.order);
    // The custom order is tested separately because builtIn() gives nothing for it. The order is
    // checked by name only; the learner's own list is taken as any text.
    if (r.ok() && s.order != CourseOrder::Custom && !CourseOrder::builtIn(s.order))
        r.fail("order", QStringLiteral("the name of a course order"));
    r.text("customOrder", s.customOrder);
    // Checked against the general limit, not against the number of lessons in the chosen order.
    r.integer("lesson", 1, MaxLesson, s.lesson);
    r.oneOf("content", ContentNames, s.content);
    r.oneOf("groupLengths", LengthNames, s.lengths);
    r.integer("count", 1, MaxCount, s.count);
    readSpeeds(r, s.speeds, false);
    // An effective speed above a character speed that was changed alone is out of range.
    if (r.ok() && s.speeds.effective > s.speeds.character)
        r.fail("effectiveWpm", QStringLiteral("at most the character speed"));
    r.oneOf("kind", KindNames, s.kind);
    r.text("ownLine", s.ownLine);
    return s;
}

// Unlike the settings, the values of an exercise are required, except for the fist figures: a
// default would pass for something the learner did. `where` names the exercise in messages.
ExerciseRecord readExercise(const QJsonObject &o, const QString &where, QString &problem)
{
    ExerciseRecord e;
    ObjectReader r(o, where, problem);
    QString when;
    r.text("when", when, true);
    e.when = QDateTime::fromString(when, Qt::ISODateWithMs);
    // An absent or mistyped time has already set a problem, so this test adds one only for text
    // that does not parse.
    if (r.ok() && !e.when.isValid())
        r.fail("when", QStringLiteral("a date and time"));
    r.oneOf("kind", KindNames, e.kind, true);
    r.text("order", e.order, true);
    r.integer("lesson", 1, MaxLesson, e.lesson, true);
    r.text("characters", e.characters, true);
    readSpeeds(r, e.speeds, true);
    r.boolean("complete", e.complete, true);
    r.integer("length", 0, MaxTally, e.length, true);

    QJsonObject sent;
    r.object("sent", sent, true);
    for (auto it = sent.constBegin(); r.ok() && it != sent.constEnd(); ++it) {
        // A value that is not a number becomes -1 and is caught by the lower limit below.
        const double count = it.value().toDouble(-1);
        // The key must be one whole character: half of a surrogate pair is refused, as is any
        // longer text. A count of 0 is refused too; such a character is simply left out.
        if (it.key().size() != 1 || it.key()[0].isSurrogate() || count != std::floor(count) ||
            count < 1 || count > MaxTally)
            r.failWith(QStringLiteral("\"sent\" counts a character (\"%1\") not as a whole "
                                      "number from 1 to %2")
                           .arg(it.key().left(10))
                           .arg(MaxTally));
        else
            e.sentCounts.insert(it.key()[0], quint32(count));
    }

    QJsonArray confusions;
    r.array("confusions", confusions, true);
    for (qsizetype i = 0; r.ok() && i < confusions.size(); ++i) {
        // Nested places are spelled out, so a message can read: exercise 3, confusion 2: "count"
        // is missing.
        const QString at = QStringLiteral("%1, confusion %2").arg(where).arg(i + 1);
        if (!confusions[i].isObject()) {
            r.failWith(QStringLiteral("confusion %1 is not an object").arg(i + 1));
            break;
        }
        const QJsonObject co = confusions[i].toObject();
        Confusion c;
        // Shares `problem` with `r`, so a fault in this confusion also ends the loop through
        // r.ok().
        ObjectReader cr(co, at, problem);
        cr.character("sent", c.sent, true);
        cr.character("received", c.received, true);
        cr.integer("count", 1, MaxTally, c.count, true);
        // Two empty texts are equal as well, so a confusion must name at least one character.
        if (cr.ok() && (c.sent == c.received))
            cr.failWith(QStringLiteral("a character received as sent is no confusion"));
        e.confusions.append(c);
    }
    // Optional, and its content is taken as it is, without checking the figures inside.
    if (e.kind == ExerciseKind::Send)
        r.object("fist", e.fist);
    return e;
}

} // namespace

namespace PracticeJson {

// Writes the format number that fromBytes() demands, then the settings and the exercises in list
// order, so the oldest stays first.
QByteArray toBytes(const PracticeData &data)
{
    QJsonArray exercises;
    for (const ExerciseRecord &e : data.exercises)
        exercises.append(exerciseObject(e));
    return QJsonDocument(QJsonObject{{"format", Format},
                                     {"settings", settingsObject(data.settings)},
                                     {"exercises", exercises}})
        .toJson(QJsonDocument::Indented);
}

// All or nothing: one wrong value anywhere gives no data at all. `problem` may be null; otherwise
// it receives the first fault found, or an empty text on success.
std::optional<PracticeData> fromBytes(const QByteArray &bytes, QString *problem)
{
    QString found;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    PracticeData data;
    if (document.isNull()) {
        found =
            QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
    } else if (!document.isObject()) {
        found = QStringLiteral("not a JSON object");
    } else {
        const QJsonObject root = document.object();
        ObjectReader r(root, QStringLiteral("the file"), found);
        int format = 0;
        // With equal limits only this one format number is accepted, and it must be there. It is
        // read first, so a file of another format is reported as such and not by some value inside
        // it.
        r.integer("format", Format, Format, format, true);
        QJsonObject settings;
        // Without settings the object stays empty, and readSettings() then returns the defaults.
        r.object("settings", settings);
        if (r.ok())
            data.settings = readSettings(settings, found);
        QJsonArray exercises;
        r.array("exercises", exercises);
        // `found` is the text that `r` tests, so a problem in the settings or in one exercise ends
        // the loop before the next. Exercises are numbered from 1 in messages.
        for (qsizetype i = 0; r.ok() && i < exercises.size(); ++i) {
            const QString where = QStringLiteral("exercise %1").arg(i + 1);
            if (!exercises[i].isObject())
                r.failWith(QStringLiteral("%1 is not an object").arg(where));
            else
                data.exercises.append(readExercise(exercises[i].toObject(), where, found));
        }
    }
    if (problem)
        *problem = found;
    // An empty `found` is the only sign of success, so every failure has to leave a text in it.
    if (!found.isEmpty())
        return std::nullopt;
    return data;
}

} // namespace PracticeJson
