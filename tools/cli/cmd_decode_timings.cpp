// keywren-cli decode-timings: key-down and key-up lengths through the window's own keying
// protocol and decoder on a simulated clock, the decoded text on standard output.
#include "CliCommand.h"

#include "morse/KeyingReplay.h"
#include "morse/MorseDictionary.h"
#include "morse/TimingModel.h"
#include "settings/ParamTable.h"

#include <QFile>
#include <cmath>
#include <cstdio>

namespace {

constexpr qint64 MaxLengthMs = 24LL * 3600 * 1000;
// Lengths are keyed in batches of this many, and the text decoded so far written after each.
constexpr qsizetype Batch = 4096;

// Reads whitespace-separated lengths a block at a time, so an input of any length takes the
// same memory.
class LengthReader
{
public:
    explicit LengthReader(QFile &file) : m_file(file) {}

    // Up to Batch more lengths into `out` (emptied first); false when an item is not a
    // length (error()) or the input cannot be read.
    bool next(QList<qint64> &out)
    {
        out.clear();
        while (out.size() < Batch && !(m_end && m_at >= m_block.size())) {
            if (m_at >= m_block.size() && !fill())
                return false;
            while (out.size() < Batch && m_at < m_block.size()) {
                const char c = m_block[m_at++];
                if (!isSpace(c)) {
                    m_word += c;
                    continue;
                }
                if (!m_word.isEmpty() && !take(out))
                    return false;
            }
            if (m_end && m_at >= m_block.size() && !m_word.isEmpty() && !take(out))
                return false;
        }
        return true;
    }
    bool atEnd() const { return m_end && m_at >= m_block.size() && m_word.isEmpty(); }
    QString error() const { return m_error; }

private:
    static bool isSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    bool fill()
    {
        m_block = m_file.read(1 << 16);
        m_at = 0;
        if (m_block.isEmpty()) {
            if (m_file.error() != QFileDevice::NoError) {
                m_error = QStringLiteral("cannot read the input: %1").arg(m_file.errorString());
                return false;
            }
            m_end = true;
        }
        return true;
    }

    // The word just read: a non-zero whole number of at most a day each way.
    bool take(QList<qint64> &out)
    {
        ++m_item;
        bool ok = false;
        const qint64 ms = m_word.toLongLong(&ok);
        if (!ok || ms == 0 || ms > MaxLengthMs || ms < -MaxLengthMs) {
            m_error = QStringLiteral("item %1 (\"%2\") is not a key-down (positive) or key-up "
                                     "(negative) length in milliseconds of at most a day")
                          .arg(m_item)
                          .arg(QString::fromUtf8(m_word.left(40)));
            return false;
        }
        out << ms;
        m_word.clear();
        return true;
    }

    QFile &m_file;
    QByteArray m_block;
    qsizetype m_at = 0;
    QByteArray m_word;
    qint64 m_item = 0;
    bool m_end = false;
    QString m_error;
};

int decodeTimings(const QStringList &args)
{
    CliDictionaryInput in;
    if (const int status = CliReadDictionary(args, {QStringLiteral("--stats")},
                                             {QStringLiteral("--parameters")}, in))
        return status;
    QStringList values;
    if (const int status =
            CliParameterValues(in.options.value(QStringLiteral("--parameters")), values))
        return status;
    QFile file;
    if (!CliOpenInput(in.inputPath, file))
        return CliFail(in.inputPath.isEmpty() || in.inputPath == QLatin1String("-")
                           ? QStringLiteral("cannot read standard input")
                           : QStringLiteral("cannot read \"%1\"").arg(in.inputPath));

    ParamTable table;
    table.Refill(values);
    KeyingReplay replay(ReadDecoderSettings(table), in.dictionary);
    replay.start();
    // The text grows as the lengths are keyed: what is decided is written at once. A bad
    // item ends the input there; what came before it is still decoded and written.
    LengthReader reader(file);
    QList<qint64> lengths;
    qsizetype written = 0;
    bool good = true;
    while (good && !reader.atEnd()) {
        good = reader.next(lengths);
        replay.key(lengths);
        if (!good || reader.atEnd())
            replay.finish();
        CliWrite(replay.text().mid(written).toUtf8());
        written = replay.text().size();
    }
    CliWrite("\n");
    if (!good)
        return CliFail(reader.error());

    if (in.options.contains(QStringLiteral("--stats"))) {
        const FistStatistics::Figures f = replay.protocol().fistFigures();
        const SpeedTracker *tracker = replay.protocol().tracker();
        // Without tracking, lengths are in ms and the mean dot sets the speed.
        const int wpm = tracker         ? tracker->wpm()
                        : f.meanDot > 0 ? static_cast<int>(std::lround(WpmOfUnit(f.meanDot)))
                                        : 0;
        std::fputs(FistStatistics::describe(f, wpm).toUtf8().constData(), stderr);
    }
    return 0;
}

} // namespace

static CliCommand cmd(
    "decode-timings",
    {"--dictionary FILE [--parameters ITEMS] [--stats] [INPUT]",
     "decode key-down and key-up lengths as the telegraph would",
     "Decodes a list of key-down (positive) and key-up (negative) lengths in milliseconds, "
     "separated by spaces or line breaks, from the file INPUT or standard input (without INPUT "
     "or with -), exactly as the telegraph decodes a key held for those lengths, and writes the "
     "text, ended by a line break, as it is decided. The input is read as it comes, so a list "
     "of any length takes the same memory. An item that is not a length ends the input: the "
     "text before it is written, then the error.",
     {{"--dictionary FILE", "the Morse dictionary: a symbol and its code on each line"},
      {"--parameters ITEMS", "settings as ROW=VALUE items joined by &, as the window's "
                             "-parameters= option takes them, but an item the window would "
                             "ignore is refused: 18=1 turns speed tracking on, 19=20 starts it "
                             "at 20 words per minute, 11=60 sets the dot time to 60 ms"},
      {"--stats", "the figures of the sender's fist (speed, dash/dot ratio, spreads) on "
                  "standard error"}},
     "keywren-cli decode-timings --dictionary Keywren.dat --parameters 18=1 keyed.txt"},
    decodeTimings);
