// keywren-cli text-to-morse / morse-to-text: the conversions of the Extra menu on a file or
// standard input, written to standard output with nothing added.
#include "CliCommand.h"

#include "morse/MorseConversion.h"
#include "platform/KeywrenError.h"

#include <QFileInfo>

namespace {

int runConversion(const QStringList &args, Conversion convert)
{
    QString dictionaryPath, inputPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--dictionary")) {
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
    // The program treats a missing dictionary as empty; here it is surely a mistake.
    if (!QFileInfo(dictionaryPath).isFile())
        return CliFail(QStringLiteral("no dictionary file \"%1\"").arg(dictionaryPath));

    QByteArray input;
    if (!CliReadInput(inputPath, input))
        return CliFail(inputPath.isEmpty() ? QStringLiteral("cannot read standard input")
                                           : QStringLiteral("cannot read \"%1\"").arg(inputPath));
    TMorseCodesArray dictionary;
    try {
        LoadDictionaryFile(dictionary, dictionaryPath);
    } catch (const KeywrenError &e) {
        return CliFail(e.message());
    }
    CliWrite(convert(input, dictionary, {}));
    return 0;
}

} // namespace

static CliCommand textToMorse(
    "text-to-morse",
    "text-to-morse --dictionary FILE [INPUT]   convert text (INPUT or stdin) to Morse notation, "
    "as \"Convert Text to Morse\" does",
    [](const QStringList &args) -> int { return runConversion(args, &TextToMorse); });

static CliCommand morseToText(
    "morse-to-text",
    "morse-to-text --dictionary FILE [INPUT]   convert Morse notation (INPUT or stdin) to text, "
    "as \"Convert Morse to Text\" does",
    [](const QStringList &args) -> int { return runConversion(args, &MorseToText); });
