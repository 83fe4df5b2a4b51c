/*
 * Splits the bytes of a language file into lines, and takes apart or joins the sections between
 * separator lines. A list's first line defines its separator, which is why JoinLanguageSections
 * looks for one that no section holds as a line: GetLanguageSection can then find the same
 * sections again.
 */
#include "localization/LanguageList.h"

#include <algorithm>

// Sections count from 1. In the lines S, a, b, S, c, S the first is a and b, the second c, and the
// third is empty. A last section without a closing separator is returned too.
QStringList GetLanguageSection(const QStringList &list, int k)
{
    QStringList result;
    if (k <= 0 || list.isEmpty())
        return result;
    const QString &separator = list.first();
    int count = 0;
    for (const QString &line : list) {
        if (line == separator) {
            if (count == k)
                break;
            ++count;
            result.clear();
        } else if (count == k) {
            result << line;
        }
    }
    return result;
}

QStringList JoinLanguageSections(const QList<QStringList> &sections)
{
    QString separator = LanguageList::Separator;
    // While some section holds the candidate as a whole line, the next one is tried, each with one
    // more equals sign, starting from 19.
    for (qsizetype equals = 19;; ++equals) {
        const bool taken = std::any_of(sections.begin(), sections.end(),
                                       [&](const QStringList &s) { return s.contains(separator); });
        if (!taken)
            break;
        separator = QStringLiteral("\\\\") + QString(equals, u'=') + QStringLiteral("\\\\");
    }
    QStringList list{separator};
    for (const QStringList &section : sections)
        list << section << separator;
    return list;
}

// A line that merely contains the separator is replaced whole, so that later comparisons for
// equality find it.
void NormalizeSeparatorLines(QStringList &list)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i] != LanguageList::Separator && list[i].contains(LanguageList::Separator))
            list[i] = LanguageList::Separator;
}

QStringList SplitLanguageLines(const QByteArray &bytes)
{
    // Decoded whole so that only a byte-order mark at the very start is dropped; CR and LF
    // are single bytes in UTF-8, so splitting after decoding finds the same breaks.
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one break: "a\r\n\nb" gives "a", an empty line and "b".
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last break adds a line, so a closing line end makes no empty one.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}
