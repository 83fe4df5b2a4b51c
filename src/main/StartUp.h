#pragma once

class QApplication;

// The program's start-up: the sound output, the program's objects and windows (KeywrenApp),
// the settings start-up (command line, profile, applying every parameter), the first fill of
// the about box, then the event loop. Returns the process's exit code.
int RunKeywren(QApplication &app);
