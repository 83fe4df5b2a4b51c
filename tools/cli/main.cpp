// keywren-cli: the Morse workbench of Keywren from the command line.
#include "CliCommand.h"

#include "platform/KeywrenError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

CliCommand::CliCommand(const char *name, const char *usage, Run run) : name(name), usage(usage), run(std::move(run))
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

int CliReadDictionary(const QStringList &args, const QStringList &flags, const QStringList &valued,
                      CliDictionaryInput &out)
{
    QString dictionaryPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (flags.contains(a)) {
            out.options[a] = QString();
        } else if (a == QLatin1String("--dictionary") || valued.contains(a)) {
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("option %1 needs a value").arg(a));
            (a == QLatin1String("--dictionary") ? dictionaryPath : out.options[a]) = args[++i];
        } else if (a.startsWith(QLatin1String("--")) || !out.inputPath.isEmpty()) {
            return CliFail(QStringLiteral("unexpected argument \"%1\"").arg(a));
        } else {
            out.inputPath = a;
        }
    }
    if (dictionaryPath.isEmpty())
        return CliFail(QStringLiteral("--dictionary FILE is required"));
    // The program treats a missing dictionary as empty; here it is surely a mistake.
    if (!QFileInfo(dictionaryPath).isFile())
        return CliFail(QStringLiteral("no dictionary file \"%1\"").arg(dictionaryPath));
    try {
        LoadDictionaryFile(out.dictionary, dictionaryPath);
    } catch (const KeywrenError &e) {
        return CliFail(e.message());
    }
    return 0;
}

int CliReadDictionaryInput(const QStringList &args, const QStringList &flags,
                           const QStringList &valued, CliDictionaryInput &out)
{
    if (const int status = CliReadDictionary(args, flags, valued, out))
        return status;
    if (!CliReadInput(out.inputPath, out.input))
        return CliFail(out.inputPath.isEmpty()
                           ? QStringLiteral("cannot read standard input")
                           : QStringLiteral("cannot read \"%1\"").arg(out.inputPath));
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
