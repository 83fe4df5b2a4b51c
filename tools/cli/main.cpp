// keywren-cli: the Morse workbench of Keywren from the command line.
#include "CliCommand.h"

#include "platform/KeywrenError.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "settings/ProgramInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// The Windows runtime spells these names with an underscore; the macros let the terminal checks
// below use one spelling on every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
QList<const CliCommand *> &registry()
{
    // A local static is built at its first use. Commands register from constructors in several
    // source files, whose order is not fixed, so a plain global list might not exist yet when the
    // first one arrives.
    static QList<const CliCommand *> commands;
    return commands;
}

const CliCommand *findCommand(const QString &name)
{
    // Names are compared exactly, with case. Should two commands share a name, the one registered
    // first is found.
    for (const CliCommand *c : CliCommands())
        if (name == QLatin1String(c->name))
            return c;
    return nullptr;
}

void print(FILE *out, const QString &text)
{
    // Help and version texts go out in the local 8-bit encoding, unlike results, which CliWrite
    // passes on byte for byte.
    std::fputs(text.toLocal8Bit().constData(), out);
}

bool isHelp(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}
} // namespace

CliCommand::CliCommand(const char *name, CliHelp help, Run run)
    : name(name), help(std::move(help)), run(std::move(run))
{
    // Stores the address and not a copy, so a command must never be a temporary or be moved after
    // it is built.
    registry().append(this);
}

const QList<const CliCommand *> &CliCommands()
{
    return registry();
}

int CliFail(const QString &message, int status)
{
    std::fprintf(stderr, "keywren-cli: %s\n", message.toLocal8Bit().constData());
    // Handing the status back lets a caller report and leave in one statement: return
    // CliFail(...).
    return status;
}

void CliWarn(const QString &message)
{
    std::fprintf(stderr, "keywren-cli: warning: %s\n", message.toLocal8Bit().constData());
}

bool CliOpenInput(const QString &path, QFile &file)
{
    // Both an empty path and "-" mean standard input. A file whose name really is "-" can be
    // reached as "./-".
    if (!path.isEmpty() && path != QLatin1String("-")) {
        file.setFileName(path);
        return file.open(QIODevice::ReadOnly);
    }
#ifdef _WIN32
    // Bytes as they come: no CR LF translation, no end at a ^Z.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    return file.open(stdin, QIODevice::ReadOnly);
}

bool CliReadInput(const QString &path, QByteArray &bytes)
{
    QFile file;
    if (!CliOpenInput(path, file))
        return false;
    // Reads to the end of the input, so on a terminal or pipe this waits until the other side
    // closes it.
    bytes = file.readAll();
    return true;
}

void CliWrite(const QByteArray &bytes)
{
    // Writes by length, not as a C string, because WAV data contains zero bytes. The flush sends
    // the bytes out at once, even when standard output is a pipe.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

bool CliStdoutIsTerminal()
{
    return isatty(fileno(stdout));
}

bool CliStderrIsTerminal()
{
    return isatty(fileno(stderr));
}

int CliParameterValues(const QString &items, QStringList &values)
{
    // The items are checked as a whole before any is applied, so on a problem values is left
    // untouched.
    const QString problem = ProfileFormat::ParameterOverrideProblem(items, u'&', u'=');
    if (!problem.isEmpty())
        return CliFail(QStringLiteral("--parameters %1").arg(problem));
    values = ParamTable::DefaultValues();
    ProfileFormat::ApplyParameterOverrides(values, items, u'&', u'=');
    return 0;
}

int CliReadDictionary(const QStringList &args, const QStringList &flags, const QStringList &valued,
                      CliDictionaryInput &out)
{
    QString dictionaryPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A flag is stored with an empty text; callers ask contains() whether it was given. Flags
        // are tested first, so they never take the next argument.
        if (flags.contains(a)) {
            out.options[a] = QString();
        } else if (a == QLatin1String("--dictionary") || valued.contains(a)) {
            if (i + 1 >= args.size())
                return CliFail(QStringLiteral("option %1 needs a value").arg(a));
            (a == QLatin1String("--dictionary") ? dictionaryPath : out.options[a]) = args[++i];
        } else if (a.startsWith(QLatin1String("--")) || !out.inputPath.isEmpty()) {
            // One plain argument is allowed as the input path. A second one is refused, as is any
            // unknown option.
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
    // The dictionary comes first, so a wrong option or an unreadable dictionary is reported before
    // standard input is waited for.
    if (const int status = CliReadDictionary(args, flags, valued, out))
        return status;
    if (!CliReadInput(out.inputPath, out.input))
        return CliFail(out.inputPath.isEmpty() || out.inputPath == QLatin1String("-")
                           ? QStringLiteral("cannot read standard input")
                           : QStringLiteral("cannot read \"%1\"").arg(out.inputPath));
    return 0;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        // With no arguments the help is an error message: it goes to standard error with status 2.
        // Help that was asked for goes to standard output with status 0.
        print(stderr, CliGeneralHelp());
        return 2;
    }
    const QString first = args.takeFirst();
    // A lone "help" is dealt with here, which guarantees that args.first() below has an element to
    // return.
    if (isHelp(first) || (first == QLatin1String("help") && args.isEmpty())) {
        print(stdout, CliGeneralHelp());
        return 0;
    }
    if (first == QLatin1String("--version")) {
        print(stdout, QStringLiteral("keywren-cli %1\n").arg(ProgramInfo::ProgramVersion));
        return 0;
    }
    // "help COMMAND" is "COMMAND --help".
    const QString name = first == QLatin1String("help") ? args.first() : first;
    const CliCommand *command = findCommand(name);
    if (!command) {
        print(stderr, CliGeneralHelp());
        return CliFail(QStringLiteral("unknown command \"%1\"").arg(name));
    }
    // The help option counts anywhere after the command's name, so "render --wpm 20 --help" prints
    // the help and renders nothing.
    if (first == QLatin1String("help") || std::any_of(args.cbegin(), args.cend(), isHelp)) {
        print(stdout, CliCommandHelp(*command));
        return 0;
    }
    // The command gets only the arguments after its name, and the status it returns becomes the
    // exit status of the program.
    return command->run(args);
}
