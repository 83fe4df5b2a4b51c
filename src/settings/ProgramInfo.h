#pragma once

#include <QString>

// Constants that name the program to the outside world.
namespace ProgramInfo {
inline const QString ProductName = QStringLiteral("Keywren");
inline const QString ProgramVersion = QStringLiteral("1.24.6");
// The program's web page: the about box links to it and the language lists quote it.
inline const QString WebAddress = QStringLiteral("https://keywren.net");
// The update server's host; the update check builds its URL from it.
inline const QString UpdateHost = QStringLiteral("update.keywren.net");
inline const QString UpdateServerUrl = QStringLiteral("http://") + UpdateHost + QStringLiteral("/update.php");
} // namespace ProgramInfo
