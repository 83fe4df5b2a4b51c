/*
 * Acts on the command line: it either dumps the built-in language texts and returns true, or
 * chooses the profile path, loads the profile with the overrides and returns false. The exit code
 * is 0 on both paths.
 */
#include "settings/app/ProcessCommandLine.h"

#include "localization/app/Language.h"
#include "settings/CommandLine.h"
#include "settings/ProfilePaths.h"
#include "settings/app/ProfileCommands.h"
#include "settings/app/ProfileStores.h"

#include <QCoreApplication>
#include <QFileInfo>

bool ProcessCommandLine(ProfileCommands &profiles, ProfileStores &stores, Language &language,
                        int &exitCode)
{
    exitCode = 0;
    // The first argument is the program's own name, so it is dropped before parsing.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const CommandLine::Result options =
        CommandLine::Parse(arguments, QCoreApplication::applicationDirPath(),
                           [](const QString &path) { return QFileInfo(path).isFile(); });
    if (options.dumpLanguage) {
        // No profile read and no language applied yet: the dump holds the built-in texts.
        language.DumpCurrentLanguage();
        return true;
    }
    stores.CurrentProfilePath =
        options.profilePath.isEmpty() ? DefaultProfilePath() : options.profilePath;
    profiles.LoadProfile(QString(), true, options.parameters, options.itemSeparator,
                         options.pairSeparator);
    return false;
}
