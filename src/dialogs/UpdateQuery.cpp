/*
 * Prepares the request of an update check and turns its outcome into words, without doing any
 * network work. The outcome travels as one plain string from ClassifyUpdateReply: two fixed words
 * stand for failure and for being up to date, and other non-empty text is taken as the new
 * version. Both text functions therefore compare with the fixed words before they use the string
 * as a version. Nothing is kept between calls.
 */
#include "dialogs/UpdateQuery.h"

#include "localization/UIStrings.h"
#include "platform/KeywrenError.h"
#include "settings/ProgramInfo.h"

#include <QSysInfo>

QString UpdateQueryFieldValue(const QString &value)
{
    QString kept;
    // The ranges are spelled out: QChar's own letter test would also accept letters outside ASCII.
    // A '&' or '=' cannot survive, so a value never begins another field: "a b&c" becomes "abc".
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'.' || u == u'_' || u == u'-')
            kept += c;
    }
    return kept;
}

QString FormatUpdateQuery(const QString &serverUrl, const QString &name, const QString &version,
                          const QString &s, const QString &h)
{
    // "%s?n=%s&v=%s&s=%s&h=%s", filled in this order.
    return serverUrl + QStringLiteral("?n=") + name + QStringLiteral("&v=") + version +
           QStringLiteral("&s=") + s + QStringLiteral("&h=") + h;
}

QString UpdateServerAddress()
{
    const QString custom = qEnvironmentVariable(UpdateUrlVariable);
    return custom.isEmpty() ? ProgramInfo::UpdateServerUrl : custom;
}

QString BuildUpdateQuery()
{
    return FormatUpdateQuery(UpdateServerAddress(), ProgramInfo::ProductName,
                             ProgramInfo::ProgramVersion,
                             UpdateQueryFieldValue(QSysInfo::kernelType()),
                             UpdateQueryFieldValue(QSysInfo::currentCpuArchitecture()));
}

QString ClassifyUpdateReply(bool transferOk, int httpStatus, const QByteArray &body)
{
    // The size is tested before the body is converted to text; exactly 65536 bytes still pass.
    if (!transferOk || httpStatus != 200 || body.size() > MaxUpdateReplySize)
        return UpdateResultError;
    static const QByteArray latest = QByteArrayLiteral("latest");
    // Equal lengths keep latest[i] in range below. "LATEST" matches, while "latest" with a line
    // feed has 7 bytes and is returned as a version text.
    if (body.size() == latest.size()) {
        bool same = true;
        for (qsizetype i = 0; i < body.size() && same; ++i) {
            char c = body[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            same = c == latest[i];
        }
        if (same)
            return UpdateResultLatest;
    }
    return QString::fromUtf8(body);
}

QString AboutUpdateStatus(const QString &result)
{
    if (result == UpdateResultError)
        return QStringLiteral("Information about updates is unavailable");
    if (result == UpdateResultLatest)
        return QStringLiteral("Your current version is the latest");
    if (result.isEmpty())
        return QString();
    // Concatenated, not formatted: the reply is outside text and may hold a '%'.
    return QStringLiteral("New version: ") + result + QStringLiteral(" is available");
}

QString FormatOneString(const QString &format, const QString &argument)
{
    QString out;
    bool argumentUsed = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        // A '%' at the very end gets a null character here, matches neither placeholder and so
        // throws.
        const QChar next = i + 1 < format.size() ? format[i + 1] : QChar();
        if (next == u'%') {
            out += u'%';
            ++i;
        } else if ((next == u's' || next == u'S') && !argumentUsed) {
            // The argument is appended without being scanned, so a '%' in it stays as it is:
            // "100%% %s" with "5%" gives "100% 5%".
            out += argument;
            argumentUsed = true;
            ++i;
        } else {
            throw KeywrenError(QStringLiteral("Invalid format string \"%1\": only one %s can be "
                                              "filled here")
                                   .arg(format));
        }
    }
    return out;
}

UpdateMessage ChooseUpdateMessage(const QString &result)
{
    if (result == UpdateResultError)
        return {UpdateMessage::ConnectionError, GetUIString(uiConnectionError)};
    if (result == UpdateResultLatest)
        return {UpdateMessage::LatestVersion, GetUIString(uiLatestVersion)};
    if (result.isEmpty())
        return {};
    // Only this path can throw over a bad format; the two fixed messages are used unformatted, so
    // a '%' in them has no effect.
    return {UpdateMessage::NewVersion, FormatOneString(GetUIString(uiVersionFormat), result)};
}
