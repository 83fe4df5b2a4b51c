#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IniFile;

// What a profile holds besides window geometry: the parameter list of the settings section,
// the command-line overrides that patch it, and the built-in default profile.
namespace ProfileFormat {

inline const QString MainSection = QStringLiteral("TApplication.fMain");
inline const QString SettingsSection = QStringLiteral("TApplication.FormSettings");
inline const QString AboutSection = QStringLiteral("TApplication.fmAbout");
inline const QString ParameterCountKey = QStringLiteral("ParameterCount");
inline const QString ColumnWidthKey = QStringLiteral("SGColumnWidth1");
QString ParameterItemKey(int index); // "ParameterItem1" for row 0

// A count beyond this is cut to it: a damaged or hostile file must not make the program
// allocate millions of rows. The table has 53; a few thousand leaves room for any language.
inline constexpr int MaxParameterCount = 4096;

// The parameter list of the settings section. With a non-empty ParameterCount: that many
// items (0 when it does not parse, negative counts as 0, capped at MaxParameterCount), a
// missing item reading as an empty text. Without one: a copy of the defaults list.
QStringList ReadParameterList(const IniFile &ini);
// ParameterCount, then ParameterItem1 ... ParameterItemN.
void WriteParameterList(IniFile &ini, const QStringList &values);

// Splits at the separator and at every CR and LF. A stretch enclosed in double or single
// quotes is never split and keeps its quotes (an unclosed quote runs to the end); a quote
// character never acts as a separator. Empty pieces are dropped.
QStringList SplitOverrideText(const QString &text, QChar separator);
// Patches the list with "index<pair>value" items joined by the item separator. An item
// counts only when it splits into exactly two pieces and 0 < index < the list's length;
// everything else is skipped silently.
void ApplyParameterOverrides(QStringList &list, const QString &overrides, QChar itemSeparator,
                             QChar pairSeparator);
// For the command-line tools, which refuse what the window skips: the first item of the same
// text that ApplyParameterOverrides would skip, or whose value is unusable in its row, and why
// ("item 2 (\"19=abc\"): row 19 takes a whole number from 5 to 60"). Empty when every item is
// usable.
QString ParameterOverrideProblem(const QString &overrides, QChar itemSeparator,
                                 QChar pairSeparator);

// The built-in default profile: 66 lines, CR LF after each, the last one included.
QByteArray DefaultProfileText();

} // namespace ProfileFormat
