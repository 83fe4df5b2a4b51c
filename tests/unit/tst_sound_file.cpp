// Reading sound files for decoding: every container and encoding the writer makes comes back as
// the same mono samples, odd chunks are stepped over, a WAV file cut short gives what it holds,
// a size left open reads to the end (from a file and from a pipe), and what cannot be decoded
// is refused with a message that says what was found.
#include "sound/SoundFileReader.h"
#include "sound/SoundFileWriter.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

Q_DECLARE_METATYPE(SoundContainer)
Q_DECLARE_METATYPE(SampleEncoding)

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
    SoundFileReader reader(sequential ? static_cast<QIODevice *>(&pipe) : &buffer);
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

// A 16-bit mono WAV file of `count` samples whose data chunk gives `dataSize` as its size.
QByteArray withDataSize(int count, quint32 dataSize)
{
    QByteArray file =
        riff(formatChunk(1, 1, 8000, 16) + chunk("data", QByteArray(2 * count, '\0')));
    const qsizetype data = file.indexOf("data");
    file.replace(data + 4, 4, le(dataSize, 4));
    return file;
}

} // namespace

class TestSoundFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void channelsAreMixedDown();
    void otherChunksAreSkipped();
    void extensibleFormatIsRead();
    void refused_data();
    void refused();
    void cutShortGivesItsSamplesThenTheError_data();
    void cutShortGivesItsSamplesThenTheError();
    void sizeLeftOpenMeansToTheEnd_data();
    void sizeLeftOpenMeansToTheEnd();
    void everyFormatFromAPipe_data();
    void everyFormatFromAPipe();
};

void TestSoundFile::roundTrip_data()
{
    QTest::addColumn<SoundContainer>("container");
    QTest::addColumn<SampleEncoding>("encoding");
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("tolerance"); // a step of the encoding or two

    using C = SoundContainer;
    using E = SampleEncoding;
    QTest::newRow("WAV, 8-bit unsigned, 4 kHz") << C::Wav << E::UInt8 << 4000 << 2.0 / 128;
    QTest::newRow("WAV, 16-bit, 11025 Hz") << C::Wav << E::Int16 << 11025 << 2.0 / 32768;
    QTest::newRow("WAV, 24-bit, 48 kHz") << C::Wav << E::Int24 << 48000 << 2.0 / 8388608;
    QTest::newRow("WAV, 32-bit, 96 kHz") << C::Wav << E::Int32 << 96000 << 1e-7;
    QTest::newRow("WAV, 32-bit float, 192 kHz") << C::Wav << E::Float32 << 192000 << 0.0;
    QTest::newRow("WAVE_FORMAT_EXTENSIBLE, 24-bit, 44.1 kHz")
        << C::WavExtensible << E::Int24 << 44100 << 2.0 / 8388608;
    QTest::newRow("RF64, 16-bit, 8 kHz") << C::Rf64 << E::Int16 << 8000 << 2.0 / 32768;
    QTest::newRow("FLAC, 16-bit, 22050 Hz") << C::Flac << E::Int16 << 22050 << 2.0 / 32768;
    QTest::newRow("FLAC, 24-bit, 48 kHz") << C::Flac << E::Int24 << 48000 << 2.0 / 8388608;
}

void TestSoundFile::roundTrip()
{
    QFETCH(SoundContainer, container);
    QFETCH(SampleEncoding, encoding);
    QFETCH(int, rate);
    QFETCH(double, tolerance);

    // Full scale both ways, zero, and values between the steps of every encoding.
    std::vector<float> samples{0.0f, 0.5f, -0.5f, 0.999f, -1.0f, 0.123456f, -0.0004f};
    for (int i = 0; i < 20; ++i)
        samples.push_back(float(0.9 * std::sin(i * 0.7)));
    QString error;
    const QByteArray file = EncodeSoundFile({rate, 1, container, encoding}, samples, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));

    QBuffer device;
    device.setData(file);
    device.open(QIODevice::ReadOnly);
    SoundFileReader reader(&device);
    QVERIFY2(reader.open(), qPrintable(reader.errorString()));
    QCOMPARE(reader.sampleRate(), rate);
    QCOMPARE(reader.frameCount(), qint64(samples.size()));
    device.close();

    const std::vector<float> back = readAll(file).samples;
    QCOMPARE(back.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        QVERIFY2(std::abs(back[i] - samples[i]) <= tolerance,
                 qPrintable(QStringLiteral("sample %1: %2 read back as %3")
                                .arg(i)
                                .arg(samples[i])
                                .arg(back[i])));
}

void TestSoundFile::channelsAreMixedDown()
{
    const std::vector<float> stereo{0.5f, 0.25f, -0.5f, 0.5f, 0.0f, -1.0f};
    const std::vector<float> mono =
        readAll(EncodeSoundFile({8000, 2, SoundContainer::Wav, SampleEncoding::Float32}, stereo))
            .samples;
    QCOMPARE(mono, (std::vector<float>{0.375f, 0.0f, -0.5f}));
    const std::vector<float> three{0.75f, 0.0f, -0.75f, 0.5f, 0.5f, 0.5f};
    QCOMPARE(
        readAll(EncodeSoundFile({8000, 3, SoundContainer::Wav, SampleEncoding::Float32}, three))
            .samples,
        (std::vector<float>{0.0f, 0.5f}));
}

void TestSoundFile::otherChunksAreSkipped()
{
    // A LIST chunk of odd length (with its pad byte) before the format, a fact chunk between
    // format and data: the samples are still the ones in the data chunk.
    const QByteArray file =
        riff(chunk("LIST", QByteArray("INFOISFT\x05\0\0\0abcd", 17)) + formatChunk(1, 1, 8000, 16) +
             chunk("fact", le(2, 4)) + chunk("data", le(16384, 2) + le(quint16(-16384), 2)));
    for (const bool sequential : {false, true}) {
        const std::vector<float> samples = readAll(file, sequential).samples;
        QCOMPARE(samples, (std::vector<float>{0.5f, -0.5f}));
    }
}

void TestSoundFile::extensibleFormatIsRead()
{
    // WAVE_FORMAT_EXTENSIBLE with the float sub-format, as a recorder writes it.
    const QByteArray body = le(0xFFFE, 2) + le(1, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) +
                            le(32, 2) + le(22, 2) + le(32, 2) + le(4, 4) + le(3, 2) +
                            QByteArray::fromHex("000000001000800000aa00389b71");
    float value = -0.25f;
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    const std::vector<float> samples =
        readAll(riff(chunk("fmt ", body) + chunk("data", le(bits, 4)))).samples;
    QCOMPARE(samples, std::vector<float>{-0.25f});
}

void TestSoundFile::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray fmt16 = formatChunk(1, 1, 8000, 16);
    QTest::newRow("empty file") << QByteArray() << "the file is empty";
    QTest::newRow("text, not a sound file")
        << QByteArray("CQ CQ DE KEYWREN\n") << "not a sound file of a format that can be read";
    QTest::newRow("RIFF of another kind")
        << QByteArray("RIFF\4\0\0\0AVI ") << "not a sound file of a format that can be read";
    QTest::newRow("cut inside the header") << riff(fmt16).left(30) << "cannot read the file";
    QTest::newRow("no data chunk") << riff(fmt16) << "cannot read the file";
    QTest::newRow("an encoding nobody reads")
        << riff(formatChunk(0x1234, 1, 8000, 8) + chunk("data", "")) << "cannot read the file";
    QTest::newRow("rate below 4 kHz")
        << riff(formatChunk(1, 1, 3999, 16) + chunk("data", QByteArray(2, '\0'))) << "3999 Hz";
    QTest::newRow("rate above 192 kHz")
        << riff(formatChunk(1, 1, 192001, 16) + chunk("data", QByteArray(2, '\0'))) << "192001 Hz";
}

void TestSoundFile::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    for (const bool sequential : {false, true}) {
        const Read read = readAll(file, sequential);
        QVERIFY(read.samples.empty());
        QVERIFY2(read.error.contains(message), qPrintable(read.error));
        // Every byte of the message can be printed.
        for (const QChar c : read.error)
            QVERIFY2(c.isPrint(), qPrintable(read.error));
    }
}

void TestSoundFile::cutShortGivesItsSamplesThenTheError_data()
{
    QTest::addColumn<bool>("sequential");
    QTest::newRow("from a file") << false;
    QTest::newRow("from a pipe") << true;
}

void TestSoundFile::cutShortGivesItsSamplesThenTheError()
{
    // The header says 100 samples; 75 follow. They come out, then the shortfall is an error
    // rather than a quiet end.
    QFETCH(bool, sequential);
    QByteArray file = withDataSize(100, 200);
    file.chop(50);
    const Read read = readAll(file, sequential);
    QCOMPARE(read.samples.size(), size_t(75));
    QVERIFY2(
        read.error.contains(QStringLiteral("truncated WAV file: the data ends 25 frames early")),
        qPrintable(read.error));
    // Whole, the same device reads to the end without complaint.
    const Read whole = readAll(withDataSize(100, 200), sequential);
    QCOMPARE(whole.samples.size(), size_t(100));
    QCOMPARE(whole.error, QString());
}

void TestSoundFile::sizeLeftOpenMeansToTheEnd_data()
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

void TestSoundFile::sizeLeftOpenMeansToTheEnd()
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

void TestSoundFile::everyFormatFromAPipe_data()
{
    // A pipe cannot seek, which libsndfile's parsers do: the reader keeps what they read while
    // opening. A long WAV file (parsers seek past its data), a FLAC file and an MP3 file.
    QTest::addColumn<SoundContainer>("container");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("WAV") << SoundContainer::Wav << 2.0 / 32768;
    QTest::newRow("RF64") << SoundContainer::Rf64 << 2.0 / 32768;
    QTest::newRow("FLAC") << SoundContainer::Flac << 2.0 / 32768;
    QTest::newRow("Ogg Vorbis") << SoundContainer::OggVorbis << -1.0;
    QTest::newRow("MP3") << SoundContainer::Mp3 << -1.0;
}

void TestSoundFile::everyFormatFromAPipe()
{
    QFETCH(SoundContainer, container);
    QFETCH(double, tolerance); // -1: a lossy encoding, compared by length alone
    // Ten seconds of a 600 Hz tone at 8 kHz: over a megabyte as WAV.
    std::vector<float> samples(80000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.5 * std::sin(2 * 3.141592653589793 * 600 * double(i) / 8000));
    QString error;
    const QByteArray file =
        EncodeSoundFile({8000, 1, container, SampleEncoding::Int16}, samples, &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const Read fromFile = readAll(file);
    const Read fromPipe = readAll(file, true);
    QCOMPARE(fromPipe.error, QString());
    QCOMPARE(fromPipe.samples, fromFile.samples);
    if (tolerance < 0) {
        // Encoders add a little silence at the start and the end.
        QVERIFY2(fromPipe.samples.size() >= samples.size() &&
                     fromPipe.samples.size() < samples.size() + 8000 / 4,
                 qPrintable(QString::number(fromPipe.samples.size())));
        return;
    }
    QCOMPARE(fromPipe.samples.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        QVERIFY(std::abs(fromPipe.samples[i] - samples[i]) <= tolerance);
}

QTEST_GUILESS_MAIN(TestSoundFile)
#include "tst_sound_file.moc"
