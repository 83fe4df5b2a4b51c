#pragma once

#include <QString>
#include <QStringList>

// The command line built from a command text: a text holding a space and no double quote is
// enclosed in double quotes, so it names one program (spaces included) with no arguments;
// any other text is used as written.
QString QuoteCommandLine(const QString &commandText);

// A command line split into the program (first element) and its arguments, the way a system
// that takes one command line does it: whitespace separates, double quotes group.
// Empty when the line holds nothing to run.
QStringList SplitCommandLine(const QString &commandLine);

// The commands of the overload pairs (code 1, command 1, ... code 5, command 5) whose code
// equals `code` exactly and whose command is not empty, in row order: every match runs.
QStringList MatchOverloads(const QStringList &overloadList, const QString &code);
