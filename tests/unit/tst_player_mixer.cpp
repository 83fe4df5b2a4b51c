// The player's sound: ramps at every start and stop, a seamless loop, one voice at a time.
#include "sound/ToneBuilder.h"
#include "sound/ToneMixer.h"

#include <QtTest>
#include <cmath>
#include <numbers>

namespace {
constexpr float Lsb = 1.0f / 128.0f; // one step of an 8-bit image

ToneImage tone(int frequency, int ms, int volume = 60)
{
    return std::make_shared<const QByteArray>(
        MakeToneImage(QString::number(frequency), QString::number(volume), ms));
}

std::vector<float> renderSamples(ToneMixer &mixer, int count, int block = 64)
{
    std::vector<float> out(static_cast<size_t>(count));
    for (int i = 0; i < count; i += block)
        mixer.render(out.data() + i, std::min(block, count - i));
    return out;
}

float peak(const std::vector<float> &v, size_t from = 0, size_t to = SIZE_MAX)
{
    float m = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        m = std::max(m, std::abs(v[i]));
    return m;
}

float raisedCosine(int k, int length)
{
    return k >= length ? 1.0f : float(0.5 - 0.5 * std::cos(std::numbers::pi * k / length));
}
} // namespace

class TestPlayerMixer : public QObject
{
    Q_OBJECT
private slots:
    void startRampsUp();
    void stopRampsDown();
    void loopHasNoSeam_data();
    void loopHasNoSeam();
    void onceEndsWithRampAndReleasesImage();
    void newStartReplacesAndReleasesOld();
    void emptyOrMissingImageIsSilent();
};

void TestPlayerMixer::startRampsUp()
{
    ToneMixer mixer(48000);
    const int ramp = mixer.rampSamples();
    QVERIFY(ramp >= 96 && ramp <= 192); // 2 to 4 ms
    mixer.play(tone(900, 50), true);
    const std::vector<float> out = renderSamples(mixer, 4800);
    const float amplitude = 60.0f / 128.0f;
    QCOMPARE(out[0], 0.0f);
    for (int i = 0; i < ramp; ++i)
        QVERIFY2(std::abs(out[size_t(i)]) <= raisedCosine(i, ramp) * amplitude + Lsb,
                 qPrintable(QString::number(i)));
    QVERIFY(peak(out, size_t(ramp)) > 0.9f * amplitude);
    QCOMPARE(mixer.tonesStarted(), 1u);
}

void TestPlayerMixer::stopRampsDown()
{
    ToneMixer mixer(48000);
    const int ramp = mixer.rampSamples();
    mixer.play(tone(900, 50), true);
    renderSamples(mixer, 4800);
    mixer.stop();
    const std::vector<float> out = renderSamples(mixer, 4800);
    const float amplitude = 60.0f / 128.0f;
    for (int i = 0; i < ramp; ++i)
        QVERIFY2(std::abs(out[size_t(i)]) <= raisedCosine(ramp - i, ramp) * amplitude + Lsb,
                 qPrintable(QString::number(i)));
    QCOMPARE(peak(out, size_t(ramp)), 0.0f);
    QVERIFY(mixer.silent());
}

void TestPlayerMixer::loopHasNoSeam_data()
{
    QTest::addColumn<int>("frequency");
    QTest::newRow("side tone default 900 Hz") << 900;
    QTest::newRow("1000 Hz, never a whole period in 50 ms") << 1000;
    QTest::newRow("fall-back 1200 Hz") << 1200;
    QTest::newRow("low 440 Hz") << 440;
    QTest::newRow("odd 1234 Hz") << 1234;
    QTest::newRow("high 3000 Hz") << 3000;
}

void TestPlayerMixer::loopHasNoSeam()
{
    // At the image's own rate each output sample is an image sample, so a clean sine obeys
    // y[i+1] = 2cos(w)·y[i] − y[i−1] up to the images' truncation (under 4 steps); a phase
    // jump at the loop's seam breaks that by up to 60·Δφ steps.
    QFETCH(int, frequency);
    ToneMixer mixer(ToneSampleRate);
    mixer.play(tone(frequency, 50), true);
    const std::vector<float> out = renderSamples(mixer, ToneSampleRate); // 20 loops
    const double c = 2 * std::cos(2 * std::numbers::pi * frequency / ToneSampleRate);
    double worst = 0;
    for (size_t i = size_t(mixer.rampSamples()) + 1; i + 1 < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i + 1] - c * out[i] + out[i - 1]) / Lsb);
    QVERIFY2(worst < 4.0, qPrintable(QStringLiteral("residual %1 steps").arg(worst)));
}

void TestPlayerMixer::onceEndsWithRampAndReleasesImage()
{
    ToneMixer mixer(ToneSampleRate);
    const int ramp = mixer.rampSamples();
    ToneImage image = tone(900, 50);
    mixer.play(image, false);
    const std::vector<float> out = renderSamples(mixer, 1000);
    const float amplitude = 60.0f / 128.0f;
    for (int left = 1; left <= ramp; ++left)
        QVERIFY2(std::abs(out[size_t(551 - left)]) <= raisedCosine(left, ramp) * amplitude + Lsb,
                 qPrintable(QString::number(left)));
    QCOMPARE(peak(out, 551), 0.0f);
    QCOMPARE(image.use_count(), 1L);
}

void TestPlayerMixer::newStartReplacesAndReleasesOld()
{
    ToneMixer mixer(48000);
    ToneImage first = tone(900, 50);
    ToneImage second = tone(1500, 50, 30);
    mixer.play(first, true);
    renderSamples(mixer, 4800);
    mixer.play(second, true);
    const std::vector<float> out = renderSamples(mixer, 4800);
    // The old tone fades while the new one rises: never louder than both together, and
    // once the ramp is over only the quieter new tone is left and the old image is let go.
    QVERIFY(peak(out) <= (60.0f + 30.0f) / 128.0f);
    QVERIFY(peak(out, size_t(mixer.rampSamples())) <= 30.0f / 128.0f + Lsb);
    QCOMPARE(first.use_count(), 1L);
    QCOMPARE(second.use_count(), 2L);
    QCOMPARE(mixer.tonesStarted(), 2u);
}

void TestPlayerMixer::emptyOrMissingImageIsSilent()
{
    ToneMixer mixer(48000);
    mixer.play(tone(900, 0), true);
    QCOMPARE(peak(renderSamples(mixer, 480)), 0.0f);
    mixer.play(nullptr, false);
    QCOMPARE(peak(renderSamples(mixer, 480)), 0.0f);
    QVERIFY(mixer.silent());
}

QTEST_GUILESS_MAIN(TestPlayerMixer)
#include "tst_player_mixer.moc"
