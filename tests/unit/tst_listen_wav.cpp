// Reading WAV files for decoding: every encoding the writer makes comes back as the same mono
// samples, odd chunks are stepped over, a file cut short gives what it holds, a size left open
// reads to the end, and what cannot be decoded is refused with a message that says what was
// found.
#include "listen/WavReader.h"
#include "listen/WavWriter.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

Q_DECLARE_METATYPE(WavEncoding)

namespace {

// A little-endian field, as WAV headers hold them.
QByteArray le(quint32 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray chunk(const char *id, const QByteArray &body)
{
    // Chunks are padded to an even length.
    return QByteArray(id) + le(quint32(body.size()), 4) + body + QByteArray(body.size() % 2, '\0');
}

// A device that can only be read front to back, as a pipe.
class Pipe : public QIODevice
{
public:
    explicit Pipe(const QByteArray &data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_data.size()) - m_at);
        std::memcpy(to, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_at = 0;
};

QByteArray formatChunk(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 align = quint16(channels * bits / 8);
    return chunk("fmt ", le(tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) +
                             le(align, 2) + le(bits, 2));
}

QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le(quint32(4 + chunks.size()), 4) + "WAVE" + chunks;
}

struct Read
{
    std::vector<float> samples; // all that came before an error
    QString error;
    QString warning;
};

// All the samples a reader gives, read a few frames at a time, from a buffer or (sequential) a
// device that can only be read front to back.
Read readAll(const QByteArray &file, bool sequential = false)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Pipe pipe(file);
    WavReader reader(sequential ? static_cast<QIODevice *>(&pipe) : &buffer);
    Read out;
    if (!reader.open()) {
        out.error = reader.errorString();
        return out;
    }
    out.warning = reader.warning();
    float block[7];
    for (qsizetype n; (n = reader.read(block, 7)) != 0;) {
        if (n < 0) {
            out.error = reader.errorString();
            break;
        }
        out.samples.insert(out.samples.end(), block, block + n);
    }
    return out;
}

// A 16-bit mono file of `count` samples whose data chunk gives `dataSize` as its size.
QByteArray withDataSize(int count, quint32 dataSize)
{
    QByteArray file =
        EncodeWav(WavFormat{8000, 1, WavEncoding::Int16}, std::vector<float>(count, 0.25f));
    const qsizetype data = file.indexOf("data");
    file.replace(data + 4, 4, le(dataSize, 4));
    return file;
}

} // namespace

class TestListenWav : public QObject
{
    Q_OBJECT
private slots:
    void encodingsRoundTrip_data();
    void encodingsRoundTrip();
    void stereoIsMixedDown();
    void otherChunksAreSkipped();
    void extensibleFormatIsRead();
    void refused_data();
    void refused();
    void cutShortGivesItsSamplesThenTheError_data();
    void cutShortGivesItsSamplesThenTheError();
    void sizeLeftOpenMeansToTheEnd_data();
    void sizeLeftOpenMeansToTheEnd();
};

void TestListenWav::encodingsRoundTrip_data()
{
    QTest::addColumn<WavEncoding>("encoding");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("tolerance"); // one step of the encoding

    QTest::newRow("8-bit unsigned, 4 kHz") << WavEncoding::UInt8 << 4000 << 1.0 / 128;
    QTest::newRow("16-bit, 11025 Hz") << WavEncoding::Int16 << 11025 << 1.0 / 32768;
    QTest::newRow("24-bit, 48 kHz") << WavEncoding::Int24 << 48000 << 1.0 / 8388608;
    QTest::newRow("32-bit, 96 kHz") << WavEncoding::Int32 << 96000 << 1e-7;
    QTest::newRow("32-bit float, 192 kHz") << WavEncoding::Float32 << 192000 << 0.0;
}

void TestListenWav::encodingsRoundTrip()
{
    QFETCH(WavEncoding, encoding);
    QFETCH(int, rate);
    QFETCH(double, tolerance);

    // Full scale both ways, zero, and values between the steps of every encoding.
    std::vector<float> samples{0.0f, 0.5f, -0.5f, 0.999f, -1.0f, 0.123456f, -0.0004f};
    for (int i = 0; i < 20; ++i)
        samples.push_back(float(0.9 * std::sin(i * 0.7)));
    WavFormat format;
    format.sampleRate = rate;
    format.channels = 1;
    format.encoding = encoding;

    QBuffer device;
    device.setData(EncodeWav(format, samples));
    device.open(QIODevice::ReadOnly);
    WavReader reader(&device);
    QVERIFY2(reader.open(), qPrintable(reader.errorString()));
    QCOMPARE(reader.format().sampleRate, rate);
    QCOMPARE(reader.format().encoding, encoding);
    QCOMPARE(reader.frameCount(), qint64(samples.size()));
    device.close();

    const std::vector<float> back = readAll(EncodeWav(format, samples)).samples;
    QCOMPARE(back.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        QVERIFY2(std::abs(back[i] - samples[i]) <= tolerance,
                 qPrintable(QStringLiteral("sample %1: %2 read back as %3")
                                .arg(i)
                                .arg(samples[i])
                                .arg(back[i])));
}

void TestListenWav::stereoIsMixedDown()
{
    WavFormat format{8000, 2, WavEncoding::Int16};
    const std::vector<float> left_right{0.5f, 0.25f, -0.5f, 0.5f, 0.0f, -1.0f};
    const std::vector<float> mono = readAll(EncodeWav(format, left_right)).samples;
    QCOMPARE(mono.size(), size_t(3));
    QCOMPARE(mono[0], 0.375f);
    QCOMPARE(mono[1], 0.0f);
    QCOMPARE(mono[2], -0.5f);
}

void TestListenWav::otherChunksAreSkipped()
{
    // A LIST chunk of odd length (with its pad byte) before the format, a fact chunk between
    // format and data: the samples are still the ones in the data chunk.
    const QByteArray file =
        riff(chunk("LIST", QByteArray("INFOISFT\x05\0\0\0abcd", 17)) + formatChunk(1, 1, 8000, 16) +
             chunk("fact", le(2, 4)) + chunk("data", le(16384, 2) + le(quint16(-16384), 2)));
    const std::vector<float> samples = readAll(file).samples;
    QCOMPARE(samples.size(), size_t(2));
    QCOMPARE(samples[0], 0.5f);
    QCOMPARE(samples[1], -0.5f);
}

void TestListenWav::extensibleFormatIsRead()
{
    // WAVE_FORMAT_EXTENSIBLE with the float sub-format: the tag is in the GUID's first bytes.
    const QByteArray body = le(0xFFFE, 2) + le(1, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) +
                            le(32, 2) + le(22, 2) + le(32, 2) + le(4, 4) + le(3, 2) +
                            QByteArray::fromHex("000000001000800000aa00389b71");
    float value = -0.25f;
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    const std::vector<float> samples =
        readAll(riff(chunk("fmt ", body) + chunk("data", le(bits, 4)))).samples;
    QCOMPARE(samples.size(), size_t(1));
    QCOMPARE(samples[0], -0.25f);
}

void TestListenWav::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray fmt16 = formatChunk(1, 1, 8000, 16);
    QTest::newRow("empty file") << QByteArray() << "the file is empty";
    QTest::newRow("text, not a WAV file") << QByteArray("CQ CQ DE KEYWREN\n") << "not a WAV file";
    QTest::newRow("RIFF of another kind") << QByteArray("RIFF\4\0\0\0AVI ") << "not a WAV file";
    QTest::newRow("cut inside the header") << riff(fmt16).left(30) << "truncated WAV file";
    QTest::newRow("no data chunk") << riff(fmt16) << "truncated WAV file: no data chunk";
    QTest::newRow("data before the format")
        << riff(chunk("data", QByteArray(4, '\0'))) << "damaged WAV file";
    QTest::newRow("ADPCM") << riff(formatChunk(2, 1, 8000, 4) + chunk("data", ""))
                           << "Microsoft ADPCM";
    QTest::newRow("A-law") << riff(formatChunk(6, 1, 8000, 8) + chunk("data", "")) << "A-law";
    QTest::newRow("mu-law") << riff(formatChunk(7, 1, 8000, 8) + chunk("data", ""))
                            << QString::fromUtf8("\u00b5-law");
    QTest::newRow("an encoding without a name")
        << riff(formatChunk(0x1234, 1, 8000, 8) + chunk("data", "")) << "encoding 4660";
    QTest::newRow("RF64, the variant for files over 4 GB")
        << QByteArray("RF64\xff\xff\xff\xffWAVEds64")
        << "RF64, the WAV variant for files over 4 GB";
    QTest::newRow("big-endian WAV") << QByteArray("RIFX\0\0\0\x24WAVEfmt ", 16) << "RIFX";
    QTest::newRow("a chunk with control characters in its id, cut off")
        << riff(fmt16 + "mt \x10" + le(100, 4) + QByteArray(10, '\0'))
        << "a \"mt \\x10\" chunk is cut off";
    QTest::newRow("12-bit integers")
        << riff(formatChunk(1, 1, 8000, 12) + chunk("data", "")) << "12-bit integer";
    QTest::newRow("64-bit float") << riff(formatChunk(3, 1, 8000, 64) + chunk("data", ""))
                                  << "64-bit float";
    QTest::newRow("three channels")
        << riff(formatChunk(1, 3, 8000, 16) + chunk("data", "")) << "3 channels";
    QTest::newRow("rate below 4 kHz")
        << riff(formatChunk(1, 1, 3999, 16) + chunk("data", "")) << "3999 Hz";
    QTest::newRow("rate above 192 kHz")
        << riff(formatChunk(1, 1, 192001, 16) + chunk("data", "")) << "192001 Hz";
}

void TestListenWav::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const Read read = readAll(file);
    QVERIFY(read.samples.empty());
    QVERIFY2(read.error.contains(message), qPrintable(read.error));
    // Every byte of the message can be printed.
    for (const QChar c : read.error)
        QVERIFY2(c.isPrint(), qPrintable(read.error));
}

void TestListenWav::cutShortGivesItsSamplesThenTheError_data()
{
    QTest::addColumn<bool>("sequential");
    QTest::newRow("from a file") << false;
    QTest::newRow("from a pipe") << true;
}

void TestListenWav::cutShortGivesItsSamplesThenTheError()
{
    // The header says 100 samples; 75 follow. They come out, then the shortfall is an error
    // rather than a quiet end.
    QFETCH(bool, sequential);
    QByteArray file = withDataSize(100, 200);
    file.chop(50);
    const Read read = readAll(file, sequential);
    QCOMPARE(read.samples.size(), size_t(75));
    QVERIFY2(read.error.contains(QStringLiteral("truncated WAV file")), qPrintable(read.error));
    // Whole, the same device reads to the end without complaint.
    const Read whole = readAll(withDataSize(100, 200), sequential);
    QCOMPARE(whole.samples.size(), size_t(100));
    QCOMPARE(whole.error, QString());
}

void TestListenWav::sizeLeftOpenMeansToTheEnd_data()
{
    // Writers that cannot know the length leave 0, 0xFFFFFFFF or (sox) just under 2 GiB. On a
    // pipe that is how streams are written; in a file it means a recording that was never
    // closed, which is read all the same, with a warning.
    QTest::addColumn<quint32>("size");
    QTest::addColumn<bool>("sequential");
    QTest::addColumn<int>("follows");
    QTest::addColumn<bool>("warned");
    QTest::newRow("pipe, 0x7FFFF000 as sox writes it") << 0x7FFFF000u << true << 300 << false;
    QTest::newRow("pipe, 0x7FFFEFFF (sox, 24-bit mono)") << 0x7FFFEFFFu << true << 300 << false;
    QTest::newRow("pipe, 0") << 0u << true << 300 << false;
    QTest::newRow("pipe, 0xFFFFFFFF") << 0xFFFFFFFFu << true << 300 << false;
    QTest::newRow("file, 0 with samples after it") << 0u << false << 300 << true;
    QTest::newRow("file, 0xFFFFFFFF") << 0xFFFFFFFFu << false << 300 << true;
    QTest::newRow("file, 0x7FFFF000") << 0x7FFFF000u << false << 300 << true;
    QTest::newRow("file, 0 and nothing after it") << 0u << false << 0 << false;
}

void TestListenWav::sizeLeftOpenMeansToTheEnd()
{
    QFETCH(quint32, size);
    QFETCH(bool, sequential);
    QFETCH(int, follows);
    QFETCH(bool, warned);
    const Read read = readAll(withDataSize(follows, size), sequential);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.samples.size(), size_t(follows));
    QCOMPARE(!read.warning.isEmpty(), warned);
    if (warned)
        QVERIFY2(read.warning.contains(QString::number(follows * 2)), qPrintable(read.warning));
}

QTEST_GUILESS_MAIN(TestListenWav)
#include "tst_listen_wav.moc"
