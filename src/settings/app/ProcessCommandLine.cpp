#include "main/StartUp.h"
#include "main/TfMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool ProcessCommandLine(TfMain &fMain, int &exitCode)
{
    exitCode = 0;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    fMain.CurrentProfilePath = program.absolutePath() + QDir::separator() + program.completeBaseName()
                               + QStringLiteral(".ini");
    fMain.LoadProfile(QString(), true);
    return false;
}
