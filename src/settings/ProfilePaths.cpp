/*
 * Picks the folder and file name of the default profile, testing at each call whether the
 * program's folder can be written.
 */
#include "settings/ProfilePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString DefaultProfileFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Keywren");
    QDir().mkpath(config);
    return config;
}

QString DefaultProfilePath()
{
    // completeBaseName drops only the last suffix, so a program file named a.b.exe gives a.b.ini.
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return DefaultProfileFolder() + QDir::separator() + program.completeBaseName() +
           QStringLiteral(".ini");
}
