#pragma once

#include <QStringList>
#include <functional>
#include <utility>

class TMorseCodesArray;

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
// Reads the arguments most commands take: "--dictionary FILE", the switches named (each set
// to true when given) and at most one input path. Returns 0, or the exit status after
// reporting what is wrong.
int CliParseArguments(const QStringList &args, QString &dictionaryPath, QString &inputPath,
                      const QList<std::pair<QLatin1String, bool *>> &switches = {});
// Loads the dictionary file, which must exist (the program treats a missing dictionary as
// empty; on the command line it is surely a mistake). Returns 0, or the exit status after
// reporting what is wrong.
int CliLoadDictionary(const QString &path, TMorseCodesArray &dictionary);
