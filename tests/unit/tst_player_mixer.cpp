// The player's sound: ramps at every start and stop, a seamless loop, one voice at a time, and
// starts and stops placed on the output's time line: written at the read position over sound
// already queued, or at a keyer's exact positions.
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

std::vector<float> renderRange(ToneMixer &mixer, ToneMixer::Position from, int count)
{
    std::vector<float> out(static_cast<size_t>(count));
    mixer.renderAt(from, out.data(), count);
    return out;
}

// Whether the mixer has nothing more to play from where render() stands.
bool silentFromHere(const ToneMixer &mixer)
{
    return mixer.soundEnd() <= mixer.renderPosition();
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
    void otherRatesInterpolateTheImage_data();
    void otherRatesInterpolateTheImage();
    void onceEndsWithRampAndReleasesImage();
    void newStartReplacesAndReleasesOld();
    void emptyOrMissingImageIsSilent();
    void commandRewritesQueueFromReadPosition_data();
    void commandRewritesQueueFromReadPosition();
    void elementsPlacedToTheSample();
    void elementGivenLateMovesWhole();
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
    QVERIFY(silentFromHere(mixer));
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

void TestPlayerMixer::otherRatesInterpolateTheImage_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("8000 Hz (down)") << 8000;
    QTest::newRow("22050 Hz (twice)") << 22050;
    QTest::newRow("44100 Hz") << 44100;
    QTest::newRow("48000 Hz") << 48000;
}

void TestPlayerMixer::otherRatesInterpolateTheImage()
{
    // Output sample p lies at p * 11025 / rate image samples: between the ramps it is the
    // straight line between the two image samples around that place, with nothing lost to a
    // rounded step (which drifts) or an off-by-one (which delays by a sample). The reference is
    // worked out here in exact integers from the image's bytes.
    QFETCH(int, rate);
    const ToneImage image = tone(1234, 100);
    const auto *bytes =
        reinterpret_cast<const unsigned char *>(image->constData()) + ToneHeaderSize;
    const qint64 count = image->size() - ToneHeaderSize;
    ToneMixer mixer(rate);
    mixer.play(image, false, 0);
    mixer.takeCommands(0);
    const qint64 length = count * rate / ToneSampleRate;
    const std::vector<float> out = renderRange(mixer, 0, int(length));
    double worst = 0;
    for (qint64 p = 2 * mixer.rampSamples(); p < length - 2 * mixer.rampSamples(); ++p) {
        const qint64 index = p * ToneSampleRate / rate;
        const double fraction = double(p * ToneSampleRate % rate) / rate;
        const double a = (bytes[index] - double(ToneCentre)) / 128;
        const double b = (bytes[index + 1] - double(ToneCentre)) / 128;
        worst = std::max(worst, std::abs(out[size_t(p)] - (a + (b - a) * fraction)));
    }
    QVERIFY2(worst < 1e-5, qPrintable(QStringLiteral("off by %1").arg(worst)));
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
    QVERIFY(silentFromHere(mixer));
}

void TestPlayerMixer::commandRewritesQueueFromReadPosition_data()
{
    // An output keeps `Queued` samples rendered ahead; the server reads at `read` when a key
    // event comes, and the output renders the queue again from there with the change in it.
    QTest::addColumn<bool>("heldBefore"); // a tone sounds in the queue before the command
    QTest::addColumn<int>("heldFor");     // samples the tone has sounded at the read position
    QTest::addColumn<bool>("startsTone"); // the command is a start (else a stop)
    QTest::newRow("release of a held tone") << true << 4800 << false;
    QTest::newRow("release within the press's ramp falls from where it rose")
        << true << 40 << false;
    QTest::newRow("press over queued silence") << false << 0 << true;
    QTest::newRow("press while a tone sounds restarts it") << true << 4800 << true;
}

void TestPlayerMixer::commandRewritesQueueFromReadPosition()
{
    QFETCH(bool, heldBefore);
    QFETCH(int, heldFor);
    QFETCH(bool, startsTone);
    constexpr int Queued = 2400; // 50 ms at 48 kHz
    const ToneImage key = tone(900, 50);
    ToneMixer mixer(48000);
    const int ramp = mixer.rampSamples();
    const ToneMixer::Position read = 10000;
    if (heldBefore) {
        mixer.play(key, true, read - heldFor);
        mixer.takeCommands(read - heldFor);
    }
    const std::vector<float> queued = renderRange(mixer, read, Queued);

    if (startsTone)
        mixer.play(key, true);
    else
        mixer.stop();
    QCOMPARE(mixer.takeCommands(read), std::optional<ToneMixer::Position>(read));
    const std::vector<float> rewritten = renderRange(mixer, read, Queued);

    // What was sounding at the read position fades from there: the rewritten samples are the
    // queued ones under a falling ramp (so they join the samples already read without a
    // jump), and none of the rest of the old tone follows.
    const int level = heldBefore ? std::min(heldFor, ramp) : 0;
    std::vector<float> fresh(size_t(Queued), 0.0f);
    if (startsTone) {
        ToneMixer alone(48000);
        alone.play(key, true, read);
        alone.takeCommands(read);
        fresh = renderRange(alone, read, Queued);
    }
    for (int i = 0; i < Queued; ++i) {
        // The queued tone's own ramp had gone on rising; the rewritten one falls instead.
        const float fading = i < level ? queued[size_t(i)] * raisedCosine(level - i, ramp) /
                                             raisedCosine(heldFor + i, ramp)
                                       : 0.0f;
        QVERIFY2(std::abs(rewritten[size_t(i)] - (fading + fresh[size_t(i)])) < 1e-5f,
                 qPrintable(QStringLiteral("sample %1: %2, expected %3")
                                .arg(i)
                                .arg(rewritten[size_t(i)])
                                .arg(fading + fresh[size_t(i)])));
    }
    if (!startsTone)
        QCOMPARE(mixer.soundEnd(), read + level);
    else
        QVERIFY(peak(rewritten, size_t(ramp)) > 0.9f * 60.0f / 128.0f);
}

void TestPlayerMixer::elementsPlacedToTheSample()
{
    // A keyer places each element's start and stop ahead of the read position; the element
    // sounds exactly its length between the ramps' midpoints, and the next one starts where
    // it was placed even though both were given at once.
    ToneMixer mixer(48000);
    const int ramp = mixer.rampSamples();
    const ToneImage key = tone(700, 50);
    const ToneMixer::Position dot = 2880; // 60 ms, a dot at 20 WPM
    mixer.play(key, true, 1000);
    mixer.stop(1000 + dot);
    mixer.play(key, true, 1000 + 2 * dot);
    mixer.stop(1000 + 5 * dot);
    QCOMPARE(mixer.takeCommands(500), std::optional<ToneMixer::Position>(1000));
    const std::vector<float> out = renderRange(mixer, 0, 1000 + 6 * int(dot));
    auto soundingBetween = [&](ToneMixer::Position from, ToneMixer::Position to) {
        return peak(out, size_t(from), size_t(to)) > 0.0f;
    };
    QVERIFY(!soundingBetween(0, 1001));
    QVERIFY(soundingBetween(1001, 1002));
    QVERIFY(soundingBetween(1000 + dot + ramp - 1, 1000 + dot + ramp));
    QVERIFY(!soundingBetween(1000 + dot + ramp, 1000 + 2 * dot + 1));
    QVERIFY(soundingBetween(1000 + 2 * dot + 1, 1000 + 2 * dot + 2));
    QVERIFY(!soundingBetween(1000 + 5 * dot + ramp, 1000 + 6 * dot));
    QCOMPARE(mixer.tonesStarted(), 2u);

    // A stop now drops what was placed after it; a command for a position already read takes
    // effect at the read position.
    mixer.play(key, true, 40000);
    mixer.stop();
    QCOMPARE(mixer.takeCommands(30000), std::optional<ToneMixer::Position>(30000));
    QCOMPARE(peak(renderRange(mixer, 30000, 20000)), 0.0f);
    mixer.play(key, true, 100);
    QCOMPARE(mixer.takeCommands(31000), std::optional<ToneMixer::Position>(31000));
    QCOMPARE(peak(renderRange(mixer, 30000, 1000)), 0.0f);
    QVERIFY(peak(renderRange(mixer, 31000, 1000)) > 0.0f);
}

void TestPlayerMixer::elementGivenLateMovesWhole()
{
    // A keyed element whose start the output has already read when it takes the command (a
    // busy machine) sounds its whole length from the read position instead of losing its
    // start, and the output counts how far it moved it. One given in time is placed exactly.
    ToneMixer mixer(48000);
    const int ramp = mixer.rampSamples();
    const ToneImage key = tone(700, 50);
    const ToneMixer::Position dash = 5760; // 120 ms
    mixer.playElement(key, 1000, 1000 + dash);
    QCOMPARE(mixer.takeCommands(500), std::optional<ToneMixer::Position>(1000));
    QCOMPARE(mixer.movedSamples(), 0);
    std::vector<float> out = renderRange(mixer, 0, 20000);
    QCOMPARE(peak(out, 0, 1001), 0.0f);
    QVERIFY(peak(out, 1000 + dash + ramp - 1, 1000 + dash + ramp) > 0.0f);
    QCOMPARE(peak(out, 1000 + dash + ramp, 20000), 0.0f);

    mixer.playElement(key, 30000, 30000 + dash);
    QCOMPARE(mixer.takeCommands(30400), std::optional<ToneMixer::Position>(30400));
    QCOMPARE(mixer.movedSamples(), 400);
    out = renderRange(mixer, 30000, 20000);
    QCOMPARE(peak(out, 0, 401), 0.0f);
    QVERIFY(peak(out, 400 + dash + ramp - 1, 400 + dash + ramp) > 0.0f);
    QCOMPARE(peak(out, 400 + dash + ramp, 20000), 0.0f);
}

QTEST_GUILESS_MAIN(TestPlayerMixer)
#include "tst_player_mixer.moc"
