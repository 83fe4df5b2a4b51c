// keywren-cli decode-timings: key-down and key-up lengths through the window's own keying
// protocol and decoder on a simulated clock, the decoded text on standard output.
#include "CliCommand.h"

#include "morse/KeyingReplay.h"
#include "morse/MorseDictionary.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr qint64 MaxLengthMs = 24LL * 3600 * 1000;

// Whitespace-separated non-zero whole numbers of at most a day each.
bool parseLengths(const QByteArray &input, QList<qint64> &lengths, QString &error)
{
    const QList<QByteArray> words = input.simplified().split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].isEmpty())
            continue;
        bool ok = false;
        const qint64 ms = words[i].toLongLong(&ok);
        if (!ok || ms == 0 || ms > MaxLengthMs || ms < -MaxLengthMs) {
            error = QStringLiteral("item %1 (\"%2\") is not a key-down (positive) or key-up "
                                   "(negative) length in milliseconds of at most a day")
                        .arg(i + 1)
                        .arg(QString::fromUtf8(words[i].left(40)));
            return false;
        }
        lengths << ms;
    }
    return true;
}

int decodeTimings(const QStringList &args)
{
    CliDictionaryInput in;
    if (const int status = CliReadDictionaryInput(args, {QStringLiteral("--stats")},
                                                  {QStringLiteral("--parameters")}, in))
        return status;
    QList<qint64> lengths;
    QString error;
    if (!parseLengths(in.input, lengths, error))
        return CliFail(error);

    // The built-in defaults patched by the items, as "-parameters=" does it.
    QStringList values = ParamTable::DefaultValues();
    ProfileFormat::ApplyParameterOverrides(values, in.options.value(QStringLiteral("--parameters")),
                                           u'&', u'=');
    ParamTable table;
    table.Refill(values);
    const DecoderSettings settings = ReadDecoderSettings(table);

    KeyingReplay replay(settings, in.dictionary);
    replay.start();
    replay.key(lengths);
    replay.finish();
    CliWrite(replay.text().toUtf8() + '\n');

    if (in.options.contains(QStringLiteral("--stats"))) {
        const FistStatistics::Figures f = replay.protocol().fistFigures();
        const SpeedTracker *tracker = replay.protocol().tracker();
        // Without tracking, lengths are in ms and the mean dot sets the speed.
        const int wpm = tracker         ? tracker->wpm()
                        : f.meanDot > 0 ? static_cast<int>(std::lround(1200 / f.meanDot))
                                        : 0;
        std::fputs(FistStatistics::describe(f, wpm).toUtf8().constData(), stderr);
    }
    return 0;
}

} // namespace

static CliCommand cmd("decode-timings",
                      "decode-timings --dictionary FILE [--parameters ITEMS] [--stats] [INPUT]   "
                      "decode key-down (positive) and key-up (negative) lengths in ms (INPUT or "
                      "stdin) as the telegraph would; --stats adds the fist figures on stderr",
                      decodeTimings);
