/*
 * Builds a file name from a pattern and a time stamp, then lengthens it until the caller's claim
 * succeeds. The constructor makes the first candidate and fixes the extension and the uniqueness
 * stamp. ClaimAutoSaveName() then alternates claim() with makeMoreUnique().
 */
#include "work/AutoSaveName.h"

#include "platform/KeywrenError.h"
#include "work/TimeStampPicture.h"

namespace {

// Start of the file-name part: just after the last path separator.
qsizetype fileNameStart(const QString &name)
{
    qsizetype sep = name.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    sep = qMax(sep, name.lastIndexOf(u'\\'));
    sep = qMax(sep, name.lastIndexOf(u':'));
#endif
    // With no separator the search gives -1, so the name starts at 0.
    return sep + 1;
}

constexpr int MaxUniquenessSteps = 64;

} // namespace

QString AutoSaveName::extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // In "a.b/notes" the dot is at 1 and the name starts at 4, so there is no extension; a missing
    // dot (-1) ends here too.
    if (dot < fileNameStart(name))
        return {};
    return name.mid(dot);
}

AutoSaveName::AutoSaveName(const QString &pattern, const QString &picture, const QDateTime &now)
    : m_ext(extensionOf(pattern)), m_unique(FormatTimeStamp(now, QString(UniquePicture)))
{
    const QString stamp = FormatTimeStamp(now, picture);
    if (pattern.contains(u'*')) {
        m_name = pattern;
        m_name.replace(u'*', stamp);
    } else {
        m_name = pattern.left(pattern.size() - m_ext.size()) + u'_' + stamp + m_ext;
    }
}

void AutoSaveName::makeMoreUnique()
{
    // The stamp stays the same for each step, so the name differs by growing: "log.txt",
    // "log_S.txt", "log_S_S.txt" for a stamp S.
    const QString suffix = u'_' + m_unique;
    // Only the file-name part is searched: a folder whose name holds the extension text must
    // not be renamed into one that does not exist.
    const qsizetype at =
        m_ext.isEmpty() ? -1 : m_name.indexOf(m_ext, fileNameStart(m_name), Qt::CaseInsensitive);
    // Pattern "a.*" has the extension ".*", which is gone once the star is replaced, so the suffix
    // goes at the end.
    if (at < 0)
        m_name += suffix;
    else
        m_name.insert(at, suffix);
}

QString ClaimAutoSaveName(const QString &pattern, const QString &picture, const QDateTime &now,
                          const std::function<bool(const QString &)> &claim)
{
    AutoSaveName name(pattern, picture, now);
    for (int step = 0; !claim(name.candidate()); ++step) {
        // The check follows a refused claim, so claim() runs at most 65 times: the first name and
        // 64 longer ones.
        if (step == MaxUniquenessSteps)
            throw KeywrenError(
                QStringLiteral("Unable to create file \"%1\"").arg(name.candidate()));
        name.makeMoreUnique();
    }
    return name.candidate();
}
