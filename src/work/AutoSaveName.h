#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// The name of one autosave file, built from the user's name pattern and the moment of the
// save. A "*" in the pattern is replaced by the time stamp; without one, "_" + stamp goes
// before the extension. When that name is taken, each uniqueness step inserts "_" + a
// millisecond stamp before the extension (or at the end of a name whose extension cannot be
// found in the file-name part), so repeated steps always reach a free name.
class AutoSaveName
{
public:
    // The picture of the uniqueness stamp; it always has seconds and milliseconds.
    static constexpr QLatin1StringView UniquePicture{"YYYYMMDDHHNNSSZZZ"};

    AutoSaveName(const QString &pattern, const QString &picture, const QDateTime &now);

    const QString &candidate() const { return m_name; }
    // One uniqueness step: the next, longer candidate.
    void makeMoreUnique();

    // From the last "." to the end, when that dot lies in the file-name part; empty otherwise.
    static QString extensionOf(const QString &name);

private:
    QString m_name;
    QString m_ext;
    QString m_unique;
};

// Offers the candidates in turn to claim() until it takes one, and returns that name. claim()
// returns true when the name was free and is now the caller's (the autosave creates the file
// there and then, so no one can take the name in between), false when the name is taken.
// Gives up with a KeywrenError (the create error for the last candidate) after a bounded
// number of steps, so a broken claim cannot hang the caller.
QString ClaimAutoSaveName(const QString &pattern, const QString &picture, const QDateTime &now,
                          const std::function<bool(const QString &)> &claim);
