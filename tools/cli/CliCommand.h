#pragma once

#include "morse/MorseDictionary.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

class QFile;

// What `keywren-cli COMMAND --help` shows: the usage line, what the command does, its options
// and an example. Texts are single lines; the help wraps them to the terminal's 80 columns.
struct CliHelp
{
    struct Option
    {
        const char *name; // as typed, with its value: "--dictionary FILE"
        const char *text;
    };
    const char *arguments;   // what follows the command's name in its usage line
    const char *summary;     // one line for the list of commands
    const char *description; // what it does, in sentences
    QList<Option> options;
    const char *example;
};

// One sub-command of keywren-cli. Each command file registers itself with a static
// CliCommand object, so the dispatcher needs no list of its own.
struct CliCommand
{
    using Run = std::function<int(const QStringList &args)>;
    CliCommand(const char *name, CliHelp help, Run run);

    const char *name;
    CliHelp help;
    Run run;
};

const QList<const CliCommand *> &CliCommands();

// The help texts (CliHelp.cpp).
QString CliGeneralHelp();
QString CliCommandHelp(const CliCommand &command);

// Helpers shared by the commands.
int CliFail(const QString &message, int status = 2);
void CliWarn(const QString &message);
// Opens the file named by `path`, or standard input for "-" or an empty path, for reading bytes
// as they are.
bool CliOpenInput(const QString &path, QFile &file);
// Reads standard input whole, or the file named by `path` ("-": standard input).
bool CliReadInput(const QString &path, QByteArray &bytes);
// Writes bytes to standard output unchanged.
void CliWrite(const QByteArray &bytes);
// Whether standard output / standard error is a terminal.
bool CliStdoutIsTerminal();
bool CliStderrIsTerminal();
// The built-in parameter values patched by --parameters items, as "-parameters=" does it in the
// window; an item the window would skip or fall back from is refused here. 0 when every item
// is usable; otherwise the failure's exit status, the failure reported.
int CliParameterValues(const QString &items, QStringList &values);

// What a command on a dictionary and an input text reads first: --dictionary FILE (required,
// and it must exist), the options it names (`flags` without a value, `valued` with one), and
// at most one input path (standard input without one, or with "-").
struct CliDictionaryInput
{
    TMorseCodesArray dictionary;
    QString inputPath; // empty for standard input
    QByteArray input;
    QHash<QString, QString> options; // the options given; a flag's value is empty
};
// 0 when everything was read; otherwise the failure's exit status, the failure reported.
int CliReadDictionaryInput(const QStringList &args, const QStringList &flags,
                           const QStringList &valued, CliDictionaryInput &out);
// The same but for the input itself, which is only named: for commands that stream it.
int CliReadDictionary(const QStringList &args, const QStringList &flags, const QStringList &valued,
                      CliDictionaryInput &out);
