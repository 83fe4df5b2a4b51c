#pragma once

#include <QString>

// The default profile: the program's folder, its base name and ".ini" (keywren.ini beside
// keywren). When the program's folder is not writable (an installed copy), the same file name
// in the user's configuration folder for Keywren instead. Every read and write of the default
// profile goes through this one function; the language dump goes beside it.
QString DefaultProfilePath();
// The folder of the default profile.
QString DefaultProfileFolder();
