/*
 * Loads and saves the practice data at one path, leaving the conversion to and from bytes to
 * PracticeJson. When the content is refused, load() has keepAside() rename the file and returns
 * default data with the new path and the problem. The rename comes before load() returns, so a
 * later save() finds the path free and does not replace the broken file.
 */
#include "practice/PracticeFile.h"

#include "platform/KeywrenError.h"
#include "practice/PracticeJson.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const QString PracticeFile::DefaultName = QStringLiteral("Practice.json");

namespace {
// More broken files than this within one second mean something else is wrong.
constexpr int MaxAsideNumber = 1000;
} // namespace

PracticeFile::Loaded PracticeFile::load(const QDateTime &now) const
{
    Loaded loaded;
    if (!QFileInfo::exists(m_path))
        return loaded;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(m_path));
    const QByteArray bytes = file.readAll();
    // Closed before a possible rename, as Windows does not normally let an open file be renamed.
    file.close();
    if (const auto data = PracticeJson::fromBytes(bytes, &loaded.problem)) {
        loaded.data = *data;
        return loaded;
    }
    loaded.brokenKeptAs = keepAside(now);
    return loaded;
}

QString PracticeFile::keepAside(const QDateTime &now) const
{
    const QString stem =
        QStringLiteral("%1.broken-%2").arg(m_path, now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString error;
    for (int n = 1; n <= MaxAsideNumber; ++n) {
        const QString aside = n == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(n);
        // rename() never replaces a file that is there.
        if (QFileInfo::exists(aside))
            continue;
        QFile file(m_path);
        if (file.rename(aside))
            return aside;
        error = file.errorString();
        // If the name exists now, something took it after the check above, and the next number is
        // tried. Otherwise the rename failed for another reason, which a new name would not cure.
        if (!QFileInfo::exists(aside))
            break;
    }
    throw KeywrenError(
        QStringLiteral("The practice file \"%1\" cannot be read and cannot be "
                       "moved aside: %2")
            .arg(m_path, error.isEmpty() ? QStringLiteral("every name for it is taken") : error));
}

// QSaveFile writes to a temporary file and puts it in place only in commit(). Throwing before that
// discards the temporary file.
void PracticeFile::save(const PracticeData &data) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw KeywrenError(QStringLiteral("Unable to create file \"%1\"").arg(m_path));
    const QByteArray bytes = PracticeJson::toBytes(data);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to write file \"%1\"").arg(m_path));
}
