#pragma once

#include <QString>

// Starts the program of a command text as the decoder's commands do: the command line is
// built by the quoting rule (QuoteCommandLine) and split into program and arguments. With
// `wait` the call returns when the program has ended; without, it runs on independently.
// The program inherits this process's working directory, environment and standard streams.
// Throws KeywrenError "Failed to execute <text> : <reason>" when the program cannot start.
// GUI thread (or any thread without an event loop need: nothing is queued).
void LaunchCommand(const QString &commandText, bool wait);
