// keywren-cli decode: the text of the Morse heard in a WAV file, on standard output; what the
// decoder found (pitch, speed, characters) on standard error.
#include "CliCommand.h"

#include "listen/MorseListener.h"
#include "listen/WavReader.h"
#include "morse/MorseDictionary.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

QString clock(double seconds)
{
    const qint64 s = qint64(seconds);
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void printStatus(const ListenStatus &s)
{
    const double second = std::floor(s.seconds);
    if (s.pitch <= 0)
        std::fprintf(stderr, "%6.0f s  listening for a tone\n", second);
    else if (s.wpm <= 0)
        std::fprintf(stderr, "%6.0f s  pitch %.1f Hz  timing not known yet\n", second, s.pitch);
    else
        std::fprintf(stderr,
                     "%6.0f s  pitch %.1f Hz  level %.1f dB  noise %.1f dB  speed %.1f WPM\n",
                     second, s.pitch, s.levelDb, s.noiseDb, s.wpm);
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
    if (const int status = CliReadDictionary(
            args, {QStringLiteral("--verbose"), QStringLiteral("--elements")}, {}, in))
        return status;
    const QString &inputPath = in.inputPath;
    if (inputPath.isEmpty())
        return CliFail(QStringLiteral("INPUT.wav is required"));
    const bool verbose = in.options.contains(QStringLiteral("--verbose"));
    // --elements: decisions on each element alone, as classic decoders take them (for
    // comparison).
    const MorseListener::Decisions decisions = in.options.contains(QStringLiteral("--elements"))
                                                   ? MorseListener::Decisions::Elements
                                                   : MorseListener::Decisions::Characters;

    QFile file(inputPath);
    if (!file.open(QIODevice::ReadOnly))
        return CliFail(QStringLiteral("cannot open \"%1\": %2").arg(inputPath, file.errorString()));
    WavReader reader(&file);
    if (!reader.open())
        return CliFail(QStringLiteral("%1: %2").arg(inputPath, reader.errorString()));

    const double rate = reader.format().sampleRate;
    const double total = reader.frameCount() >= 0 ? reader.frameCount() / rate : 0;
    MorseListener listener(in.dictionary, ParamTable::DefaultValue(prmUnknownSymbol).toUtf8(), rate,
                           decisions);
    // Progress on a terminal; when the text goes to the same terminal it waits for the
    // end, or the progress line would write over it.
    const bool progress = !verbose && isatty(fileno(stderr));
    const bool holdText = progress && isatty(fileno(stdout));
    QByteArray held;
    QElapsedTimer sinceProgress; // invalid until the first report, which comes at once
    double nextReport = 1;
    std::vector<float> block(size_t(std::max(1024.0, rate / 10))); // a tenth of a second
    for (;;) {
        const qsizetype n = reader.read(block.data(), qsizetype(block.size()));
        if (n < 0)
            return CliFail(QStringLiteral("%1: %2").arg(inputPath, reader.errorString()));
        if (n == 0)
            break;
        listener.push(block.data(), n);
        if (holdText)
            held += listener.takeText();
        else
            CliWrite(listener.takeText());
        const ListenStatus status = listener.status();
        if (verbose && status.seconds >= nextReport) {
            printStatus(status);
            nextReport = std::floor(status.seconds) + 1;
        }
        if (progress && (!sinceProgress.isValid() || sinceProgress.elapsed() >= 250)) {
            sinceProgress.restart();
            printProgress(status.seconds, total);
        }
    }
    listener.finish();
    if (progress)
        std::fputs("\r\033[K", stderr);
    CliWrite(held + listener.takeText());

    const ListenStatus status = listener.status();
    if (status.pitch > 0)
        std::fprintf(stderr, "pitch %.0f Hz, speed %.1f WPM, %lld characters\n", status.pitch,
                     listener.averageWpm(), static_cast<long long>(status.characters));
    else
        std::fprintf(stderr, "no tone found, 0 characters\n");
    return 0;
}

} // namespace

static CliCommand cmd("decode",
                      "decode --dictionary FILE [--verbose] [--elements] INPUT.wav   decode the "
                      "Morse heard in a WAV file",
                      runDecode);
