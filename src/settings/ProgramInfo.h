#pragma once

#include <QString>

// Constants that name the program to the outside world.
namespace ProgramInfo {
inline const QString ProductName = QStringLiteral("Keywren");
// The project's version, given by the build (the one place it is written down).
inline const QString ProgramVersion = QStringLiteral(KEYWREN_VERSION);
// The program's web page: the about box links to it and the language lists quote it.
inline const QString WebAddress = QStringLiteral("https://keywren.net");
// The update server's host; the update check builds its URL from it.
inline const QString UpdateHost = QStringLiteral("update.keywren.net");
inline const QString UpdateServerUrl =
    QStringLiteral("http://") + UpdateHost + QStringLiteral("/update.php");
} // namespace ProgramInfo
