#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The options of the command line, recognised in any letter case: an argument is taken as an
// option when its lower-case form contains the option's name anywhere.
namespace CommandLine {

inline const QString DumpOption = QStringLiteral("-dump_default_language");
inline const QString ProfileOption = QStringLiteral("-profile=");
inline const QString DelimitersOption = QStringLiteral("-delimiters=");
inline const QString ParametersOption = QStringLiteral("-parameters=");

bool Matches(const QString &argument, const QString &option);
// The argument without its first k characters, k being the option name's length; the letters
// keep their case.
QString OptionValue(const QString &option, const QString &argument);

struct Result
{
    bool dumpLanguage = false;
    QString profilePath; // an existing profile named by -profile=; empty for the default
    QString delimiters;
    QString parameters;
    QChar itemSeparator = u'&';
    QChar pairSeparator = u'=';
};

// Reads arguments 1 to the last. "-profile=" values are joined to the program's folder with the
// platform's separator (an absolute value is joined too, and so names nothing) and taken only
// when isFile says a file exists there. Once all three options have been met, the first later
// argument that matches none of them ends the pass. The separators come from the delimiters
// text only when there is a parameters text.
Result Parse(const QStringList &arguments, const QString &programFolder,
             const std::function<bool(const QString &)> &isFile);

} // namespace CommandLine
