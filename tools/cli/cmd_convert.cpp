// keywren-cli text-to-morse / morse-to-text: the conversions of the Extra menu on a file or
// standard input, written to standard output with nothing added.
#include "CliCommand.h"

#include "morse/MorseConversion.h"

namespace {

// Runs either conversion through one shared path: read the dictionary and the whole input,
// convert, write the bytes. The two static command objects below differ only in their help and in
// the conversion their lambda passes in. A failed read returns its status before anything is
// written, the message having been reported by the reader.
int runConversion(const QStringList &args, Conversion convert)
{
    CliDictionaryInput in;
    if (const int status = CliReadDictionaryInput(args, {}, {}, in))
        return status;
    CliWrite(convert(in.input, in.dictionary, {}));
    return 0;
}

const CliHelp::Option DictionaryOption{
    "--dictionary FILE", "the Morse dictionary: a symbol and its code on each line, as "
                         "Keywren.dat"};

} // namespace

// The lambda fixes the conversion, since a command's run function receives only the arguments.
static CliCommand textToMorse(
    "text-to-morse",
    {"--dictionary FILE [INPUT]",
     "convert text to Morse notation",
     "Converts text (the file INPUT, or standard input without it or with -) to Morse "
     "notation on standard output, as \"Convert Text to Morse\" does in the window: the codes "
     "of a word one space apart, words three or four apart.",
     {DictionaryOption},
     "echo 'CQ DE K1ABC' | keywren-cli text-to-morse --dictionary Keywren.dat"},
    [](const QStringList &args) -> int { return runConversion(args, &TextToMorse); });

// The same dictionary serves the opposite direction; only the function passed to runConversion
// changes.
static CliCommand morseToText(
    "morse-to-text",
    {"--dictionary FILE [INPUT]",
     "convert Morse notation to text",
     "Converts Morse notation of dots and dashes (the file INPUT, or standard input without it "
     "or with -) to text on standard output, as \"Convert Morse to Text\" does in the window.",
     {DictionaryOption},
     "echo '... --- ...' | keywren-cli morse-to-text --dictionary Keywren.dat"},
    [](const QStringList &args) -> int { return runConversion(args, &MorseToText); });
