#include "localization/app/Language.h"
#include "main/StartUp.h"
#include "main/TfMain.h"
#include "settings/CommandLine.h"
#include "settings/ProfilePaths.h"

#include <QCoreApplication>
#include <QFileInfo>

bool ProcessCommandLine(TfMain &fMain, int &exitCode)
{
    exitCode = 0;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const CommandLine::Result options =
        CommandLine::Parse(arguments, QCoreApplication::applicationDirPath(),
                           [](const QString &path) { return QFileInfo(path).isFile(); });
    if (options.dumpLanguage) {
        // No profile read and no language applied yet: the dump holds the built-in texts.
        DumpCurrentLanguage();
        return true;
    }
    fMain.CurrentProfilePath =
        options.profilePath.isEmpty() ? DefaultProfilePath() : options.profilePath;
    fMain.LoadProfile(QString(), true, options.parameters, options.itemSeparator,
                      options.pairSeparator);
    return false;
}
