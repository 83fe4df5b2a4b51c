// The signal processing under the decoder: the pitch found in noise, the tone brought to the
// baseband whatever the block sizes, and the levels and frequency offset read from it.
#include "listen/BasebandHistory.h"
#include "listen/Downconverter.h"
#include "listen/FrequencyOffset.h"
#include "listen/LevelTracker.h"
#include "listen/PitchFinder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

double gaussian(QRandomGenerator &random)
{
    return std::sqrt(-2 * std::log(1 - random.generateDouble())) *
           std::cos(2 * std::numbers::pi * random.generateDouble());
}

// On for 3 units, off for 1, on for 1, off for 3: a keying pattern with both element lengths.
bool keyed(qint64 n, qint64 unit)
{
    const qint64 phase = (n / unit) % 8;
    return phase < 3 || phase == 4;
}

// A keyed sine of amplitude `amplitude` in white noise of standard deviation `sigma`.
std::vector<float> keyedTone(double rate, double pitch, double seconds, double amplitude,
                             double sigma, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<float> out(size_t(rate * seconds));
    for (size_t n = 0; n < out.size(); ++n) {
        const double tone =
            keyed(qint64(n), qint64(rate * 0.06))
                ? amplitude * std::sin(2 * std::numbers::pi * pitch * double(n) / rate)
                : 0;
        out[n] = float(tone + sigma * gaussian(random));
    }
    return out;
}

// A keyed complex baseband: tone of amplitude a at `offset` Hz, complex noise whose sum of n
// samples has variance n c.
BasebandHistory keyedBaseband(double rate, double seconds, double a, double c, double offset,
                              std::vector<KeyingRun> *marks = nullptr)
{
    QRandomGenerator random(5);
    const qint64 unit = qint64(rate * 0.06);
    std::vector<std::complex<float>> z(size_t(rate * seconds));
    for (size_t n = 0; n < z.size(); ++n) {
        const std::complex<double> tone =
            keyed(qint64(n), unit) ? std::polar(a, 2 * std::numbers::pi * offset * double(n) / rate)
                                   : 0.0;
        z[n] = std::complex<float>(tone + std::complex<double>(gaussian(random), gaussian(random)) *
                                              std::sqrt(c / 2));
        if (marks && keyed(qint64(n), unit) && (n == 0 || !keyed(qint64(n) - 1, unit)))
            marks->push_back({true, double(n), double(n)});
        if (marks && keyed(qint64(n), unit))
            marks->back().end = double(n + 1);
    }
    BasebandHistory history;
    history.append(z.data(), qsizetype(z.size()));
    return history;
}

} // namespace

class TestListenSignal : public QObject
{
    Q_OBJECT
private slots:
    void pitchInNoise_data();
    void pitchInNoise();
    void noPitchInNoiseAlone();
    void basebandIsTheSameForAnyBlockSize();
    void basebandKeepsTheToneAndDropsItsNeighbours();
    void levelsOfToneAndNoise();
    void levelFollowsAFade();
    void levelFollowsFastFading();
    void frequencyOffsetOfTheMarks();
};

void TestListenSignal::pitchInNoise_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("sigma"); // tone amplitude 0.3: sigma 0.25 at 8 kHz is -10 dB in 3 kHz

    QTest::newRow("300 Hz, the lowest, clean") << 8000.0 << 300.0 << 0.0;
    QTest::newRow("777.7 Hz, -10 dB") << 8000.0 << 777.7 << 0.25;
    QTest::newRow("1500 Hz, the highest, -10 dB at 11025 Hz") << 11025.0 << 1500.0 << 0.29;
}

void TestListenSignal::pitchInNoise()
{
    QFETCH(double, rate);
    QFETCH(double, pitch);
    QFETCH(double, sigma);
    PitchFinder finder(rate);
    const std::vector<float> sound = keyedTone(rate, pitch, 8, 0.3, sigma, 1);
    finder.add(sound.data(), qsizetype(sound.size()));
    QVERIFY(finder.secondsSeen() > 6);
    const std::optional<double> found = finder.pitch();
    QVERIFY(found);
    QVERIFY2(std::abs(*found - pitch) < 1, qPrintable(QString::number(*found)));
}

void TestListenSignal::noPitchInNoiseAlone()
{
    PitchFinder finder(8000);
    const std::vector<float> noise = keyedTone(8000, 700, 8, 0, 0.3, 2);
    finder.add(noise.data(), qsizetype(noise.size()));
    QVERIFY(!finder.pitch());
}

void TestListenSignal::basebandIsTheSameForAnyBlockSize()
{
    const std::vector<float> sound = keyedTone(44100, 612, 0.5, 0.3, 0.1, 3);
    auto run = [&](qsizetype block) {
        Downconverter down(44100);
        down.setFrequency(612);
        std::vector<std::complex<float>> out;
        for (qsizetype at = 0; at < qsizetype(sound.size()); at += block)
            down.process(sound.data() + at, std::min(block, qsizetype(sound.size()) - at), out);
        return out;
    };
    const std::vector<std::complex<float>> whole = run(qsizetype(sound.size()));
    QVERIFY(whole.size() > 200);
    for (qsizetype block : {1, 7, 88, 4096})
        QVERIFY2(run(block) == whole, qPrintable(QStringLiteral("blocks of %1").arg(block)));
}

void TestListenSignal::basebandKeepsTheToneAndDropsItsNeighbours()
{
    auto magnitude = [](double offset) {
        const double rate = 8000;
        std::vector<float> tone(static_cast<size_t>(rate));
        for (size_t n = 0; n < tone.size(); ++n)
            tone[n] =
                float(0.3 * std::sin(2 * std::numbers::pi * (700 + offset) * double(n) / rate));
        Downconverter down(rate);
        down.setFrequency(700);
        std::vector<std::complex<float>> out;
        down.process(tone.data(), qsizetype(tone.size()), out);
        return std::abs(out[out.size() / 2]);
    };
    QVERIFY2(std::abs(magnitude(0) - 0.3) < 0.003, qPrintable(QString::number(magnitude(0))));
    QVERIFY2(std::abs(magnitude(40) - 0.3) < 0.003, qPrintable(QString::number(magnitude(40))));
    QVERIFY2(magnitude(400) < 0.3e-3, qPrintable(QString::number(magnitude(400))));
}

void TestListenSignal::levelsOfToneAndNoise()
{
    // A tone of amplitude 0.2 and noise of 0.25 per sample: 0.2^2 30 / 0.25 = 4.8, a unit's
    // signal-to-noise ratio of 7 dB.
    const BasebandHistory history = keyedBaseband(500, 20, 0.2, 0.25, 0);
    LevelTracker levels(500);
    levels.process(history, 30);
    QVERIFY2(std::abs(levels.noise() / 0.25 - 1) < 0.1,
             qPrintable(QString::number(levels.noise())));
    QVERIFY2(std::abs(levels.amplitude() / 0.2 - 1) < 0.15,
             qPrintable(QString::number(levels.amplitude())));
}

void TestListenSignal::levelFollowsAFade()
{
    // Ten seconds at 0.2, then ten at 0.1: two seconds after the fall the level has followed.
    const BasebandHistory loud = keyedBaseband(500, 10, 0.2, 0.01, 0);
    const BasebandHistory soft = keyedBaseband(500, 10, 0.1, 0.01, 0);
    std::vector<std::complex<float>> both;
    for (const BasebandHistory *h : {&loud, &soft})
        for (qint64 n = h->begin(); n < h->end(); ++n)
            both.push_back(std::complex<float>(h->sample(n)));
    BasebandHistory history;
    history.append(both.data(), qsizetype(both.size()));
    LevelTracker levels(500);
    levels.process(history, 30);
    const auto at = [&](double seconds) {
        for (const LevelTracker::Level &l : levels.levels())
            if (double(l.position) >= seconds * 500)
                return l.amplitude;
        return 0.0;
    };
    QVERIFY2(std::abs(at(9.5) / 0.2 - 1) < 0.15, qPrintable(QString::number(at(9.5))));
    QVERIFY2(std::abs(at(12.5) / 0.1 - 1) < 0.15, qPrintable(QString::number(at(12.5))));
}

void TestListenSignal::levelFollowsFastFading()
{
    // The tone falls by 12 dB and rises again every 1.5 s (faster than the long fit's seconds
    // can follow): near the end of each soft stretch the level taken is the soft one, where the
    // long fit alone still reads it twice too high or more.
    constexpr double Loud = 0.2, Soft = 0.05, Stretch = 1.5;
    std::vector<std::complex<float>> all;
    for (int i = 0; i < 8; ++i) {
        const BasebandHistory part = keyedBaseband(500, Stretch, i % 2 ? Soft : Loud, 0.001, 0);
        for (qint64 n = part.begin(); n < part.end(); ++n)
            all.push_back(std::complex<float>(part.sample(n)));
    }
    BasebandHistory history;
    history.append(all.data(), qsizetype(all.size()));
    LevelTracker levels(500);
    levels.process(history, 30);
    for (int i = 3; i < 8; i += 2) {
        const double end = (i + 1) * Stretch * 500;
        const auto level =
            std::find_if(levels.levels().rbegin(), levels.levels().rend(),
                         [&](const LevelTracker::Level &l) { return double(l.position) <= end; });
        QVERIFY(level != levels.levels().rend());
        const double taken =
            LevelTracker::Combine(level->amplitude, level->shortAmplitude, level->shortErrorDb);
        QVERIFY2(std::abs(taken / Soft - 1) < 0.25, qPrintable(QString::number(taken)));
        QVERIFY2(level->amplitude > 2 * Soft, qPrintable(QString::number(level->amplitude)));
    }
}

void TestListenSignal::frequencyOffsetOfTheMarks()
{
    std::vector<KeyingRun> marks;
    const BasebandHistory history = keyedBaseband(500, 10, 0.2, 0.05, 1.7, &marks);
    const double offset = FindFrequencyOffset(history, marks, 500, 10, 5);
    QVERIFY2(std::abs(offset - 1.7) < 0.1, qPrintable(QString::number(offset)));
}

QTEST_GUILESS_MAIN(TestListenSignal)
#include "tst_listen_signal.moc"
