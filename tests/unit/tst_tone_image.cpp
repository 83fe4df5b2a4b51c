// The tone image layout byte for byte, its fall-backs and its limits.
#include "sound/ToneBuilder.h"

#include <QtEndian>
#include <QtTest>

namespace {
// Reads four bytes at any offset, aligned or not, and does not check the length. Callers compare
// the image size first, or know it, because a failed QCOMPARE leaves the test function before a
// read could run past the end.
quint32 u32At(const QByteArray &b, int offset)
{
    return qFromLittleEndian<quint32>(b.constData() + offset);
}

// Cuts off the header and keeps everything up to the end. A header-only image gives an empty
// array.
QByteArray samplesOf(const QByteArray &image)
{
    return image.mid(ToneHeaderSize);
}
} // namespace

// Qt Test runs a function named x_data() first and then x() once per row it added. All the images
// are built in memory, so no sound device takes part.
class TestToneImage : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void headerBytes();
    void knownSamples_data();
    void knownSamples();
    void frequencyFallback_data();
    void frequencyFallback();
    void volumeFallback_data();
    void volumeFallback();
    void volumeRange();
    void slotReplacesImageAndKeepsOldAlive();
};

// The sample count is lengthMs * 11025 / 1000 rounded down: 50 ms gives 551.25, so 551 samples.
// The file adds the 46 header bytes (597), and the RIFF size leaves out its own first 8 bytes
// (589).
void TestToneImage::layout_data()
{
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<quint32>("riffSize");
    QTest::addColumn<quint32>("dataSize");

    // An odd data size gets no padding byte, so the image ends right after the last sample.
    QTest::newRow("side tone 50 ms, odd count without pad") << qint64(50) << 597 << 589u << 551u;
    QTest::newRow("1 ms gives 11 samples") << qint64(1) << 57 << 49u << 11u;
    QTest::newRow("0 ms is a header-only image") << qint64(0) << 46 << 38u << 0u;
    QTest::newRow("default dot 500 ms") << qint64(500) << 46 + 5512 << 38u + 5512 << 5512u;
    QTest::newRow("default dash 1500 ms") << qint64(1500) << 46 + 16537 << 38u + 16537 << 16537u;
    QTest::newRow("negative length clamps to empty") << qint64(-5) << 46 << 38u << 0u;
    QTest::newRow("most negative length clamps to empty")
        << qint64(std::numeric_limits<qint32>::min()) << 46 << 38u << 0u;
    // The product with 11025 must stay within a signed 32-bit value. 194783 * 11025 is 2147482575
    // and still fits, which gives 2147482 samples; 194784 ms would exceed 2147483647 and gets the
    // same image as the limit.
    QTest::newRow("longest length without overflow")
        << qint64(MaxToneLengthMs) << 46 + 2147482 << 38u + 2147482 << 2147482u;
    QTest::newRow("length whose product overflows 32 bits clamps")
        << qint64(194784) << 46 + 2147482 << 38u + 2147482 << 2147482u;
    QTest::newRow("dot units product beyond 32 bits clamps")
        << qint64(3) * std::numeric_limits<qint32>::max() << 46 + 2147482 << 38u + 2147482
        << 2147482u;
}

void TestToneImage::layout()
{
    QFETCH(qint64, lengthMs);
    QFETCH(int, imageSize);
    QFETCH(quint32, riffSize);
    QFETCH(quint32, dataSize);

    const QByteArray image = MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), lengthMs);
    QCOMPARE(image.size(), imageSize);
    QCOMPARE(image.left(4), QByteArray("RIFF"));
    QCOMPARE(u32At(image, 4), riffSize);
    // The format chunk is 18 bytes long, not 16, because it ends with a two-byte count of extra
    // bytes. That puts the data size at offset 42 and the first sample at 46.
    QCOMPARE(u32At(image, 16), 18u);
    QCOMPARE(u32At(image, 42), dataSize);
    // The wave starts at sin(0), so the first sample is the midpoint 127 for any frequency. An
    // empty image has no byte 46 to read.
    if (dataSize > 0)
        QCOMPARE(quint8(image.at(46)), quint8(127));
}

void TestToneImage::headerBytes()
{
    const QByteArray image = MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), 50);
    // Numbers are stored low byte first, so 4d 02 00 00 is 0x24d, or 589. With one channel of one
    // byte per sample, the byte rate equals the sample rate.
    const QByteArray expected = QByteArray::fromHex("52494646"   // RIFF
                                                    "4d020000"   // 589
                                                    "57415645"   // WAVE
                                                    "666d7420"   // "fmt "
                                                    "12000000"   // 18
                                                    "0100"       // PCM
                                                    "0100"       // mono
                                                    "112b0000"   // 11025 Hz
                                                    "112b0000"   // 11025 bytes/s
                                                    "0100"       // block align
                                                    "0800"       // 8 bits
                                                    "0000"       // no extra bytes
                                                    "64617461"   // data
                                                    "27020000"); // 551
    QCOMPARE(image.left(ToneHeaderSize), expected);
}

// Truncation goes toward zero, also below the midpoint. For 900 Hz at 60, sample 9 is about -59.7,
// which becomes -59 and gives 68 (0x44); rounding down would give 67.
void TestToneImage::knownSamples_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QByteArray>("firstSamples");

    // Values of 127 + trunc(v·sin(i·2πf/11025)) worked out by hand.
    QTest::newRow("900 Hz at 60") << QStringLiteral("900") << QStringLiteral("60")
                                  << QByteArray::fromHex("7f9cb2bab49f82654e44495c");
    QTest::newRow("1200 Hz at 60") << QStringLiteral("1200") << QStringLiteral("60")
                                   << QByteArray::fromHex("7fa4b9b4966f4e44");
    // 6615 / 11025 is 0.6 of a cycle per sample, so the pattern repeats after five samples: 7f 5c
    // b8 46 a2.
    QTest::newRow("highest frequency 6615 Hz") << QStringLiteral("6615") << QStringLiteral("60")
                                               << QByteArray::fromHex("7f5cb846a27f5cb8");
    QTest::newRow("volume 0 is a flat line")
        << QStringLiteral("900") << QStringLiteral("0") << QByteArray(8, char(127));
}

void TestToneImage::knownSamples()
{
    QFETCH(QString, frequency);
    QFETCH(QString, volume);
    QFETCH(QByteArray, firstSamples);
    const QByteArray samples = samplesOf(MakeToneImage(frequency, volume, 50));
    QCOMPARE(samples.left(firstSamples.size()), firstSamples);
    // The row lists only eight samples, so silence is checked here over all 551 samples of the 50
    // ms tone.
    if (volume == QLatin1String("0"))
        QCOMPARE(samples, QByteArray(551, char(127)));
}

// Whole numbers from 1 to 6615 are accepted and anything else becomes 1200. A leading $ marks
// hexadecimal: $384 is 3*256 + 8*16 + 4 = 900.
void TestToneImage::frequencyFallback_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("frequency");

    QTest::newRow("not a number") << QStringLiteral("loud") << 1200;
    QTest::newRow("empty") << QString() << 1200;
    QTest::newRow("decimal fraction") << QStringLiteral("900.5") << 1200;
    QTest::newRow("highest accepted 6615") << QStringLiteral("6615") << 6615;
    QTest::newRow("6616 too high") << QStringLiteral("6616") << 1200;
    QTest::newRow("lowest accepted 1") << QStringLiteral("1") << 1;
    QTest::newRow("zero") << QStringLiteral("0") << 1200;
    QTest::newRow("negative") << QStringLiteral("-900") << 1200;
    QTest::newRow("hexadecimal 900") << QStringLiteral("$384") << 900;
}

void TestToneImage::frequencyFallback()
{
    QFETCH(QString, text);
    QFETCH(int, frequency);
    QCOMPARE(ToneFrequency(text), frequency);
    // Building from the raw text must give the same bytes as building from the resolved number, so
    // MakeToneImage has to apply the same fall-back as ToneFrequency.
    QCOMPARE(MakeToneImage(text, QStringLiteral("60"), 50),
             MakeToneImage(QString::number(frequency), QStringLiteral("60"), 50));
}

// The range is 0 to 100 with both ends included, and the fall-back is 60. Zero is a valid volume
// and must not be taken for a failed conversion.
void TestToneImage::volumeFallback_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("volume");

    QTest::newRow("not a number") << QStringLiteral("half") << 60;
    QTest::newRow("101 too high") << QStringLiteral("101") << 60;
    QTest::newRow("-1 too low") << QStringLiteral("-1") << 60;
    QTest::newRow("highest accepted 100") << QStringLiteral("100") << 100;
    QTest::newRow("lowest accepted 0") << QStringLiteral("0") << 0;
}

void TestToneImage::volumeFallback()
{
    QFETCH(QString, text);
    QFETCH(int, volume);
    QCOMPARE(ToneVolume(text), volume);
    QCOMPARE(MakeToneImage(QStringLiteral("900"), text, 50),
             MakeToneImage(QStringLiteral("900"), QString::number(volume), 50));
}

void TestToneImage::volumeRange()
{
    // Full volume swings up to 100 either side of 127 and never wraps the 8-bit sample; as
    // 11025 is odd no sample falls exactly on a peak, so truncation stops one short.
    const QByteArray samples =
        samplesOf(MakeToneImage(QStringLiteral("1000"), QStringLiteral("100"), 1000));
    // Samples are compared as unsigned bytes. Where char is signed, 226 would read as -30 and
    // count as smaller than the midpoint 127.
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(),
                                              [](char a, char b) { return quint8(a) < quint8(b); });
    // The largest swing that survives truncation is 99: 127 - 99 = 28 and 127 + 99 = 226.
    QCOMPARE(quint8(*lo), quint8(28));
    QCOMPARE(quint8(*hi), quint8(226));
}

void TestToneImage::slotReplacesImageAndKeepsOldAlive()
{
    ToneImage slot;
    BuildToneImage(slot, QStringLiteral("900"), QStringLiteral("60"), 50);
    // This second reference stands for a player still using the image. Rebuilding must point the
    // slot at a new image and leave the bytes of the old one alone.
    const ToneImage heldByPlayer = slot;
    BuildToneImage(slot, QStringLiteral("700"), QStringLiteral("60"), 1);
    QCOMPARE(slot->size(), 57);
    QVERIFY(slot != heldByPlayer);
    // A count of one shows that the slot has let go of the old image and that this holder alone
    // keeps it alive.
    QCOMPARE(heldByPlayer.use_count(), 1L);
    QCOMPARE(heldByPlayer->size(), 597);
}

// No window system is needed to run these tests. The moc include comes after the class because
// Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestToneImage)
#include "tst_tone_image.moc"
