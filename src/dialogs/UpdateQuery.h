#pragma once

#include <QByteArray>
#include <QString>

// The update check without the network: the query URL, the classification of the server's
// reply, and the texts the about box and the Check Update command show for a result.

// The two fixed results of an update query besides the reply text itself.
inline const QString UpdateResultLatest = QStringLiteral("Latest");
inline const QString UpdateResultError = QStringLiteral("Error");

// A reply body longer than this is not a version text: the query counts as failed.
constexpr qint64 MaxUpdateReplySize = 64 * 1024;
// A query that has not finished after this long counts as failed.
constexpr int UpdateQueryTimeoutMs = 5000;

// Environment variable that, when set and not empty, replaces the update server's URL
// (UpdateServerUrl): for tests and for people who run their own update server.
inline constexpr char UpdateUrlVariable[] = "KEYWREN_UPDATE_URL";

// The values go into the query unencoded, so only A-Z a-z 0-9 . _ - are kept; anything else
// is dropped.
QString UpdateQueryFieldValue(const QString &value);

// "%s?n=%s&v=%s&s=%s&h=%s" with the given server URL, product name, version, s and h.
QString FormatUpdateQuery(const QString &serverUrl, const QString &name, const QString &version,
                          const QString &s, const QString &h);

// The update server's URL: KEYWREN_UPDATE_URL when set, otherwise UpdateServerUrl.
QString UpdateServerAddress();

// The URL of one query: the server address, the product name, ProgramVersion, the operating
// system's kernel type as s and the processor architecture as h (nothing identifying).
QString BuildUpdateQuery();

// The result of a finished request: "Error" unless it succeeded with status 200 and a body of
// at most MaxUpdateReplySize bytes; "Latest" when the body, with its ASCII letters folded to
// lower case, is exactly "latest" (no trimming); otherwise the body itself, as UTF-8 text.
QString ClassifyUpdateReply(bool transferOk, int httpStatus, const QByteArray &body);

// The about box's status line for a result: fixed English words.
QString AboutUpdateStatus(const QString &result);

// Fills the one %s of a format the way the program's text formatting does: "%s" takes the
// argument, "%%" gives "%", a text without placeholders comes back unchanged. Any other
// placeholder, or a second %s, throws KeywrenError naming the bad format.
QString FormatOneString(const QString &format, const QString &argument);

// What the Check Update command shows for a result.
struct UpdateMessage
{
    enum Kind
    {
        None,
        ConnectionError,
        LatestVersion,
        NewVersion
    };
    Kind kind = None;
    QString text; // the message text, from the current interface texts
};

// "Error" (exact) gives uiConnectionError, "Latest" uiLatestVersion, an empty result nothing,
// any other result uiVersionFormat filled with it. Reads the interface texts now; a bad
// uiVersionFormat throws (see FormatOneString).
UpdateMessage ChooseUpdateMessage(const QString &result);
