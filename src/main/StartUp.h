#pragma once

class QApplication;
class TfMain;

// The program's start-up: the three windows in their order, the settings start-up (command
// line, profile, applying every parameter), the first fill of the about box, then the event
// loop. Returns the process's exit code.
int RunKeywren(QApplication &app);

// The settings start-up: reads the command line, chooses the current profile, loads and applies
// it. Returns true when the program must end at once (the language dump), with its exit code.
bool ProcessCommandLine(TfMain &fMain, int &exitCode);
