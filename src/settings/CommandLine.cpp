/*
 * Turns the argument list into one result, leaving the check for files to the caller's function. A
 * first pass looks for the dump option alone, which wins wherever it stands; a second gathers the
 * profile, delimiters and parameters. The separators are worked out last, when both texts they
 * depend on are known.
 */
#include "settings/CommandLine.h"

#include <QDir>

namespace CommandLine {

// Only the argument is lower-cased, so the option itself must be given in lower case to match.
bool Matches(const QString &argument, const QString &option)
{
    return argument.toLower().contains(option);
}

QString OptionValue(const QString &option, const QString &argument)
{
    return argument.mid(option.size());
}

Result Parse(const QStringList &arguments, const QString &programFolder,
             const std::function<bool(const QString &)> &isFile)
{
    Result result;
    for (const QString &argument : arguments) {
        if (Matches(argument, DumpOption)) {
            result.dumpLanguage = true;
            return result;
        }
    }

    QString folder = programFolder;
    // "/opt/app//" becomes "/opt/app", while a folder that is just "/" keeps its one character.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(QDir::separator())))
        folder.chop(1);

    bool profileSeen = false, delimitersSeen = false, parametersSeen = false;
    for (const QString &argument : arguments) {
        if (Matches(argument, ProfileOption)) {
            profileSeen = true;
            const QString path = folder + QDir::separator() + OptionValue(ProfileOption, argument);
            // A later profile option that names no file leaves an earlier path in place, whereas
            // repeated delimiters or parameters replace the earlier text.
            if (isFile(path))
                result.profilePath = path;
        } else if (Matches(argument, DelimitersOption)) {
            delimitersSeen = true;
            result.delimiters = OptionValue(DelimitersOption, argument);
        } else if (Matches(argument, ParametersOption)) {
            parametersSeen = true;
            result.parameters = OptionValue(ParametersOption, argument);
        } else if (profileSeen && delimitersSeen && parametersSeen) {
            break;
        }
    }

    if (!result.parameters.isEmpty()) {
        // Delimiters "|:" separate items at "|" and pairs at ":". A single character changes the
        // item separator only, as does a text of three or more.
        if (result.delimiters.size() == 2)
            result.pairSeparator = result.delimiters[1];
        if (!result.delimiters.isEmpty())
            result.itemSeparator = result.delimiters[0];
    }
    return result;
}

} // namespace CommandLine
