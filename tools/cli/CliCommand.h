#pragma once

#include "morse/MorseDictionary.h"

#include <QHash>
#include <QStringList>
#include <functional>

// One sub-command of keywren-cli. Each command file registers itself with a static
// CliCommand object, so the dispatcher needs no list of its own.
struct CliCommand
{
    using Run = std::function<int(const QStringList &args)>;
    CliCommand(const char *name, const char *usage, Run run);

    const char *name;
    const char *usage;
    Run run;
};

const QList<const CliCommand *> &CliCommands();

// Helpers shared by the commands.
int CliFail(const QString &message, int status = 2);
// Reads standard input whole, or the file named by `path` when it is not empty.
bool CliReadInput(const QString &path, QByteArray &bytes);
// Writes bytes to standard output unchanged.
void CliWrite(const QByteArray &bytes);

// What a command on a dictionary and an input text reads first: --dictionary FILE (required,
// and it must exist), the options it names (`flags` without a value, `valued` with one), and
// at most one input path (standard input without one).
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
