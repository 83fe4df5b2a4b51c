#include "main/StartUp.h"
#include "main/TfMain.h"
#include "settings/ProfilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool ProcessCommandLine(TfMain &fMain, int &exitCode)
{
    exitCode = 0;
    fMain.CurrentProfilePath = DefaultProfilePath();
    fMain.LoadProfile(QString(), true);
    return false;
}
