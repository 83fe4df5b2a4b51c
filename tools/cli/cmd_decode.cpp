// keywren-cli decode: the text of the Morse heard in a sound file, on standard output; what the
// decoder found (pitch, speed, characters) on standard error.
#include "CliCommand.h"
#include "ListenReport.h"

#include "listen/MorseListener.h"
#include "morse/MorseDictionary.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"
#include "sound/SoundFileReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QString clock(double seconds)
{
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

// One line, written over: how far the decoding is.
void printProgress(double seconds, double total)
{
    const QString line = total > 0 ? QStringLiteral("decoding %1 of %2 (%3%)")
                                         .arg(clock(seconds), clock(total))
                                         .arg(int(100 * seconds / total))
                                   : QStringLiteral("decoding %1").arg(clock(seconds));
    std::fprintf(stderr, "\r%s", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

int runDecode(const QStringList &args)
{
    CliDictionaryInput in;
    if (const int status =
            CliReadDictionary(args,
                              {QStringLiteral("--verbose"), QStringLiteral("--elements"),
                               QStringLiteral("--raw"), QStringLiteral("--live")},
                              {QStringLiteral("--rate")}, in))
        return status;
    const QString &inputPath = in.inputPath;
    if (inputPath.isEmpty())
        return CliFail(QStringLiteral("INPUT is required (a sound file, or - for standard input)"));
    const QString name =
        inputPath == QLatin1String("-") ? QStringLiteral("standard input") : inputPath;
    const bool verbose = in.options.contains(QStringLiteral("--verbose"));
    // --elements: decisions on each element alone, as classic decoders take them (for
    // comparison).
    const MorseListener::Decisions decisions = in.options.contains(QStringLiteral("--elements"))
                                                   ? MorseListener::Decisions::Elements
                                                   : MorseListener::Decisions::Characters;

    QFile file;
    if (!CliOpenInput(inputPath, file))
        return CliFail(QStringLiteral("cannot open \"%1\": %2").arg(name, file.errorString()));
    // --raw: headerless signed 16-bit little-endian mono at --rate, as SDR tools write it.
    const bool raw = in.options.contains(QStringLiteral("--raw"));
    if (raw != in.options.contains(QStringLiteral("--rate")))
        return CliFail(QStringLiteral("--raw and --rate N go together: headerless sound needs its "
                                      "sample rate"));
    SoundFileReader reader(&file);
    bool rateOk = true;
    const int rawRate = in.options.value(QStringLiteral("--rate")).toInt(&rateOk);
    if (raw && !rateOk)
        return CliFail(QStringLiteral("--rate: \"%1\" is not a whole number of samples a second")
                           .arg(in.options.value(QStringLiteral("--rate"))));
    if (!(raw ? reader.openRaw(rawRate) : reader.open()))
        return CliFail(QStringLiteral("%1: %2").arg(name, reader.errorString()));
    if (!reader.warning().isEmpty())
        CliWarn(QStringLiteral("%1: %2").arg(name, reader.warning()));

    const double rate = reader.sampleRate();
    const double total = reader.frameCount() >= 0 ? reader.frameCount() / rate : 0;
    // --live: each character as soon as it is decided, for sound that comes as it is made.
    const bool live = in.options.contains(QStringLiteral("--live"));
    MorseListener listener(in.dictionary, ParamTable::DefaultValue(prmUnknownSymbol).toUtf8(), rate,
                           decisions,
                           live ? MorseListener::Pace::Live : MorseListener::Pace::Recording);
    // Progress on a terminal (not --live, which shows the text as it is decided); when the
    // text goes to the same terminal it waits for the end, or the progress line would write
    // over it.
    const bool progress = !verbose && !live && CliStderrIsTerminal();
    DecodedTextOut out(progress && CliStdoutIsTerminal());
    QElapsedTimer sinceProgress; // invalid until the first report, which comes at once
    double nextReport = 1;
    QString readError;
    std::vector<float> block(size_t(std::max(1024.0, rate / 10))); // a tenth of a second
    for (;;) {
        const qsizetype n = reader.read(block.data(), qsizetype(block.size()));
        if (n < 0)
            readError = reader.errorString();
        if (n <= 0)
            break;
        listener.push(block.data(), n);
        out.write(listener.takeText());
        const ListenStatus status = listener.status();
        if (verbose && status.seconds >= nextReport) {
            PrintListenStatus(status);
            nextReport = std::floor(status.seconds) + 1;
        }
        if (progress && (!sinceProgress.isValid() || sinceProgress.elapsed() >= 250)) {
            sinceProgress.restart();
            printProgress(status.seconds, total);
        }
    }
    // What was heard is decoded and written even when the file ends in an error.
    listener.finish();
    if (progress)
        std::fputs("\r\033[K", stderr);
    out.write(listener.takeText());
    out.finish();
    PrintListenSummary(listener.status(), listener.averageWpm());
    if (!readError.isEmpty())
        return CliFail(QStringLiteral("%1: %2").arg(name, readError));
    return 0;
}

} // namespace

static CliCommand
    cmd("decode",
        {"--dictionary FILE [--verbose] [--elements] [--live] [--raw --rate N] INPUT",
         "decode the Morse heard in a sound file",
         "Decodes the Morse heard in a sound file (INPUT, or - for standard input, so it can "
         "come from a pipe) and writes its text to standard output: words separated by one space, "
         "a line break at the end only on a terminal. A summary (pitch, speed, characters) goes to "
         "standard error. The pitch, the speed and the spacing are found and followed as they "
         "change; a steady tone without keying is a carrier and gives no text. A file cut short is "
         "decoded as far as it goes, then reported with exit status 2.",
         {{"--dictionary FILE", "the Morse dictionary: a symbol and its code on each line"},
          {"--verbose", "a line a second on standard error: pitch, level, noise and speed"},
          {"--elements", "decide each dot and dash alone, as classic decoders do (faster, and "
                         "worse in noise)"},
          {"--live", "for sound that comes as it is made (a pipe from a receiver): each "
                     "character is written as soon as it is decided, without a progress line"},
          {"--raw", "headerless sound: signed 16-bit little-endian mono samples, as SDR tools "
                    "write them (with --rate)"},
          {"--rate N", "the sample rate of --raw sound, in samples a second"}},
         "keywren-cli decode --dictionary Keywren.dat recording.flac"},
        runDecode);
