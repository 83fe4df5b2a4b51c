/*
 * Expands a picture in one pass, driven by a table that pairs each token with a width and a
 * getter. At each position a matching token is written as a padded number and skipped whole.
 * Without a match, a single character is copied.
 */
#include "work/TimeStampPicture.h"

namespace {

struct Field
{
    QLatin1StringView token;
    int width;
    int (*value)(const QDateTime &);
};

// No token is the start of another, so the order of the rows does not affect the result.
const Field kFields[] = {
    {QLatin1StringView("YYYY"), 4, [](const QDateTime &t) { return t.date().year(); }},
    {QLatin1StringView("MM"), 2, [](const QDateTime &t) { return t.date().month(); }},
    {QLatin1StringView("DD"), 2, [](const QDateTime &t) { return t.date().day(); }},
    {QLatin1StringView("HH"), 2, [](const QDateTime &t) { return t.time().hour(); }},
    {QLatin1StringView("NN"), 2, [](const QDateTime &t) { return t.time().minute(); }},
    {QLatin1StringView("SS"), 2, [](const QDateTime &t) { return t.time().second(); }},
    {QLatin1StringView("ZZZ"), 3, [](const QDateTime &t) { return t.time().msec(); }},
};

} // namespace

QString FormatTimeStamp(const QDateTime &when, const QString &picture)
{
    QString out;
    out.reserve(picture.size() + 8);
    qsizetype i = 0;
    while (i < picture.size()) {
        const QStringView rest = QStringView(picture).mid(i);
        const Field *match = nullptr;
        for (const Field &f : kFields)
            if (rest.startsWith(f.token, Qt::CaseInsensitive)) {
                match = &f;
                break;
            }
        if (match) {
            // The width is a minimum: month 3 gives "03" and 7 ms gives "007".
            out += QStringLiteral("%1").arg(match->value(when), match->width, 10, QLatin1Char('0'));
            i += match->token.size();
        } else {
            // An incomplete token ends up here: in March "MMM" gives "03M".
            out += picture[i];
            ++i;
        }
    }
    return out;
}
