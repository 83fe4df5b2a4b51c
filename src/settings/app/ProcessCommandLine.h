#pragma once

class Language;
class ProfileCommands;
class ProfileStores;

// The settings start-up: reads the command line, chooses the current profile, loads and applies
// it. Returns true when the program must end at once (the language dump), with its exit code.
bool ProcessCommandLine(ProfileCommands &profiles, ProfileStores &stores, Language &language,
                        int &exitCode);
