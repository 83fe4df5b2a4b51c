// The blocks of the listening chain on their own: the transform against a plain DFT, the
// low-pass taps against the response they promise, the Bessel functions against the standard
// library, the slicer on a keyed baseband, and the sequence decoder on its steps.
#include "listen/BasebandHistory.h"
#include "listen/Bessel.h"
#include "listen/Decimator.h"
#include "listen/Fft.h"
#include "listen/MarkSlicer.h"
#include "listen/MorseCodeTree.h"
#include "listen/OtsuSplit.h"
#include "listen/SequenceDecoder.h"
#include "listen/Waterfall.h"
#include "morse/MorseDictionary.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

TMorseCodesArray dictionary()
{
    TMorseCodesArray codes;
    LoadDictionaryFile(codes, QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat"));
    return codes;
}

// The gain in dB of the taps at `hz`.
double gainDb(const std::vector<float> &taps, double rate, double hz)
{
    std::complex<double> sum;
    for (size_t n = 0; n < taps.size(); ++n)
        sum += double(taps[n]) * std::polar(1.0, -2 * std::numbers::pi * hz / rate * double(n));
    return 20 * std::log10(std::abs(sum));
}

// A baseband of Morse: tone (amplitude 1, a fixed phase) for marks, nothing for gaps, from
// a pattern of "." (one unit of tone), "-" (three), " " (a unit of silence), with `jitter`
// stretching each run by up to that share; a little noise from a fixed seed.
struct KeyedBaseband
{
    BasebandHistory history;
    std::vector<KeyingRun> runs; // as keyed, marks and spaces

    KeyedBaseband(const QByteArray &pattern, int unit, double jitter, double noise)
    {
        QRandomGenerator random(7);
        std::vector<std::complex<float>> samples(size_t(4 * unit)); // silence before
        auto add = [&](bool mark, double units) {
            const double stretch = 1 + jitter * (2 * random.generateDouble() - 1);
            const auto n = size_t(std::lround(units * unit * stretch));
            const double start = double(samples.size());
            samples.resize(samples.size() + n, mark ? std::polar(1.0f, 0.7f) : 0.0f);
            if (!runs.empty() && runs.back().mark == mark)
                runs.back().end = double(samples.size());
            else
                runs.push_back({mark, start, double(samples.size())});
        };
        for (const char c : pattern)
            add(c != ' ', c == '-' ? 3 : 1);
        samples.resize(samples.size() + size_t(40 * unit), 0.0f); // silence after
        for (auto &x : samples)
            x += std::complex<float>(float(noise * (random.generateDouble() - 0.5)),
                                     float(noise * (random.generateDouble() - 0.5)));
        history.append(samples.data(), qsizetype(samples.size()));
    }
};

// The Morse pattern of `text` in units: elements one unit apart, characters three, words seven.
QByteArray pattern(const QByteArray &text)
{
    const TMorseCodesArray codes = dictionary();
    QByteArray out;
    for (const char c : text) {
        if (c == ' ') {
            out += "    ";
            continue;
        }
        const QByteArray code = *codes.FindCodeBySymbol(QByteArray(1, c));
        for (const char e : code)
            out += QByteArray(1, e) + " ";
        out += "  ";
    }
    return out;
}

} // namespace

class TestListenBlocks : public QObject
{
    Q_OBJECT

private slots:
    void fftMatchesPlainDft_data();
    void fftMatchesPlainDft();
    void lowpassTapsKeepTheirPromise_data();
    void lowpassTapsKeepTheirPromise();
    void besselFunctionsMatchTheStandardLibrary();
    void slicerFindsTheKeyedRuns_data();
    void slicerFindsTheKeyedRuns();
    void sequenceDecoderReadsWholeCharacters_data();
    void sequenceDecoderReadsWholeCharacters();
    void otsuSplitCutsBetweenTheClasses_data();
    void otsuSplitCutsBetweenTheClasses();
    void waterfallShowsAToneInItsColumn_data();
    void waterfallShowsAToneInItsColumn();
};

void TestListenBlocks::fftMatchesPlainDft_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("256, the smallest frame") << 256;
    QTest::newRow("8192, a frame at 11025 Hz") << 8192;
    QTest::newRow("1000, not a power of two") << 1000;
}

void TestListenBlocks::fftMatchesPlainDft()
{
    QFETCH(int, size);
    QRandomGenerator random(3);
    RealFft fft(size);
    std::vector<double> x(static_cast<size_t>(size));
    for (int n = 0; n < size; ++n) {
        x[size_t(n)] = 2 * random.generateDouble() - 1 +
                       std::sin(2 * std::numbers::pi * 37.25 * n / size); // a line between bins
        fft.input()[n] = float(x[size_t(n)]);
    }
    const std::complex<float> *bins = fft.transform();
    double worst = 0;
    for (int k = 0; k <= size / 2; ++k) {
        std::complex<double> sum;
        for (int n = 0; n < size; ++n)
            sum += x[size_t(n)] * std::polar(1.0, -2 * std::numbers::pi * k * double(n) / size);
        worst = std::max(worst, std::abs(std::complex<double>(bins[k]) - sum));
    }
    // Single precision over sums of `size` terms of about 1.
    QVERIFY2(worst < 1e-5 * size, qPrintable(QString::number(worst)));
}

void TestListenBlocks::lowpassTapsKeepTheirPromise_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("passEdge");
    QTest::addColumn<double>("stopEdge");
    QTest::addColumn<double>("attenuationDb");
    QTest::newRow("48 kHz to the 3 kHz band, 60 dB") << 48000.0 << 1700.0 << 3000.0 << 60.0;
    QTest::newRow("8 kHz, steep, 80 dB") << 8000.0 << 1500.0 << 1800.0 << 80.0;
    QTest::newRow("11025 Hz, 40 dB (the middle formula for beta)")
        << 11025.0 << 1000.0 << 2000.0 << 40.0;
}

// Kaiser's design: within the pass band the gain stays within the ripple that the attenuation
// allows; from the stop edge on the gain is at most -attenuation (a dB's margin for the
// approximate filter length); the gain at 0 Hz is exactly 1.
void TestListenBlocks::lowpassTapsKeepTheirPromise()
{
    QFETCH(double, rate);
    QFETCH(double, passEdge);
    QFETCH(double, stopEdge);
    QFETCH(double, attenuationDb);
    const std::vector<float> taps = LowpassTaps(rate, passEdge, stopEdge, attenuationDb);
    QCOMPARE(taps.size() % 2, size_t(1));
    for (size_t n = 0; n < taps.size(); ++n)
        QCOMPARE(taps[n], taps[taps.size() - 1 - n]);
    QVERIFY(std::abs(gainDb(taps, rate, 0)) < 1e-4);
    const double rippleDb = 20 * std::log10(1 + std::pow(10, -attenuationDb / 20)) + 0.01;
    for (double hz = 0; hz <= passEdge; hz += passEdge / 50)
        QVERIFY2(std::abs(gainDb(taps, rate, hz)) < rippleDb, qPrintable(QString::number(hz)));
    for (double hz = stopEdge; hz <= rate / 2; hz += (rate / 2 - stopEdge) / 200)
        QVERIFY2(gainDb(taps, rate, hz) < -attenuationDb + 1,
                 qPrintable(QStringLiteral("%1 Hz: %2 dB").arg(hz).arg(gainDb(taps, rate, hz))));
}

void TestListenBlocks::besselFunctionsMatchTheStandardLibrary()
{
    // Both sides of the switch at 3.75, and far into the asymptotic range.
    for (const double x : {0.0, 0.3, 1.0, 2.5, 3.74, 3.76, 5.0, 12.0, 40.0, 300.0}) {
        const double i0 = std::cyl_bessel_i(0.0, x), i1 = std::cyl_bessel_i(1.0, x);
        QVERIFY2(std::abs(LogBesselI0(x) - std::log(i0)) < 1.2e-3, qPrintable(QString::number(x)));
        QVERIFY2(std::abs(BesselRatio(x) - i1 / i0) < 1e-6, qPrintable(QString::number(x)));
    }
}

void TestListenBlocks::slicerFindsTheKeyedRuns_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("jitter");
    QTest::newRow("PARIS, 30 samples a unit, exact") << QByteArray("PARIS") << 30 << 0.0;
    QTest::newRow("CQ DE, 12 samples a unit, hand-keyed +-15%")
        << QByteArray("CQ DE") << 12 << 0.15;
}

// Every keyed mark comes back as long as it was keyed (within two samples) and where it was
// keyed (within an eighth of a unit: the thresholds sit a little off the middle of the edges).
void TestListenBlocks::slicerFindsTheKeyedRuns()
{
    QFETCH(QByteArray, text);
    QFETCH(int, unit);
    QFETCH(double, jitter);
    const KeyedBaseband keyed(pattern(text), unit, jitter, 0.1);
    MarkSlicer slicer;
    slicer.setFilterLength(unit);
    std::vector<KeyingRun> runs;
    slicer.process(keyed.history, 1.0, 0.01, runs);
    slicer.finish(runs);
    std::vector<KeyingRun> marks, keyedMarks;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(marks),
                 [](const KeyingRun &r) { return r.mark; });
    std::copy_if(keyed.runs.begin(), keyed.runs.end(), std::back_inserter(keyedMarks),
                 [](const KeyingRun &r) { return r.mark; });
    QCOMPARE(marks.size(), keyedMarks.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        QVERIFY2(std::abs(marks[i].length() - keyedMarks[i].length()) <= 2 &&
                     std::abs(marks[i].start - keyedMarks[i].start) <= unit / 8.0,
                 qPrintable(QStringLiteral("mark %1: %2-%3, keyed %4-%5")
                                .arg(i)
                                .arg(marks[i].start)
                                .arg(marks[i].end)
                                .arg(keyedMarks[i].start)
                                .arg(keyedMarks[i].end)));
    }
}

void TestListenBlocks::sequenceDecoderReadsWholeCharacters_data()
{
    QTest::addColumn<QByteArray>("keyed");
    QTest::addColumn<double>("jitter");
    QTest::addColumn<double>("noise");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("words, exact") << pattern("PARIS 73") << 0.0 << 0.1 << QByteArray("PARIS 73");
    QTest::newRow("hand-keyed +-20%, noisy")
        << pattern("CQ DE K1ABC") << 0.2 << 2.0 << QByteArray("CQ DE K1ABC");
    QTest::newRow("a carrier of 30 units between words gives no text")
        << pattern("TEST") + QByteArray(4, ' ') + QByteArray(10, '-') + QByteArray(7, ' ') +
               pattern("OK")
        << 0.0 << 0.1 << QByteArray("TEST OK");
}

// Steps a fifth of a unit apart over a keyed baseband of known level and noise: the decoder
// gives the characters and the word gaps that were keyed.
void TestListenBlocks::sequenceDecoderReadsWholeCharacters()
{
    QFETCH(QByteArray, keyed);
    QFETCH(double, jitter);
    QFETCH(double, noise);
    QFETCH(QByteArray, text);
    constexpr int Unit = 20;
    const KeyedBaseband baseband(keyed, Unit, jitter, noise);
    const MorseCodeTree tree(dictionary(), "*");
    SequenceDecoder decoder(tree);
    QByteArray decoded;
    auto collect = [&] {
        for (const DecodedCharacter &c : decoder.take())
            decoded += tree.symbol(c.node) + (c.endsWord ? " " : "");
    };
    const double step = double(Unit) / SequenceDecoder::StepsPerUnit;
    for (double t = 0; t < double(baseband.history.end()); t += step) {
        SequenceStep s;
        s.position = t;
        s.prefix = baseband.history.prefix(t);
        s.reach = SequenceDecoder::ReferenceUnits * Unit;
        s.prefixBefore = baseband.history.prefix(t - s.reach);
        s.prefixAfter = baseband.history.prefix(t + s.reach);
        s.coherence = 0.9;
        s.amplitude = 1;
        s.noise = noise * noise / 6; // the variance of a sample, real and imaginary
        decoder.step(s);
        collect();
    }
    decoder.finish();
    collect();
    QCOMPARE(decoded.trimmed(), text);
}

void TestListenBlocks::otsuSplitCutsBetweenTheClasses_data()
{
    QTest::addColumn<std::vector<double>>("sorted");
    QTest::addColumn<int>("at");
    QTest::addColumn<double>("between"); // the between-class variance
    // Dots and dashes: the cut falls between 1.1 and 2.9; means 1 and 3, w = 1/2.
    QTest::newRow("two classes") << std::vector<double>{0.9, 1.0, 1.1, 2.9, 3.0, 3.1} << 3 << 1.0;
    // One long value beside many short ones is a class of its own: w = 3/4, means 1 and 5.
    QTest::newRow("a class of one") << std::vector<double>{1, 1, 1, 5} << 3 << 3.0;
    QTest::newRow("all alike: no spread to split") << std::vector<double>{2, 2, 2} << 1 << 0.0;
    QTest::newRow("one value: no split") << std::vector<double>{4} << 0 << 0.0;
}

void TestListenBlocks::otsuSplitCutsBetweenTheClasses()
{
    QFETCH(std::vector<double>, sorted);
    QFETCH(int, at);
    QFETCH(double, between);
    const OtsuSplit split = SplitByOtsu(sorted);
    QCOMPARE(int(split.at), at);
    QVERIFY2(std::abs(split.betweenVariance - between) < 1e-9,
             qPrintable(QString::number(split.betweenVariance)));
}

QTEST_GUILESS_MAIN(TestListenBlocks)
void TestListenBlocks::waterfallShowsAToneInItsColumn_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<int>("columns");
    QTest::newRow("8 kHz, 700 Hz, 130 columns") << 8000.0 << 700.0 << 130;
    QTest::newRow("48 kHz, 1234 Hz, 400 columns (narrower than a bin)") << 48000.0 << 1234.0 << 400;
    QTest::newRow("44.1 kHz, 250 Hz, 13 columns") << 44100.0 << 250.0 << 13;
}

// A steady tone of -20 dB shows at its level (within the Hann window's scalloping) in the
// column of its frequency, and far below it elsewhere; a row comes every RowSeconds however the
// sound is cut into blocks.
void TestListenBlocks::waterfallShowsAToneInItsColumn()
{
    QFETCH(double, rate);
    QFETCH(double, pitch);
    QFETCH(int, columns);
    Waterfall waterfall(rate, columns);
    const double amplitude = std::pow(10.0, -20 / 20.0);
    std::vector<float> sound(size_t(2 * rate));
    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = float(amplitude * std::sin(2 * std::numbers::pi * pitch * double(i) / rate));
    std::vector<std::vector<float>> rows;
    for (size_t at = 0; at < sound.size(); at += 777) {
        const qsizetype n = qsizetype(std::min<size_t>(777, sound.size() - at));
        for (const std::vector<float> &row : waterfall.add(sound.data() + at, n))
            rows.push_back(row);
    }
    // A row every RowSeconds, less those a frame of at most 0.2 s takes to fill.
    QVERIFY2(rows.size() >= size_t(1.8 / Waterfall::RowSeconds) &&
                 rows.size() <= size_t(2 / Waterfall::RowSeconds),
             qPrintable(QStringLiteral("%1 rows").arg(rows.size())));
    const int column = waterfall.columnOf(pitch);
    QVERIFY(std::abs(waterfall.frequencyOf(column) - pitch) <= 1300.0 / columns);
    for (const std::vector<float> &row : rows) {
        QCOMPARE(int(row.size()), columns);
        QVERIFY2(row[size_t(column)] > -21.5f && row[size_t(column)] < -19.5f,
                 qPrintable(QString::number(row[size_t(column)])));
        for (int c = 0; c < columns; ++c)
            if (std::abs(waterfall.frequencyOf(c) - pitch) > 100)
                QVERIFY2(row[size_t(c)] < -60,
                         qPrintable(QStringLiteral("column %1: %2 dB").arg(c).arg(row[size_t(c)])));
    }
}

#include "tst_listen_blocks.moc"
