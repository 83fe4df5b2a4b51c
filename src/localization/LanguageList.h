#pragma once

#include <QByteArray>
#include <QStringList>

// A language list is a plain list of text lines divided into sections by separator lines;
// its first line is, by definition, the separator that divides it.
namespace LanguageList {
// The separator line of the built-in lists and of the dump: \\==================\\ .
inline const QString Separator = QStringLiteral("\\\\==================\\\\");
} // namespace LanguageList

// Section k (k >= 1): the lines after the k-th separator line, up to the next separator line
// or the end of the list. Empty for k <= 0, an empty list, or a list with fewer than k
// separator lines.
QStringList GetLanguageSection(const QStringList &list, int k);

// Joins sections into a language list: the separator first and after every section. The
// separator is the standard one unless a line of the sections equals it (a list with a
// separator of its own may hold that text); then it is the first of \\===...===\\ with 19, 20, ...
// equals signs that no line equals, so that every section reads back exactly as it was.
QStringList JoinLanguageSections(const QList<QStringList> &sections);

// Replaces, in place, every line that contains the separator text somewhere and differs from
// it by the separator exactly (a translator's editor may have added spaces around it).
void NormalizeSeparatorLines(QStringList &list);

// Splits the bytes of a language file into lines: a line ends at CR LF, at LF alone or at CR
// alone, and a line break at the very end opens no further line. A UTF-8 byte-order mark at
// the start is dropped; the rest is taken as UTF-8.
QStringList SplitLanguageLines(const QByteArray &bytes);
