// keywren-cli: the Morse workbench of Keywren from the command line.
#include "CliCommand.h"

#include "morse/MorseDictionary.h"
#include "platform/KeywrenError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {
QList<const CliCommand *> &registry()
{
    static QList<const CliCommand *> commands;
    return commands;
}

void printHelp(FILE *out)
{
    std::fputs("Usage: keywren-cli COMMAND [OPTIONS]\n\n"
               "The Morse workbench of Keywren from the command line.\n\nCommands:\n",
               out);
    for (const CliCommand *c : CliCommands())
        std::fprintf(out, "  %s\n", c->usage);
    std::fputs("\n  --help   show this text\n", out);
}
} // namespace

CliCommand::CliCommand(const char *name, const char *usage, Run run)
    : name(name), usage(usage), run(std::move(run))
{
    registry().append(this);
}

const QList<const CliCommand *> &CliCommands()
{
    return registry();
}

int CliFail(const QString &message, int status)
{
    std::fprintf(stderr, "keywren-cli: %s\n", message.toLocal8Bit().constData());
    return status;
}

bool CliReadInput(const QString &path, QByteArray &bytes)
{
    QFile file;
    if (path.isEmpty()) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return false;
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
    }
    bytes = file.readAll();
    return true;
}

void CliWrite(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int CliParseArguments(const QStringList &args, QString &dictionaryPath, QString &inputPath,
                      const QList<std::pair<QLatin1String, bool *>> &switches)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto given = std::find_if(switches.begin(), switches.end(),
                                        [&](const auto &s) { return a == s.first; });
        if (given != switches.end()) {
            *given->second = true;
        } else if (a == QLatin1String("--dictionary")) {
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("option --dictionary needs a value"));
            dictionaryPath = args[++i];
        } else if (a.startsWith(QLatin1String("--")) || !inputPath.isEmpty()) {
            return CliFail(QStringLiteral("unexpected argument \"%1\"").arg(a));
        } else {
            inputPath = a;
        }
    }
    if (dictionaryPath.isEmpty())
        return CliFail(QStringLiteral("--dictionary FILE is required"));
    return 0;
}

int CliLoadDictionary(const QString &path, TMorseCodesArray &dictionary)
{
    if (!QFileInfo(path).isFile())
        return CliFail(QStringLiteral("no dictionary file \"%1\"").arg(path));
    try {
        LoadDictionaryFile(dictionary, path);
    } catch (const KeywrenError &e) {
        return CliFail(e.message());
    }
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        printHelp(stderr);
        return 2;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp(stdout);
        return 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand *c : CliCommands())
        if (name == QLatin1String(c->name))
            return c->run(args);
    printHelp(stderr);
    return CliFail(QStringLiteral("unknown command \"%1\"").arg(name));
}
