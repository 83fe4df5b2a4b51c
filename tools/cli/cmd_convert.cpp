// keywren-cli text-to-morse / morse-to-text: the conversions of the Extra menu on a file or
// standard input, written to standard output with nothing added.
#include "CliCommand.h"

#include "morse/MorseConversion.h"

namespace {

int runConversion(const QStringList &args, Conversion convert)
{
    CliDictionaryInput in;
    if (const int status = CliReadDictionaryInput(args, {}, {}, in))
        return status;
    CliWrite(convert(in.input, in.dictionary, {}));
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
