// Rendering a playback to a WAV file: every tone and gap has the sample count its length gives.
#include "morse/MorseDictionary.h"
#include "platform/KeywrenError.h"
#include "settings/MorseTiming.h"
#include "sound/MorseRenderer.h"
#include "sound/PlaybackSchedule.h"
#include "sound/ToneBuilder.h"

#include <QtEndian>
#include <QtTest>

namespace {

struct Run
{
    bool tone;
    qint64 length; // samples
};

// Splits samples into tone and silence by looking only at the sound: silence is the centre
// value held for at least 8 samples (a 900 Hz tone crosses the centre within 2 samples).
QList<Run> runsOf(const QByteArray &samples)
{
    QList<Run> runs;
    for (qint64 i = 0; i < samples.size();) {
        const bool centre = quint8(samples[i]) == ToneCentre;
        qint64 j = i;
        while (j < samples.size() && (quint8(samples[j]) == ToneCentre) == centre)
            ++j;
        const bool tone = !centre || j - i < 8;
        if (!runs.isEmpty() && runs.last().tone == tone)
            runs.last().length += j - i;
        else
            runs.append({tone, j - i});
        i = j;
    }
    return runs;
}

} // namespace

class TestRender : public QObject
{
    Q_OBJECT
private slots:
    void rhythmInSamples_data();
    void rhythmInSamples();
    void tonesAreTheImagesBytes();
    void missingImagesRenderSilence();
    void overlongScheduleIsRefused();
};

void TestRender::rhythmInSamples_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isMorse");
    // Expected runs in milliseconds: positive = tone, negative = silence.
    QTest::addColumn<QList<int>>("runsMs");

    // dot 60, dash 180, element gap 60, character gap 120, word gap 420.
    QTest::newRow("text E space A") << QByteArray("E A") << false
                                    << QList<int>{60, -(60 + 120 + 420), 60, -60, 180, -(60 + 120)};
    QTest::newRow("Morse dash space dot")
        << QByteArray("- .") << true << QList<int>{180, -(60 + 420), 60, -60};
}

void TestRender::rhythmInSamples()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isMorse);
    QFETCH(QList<int>, runsMs);

    TMorseCodesArray codes;
    codes.loadFromBytes("E .\nA .-\n");
    const MorseTimings times{60, 180, 60, 120, 420};
    const auto dot = std::make_shared<const QByteArray>(
        MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), 60));
    const auto dash = std::make_shared<const QByteArray>(
        MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), 180));
    const QByteArray wav =
        RenderPlaybackWav(BuildPlaybackSchedule(text, isMorse, times, codes), dot, dash);

    qint64 totalMs = 0;
    for (int r : runsMs)
        totalMs += qAbs(r);
    const quint32 n = quint32(totalMs * 11025 / 1000);
    QCOMPARE(wav.size(), qsizetype(46 + n));
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), 38 + n);
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 42), n);

    // Each length may be off by the truncation of both its edges, and a tone may end on a
    // sample that happens to be the centre value.
    const QList<Run> runs = runsOf(wav.mid(46));
    QCOMPARE(runs.size(), runsMs.size());
    for (int i = 0; i < runs.size(); ++i) {
        QCOMPARE(runs[i].tone, runsMs[i] > 0);
        const double expected = qAbs(runsMs[i]) * 11.025;
        QVERIFY2(qAbs(runs[i].length - expected) <= 2.0,
                 qPrintable(QStringLiteral("run %1: %2 samples, expected %3")
                                .arg(i)
                                .arg(runs[i].length)
                                .arg(expected)));
    }
}

void TestRender::tonesAreTheImagesBytes()
{
    const auto dot = std::make_shared<const QByteArray>(
        MakeToneImage(QStringLiteral("700"), QStringLiteral("80"), 100));
    const auto dash = std::make_shared<const QByteArray>(
        MakeToneImage(QStringLiteral("700"), QStringLiteral("80"), 300));
    const QList<PlaybackSegment> schedule{
        {PlaybackSegment::Dash, 300}, {PlaybackSegment::Silence, 100}, {PlaybackSegment::Dot, 100}};
    const QByteArray samples = RenderPlaybackWav(schedule, dot, dash).mid(46);
    QCOMPARE(samples.size(), 5512);
    QCOMPARE(samples.left(3307), dash->mid(46));
    QCOMPARE(samples.mid(3307, 1103 - 1), QByteArray(1102, char(127)));
    QCOMPARE(samples.mid(4410, 1102), dot->mid(46, 1102));
}

void TestRender::missingImagesRenderSilence()
{
    const QList<PlaybackSegment> schedule{{PlaybackSegment::Dot, 10},
                                          {PlaybackSegment::Silence, 10}};
    QCOMPARE(RenderPlaybackWav(schedule, nullptr, nullptr).mid(46), QByteArray(220, char(127)));
}

void TestRender::overlongScheduleIsRefused()
{
    // The largest dot and dash the table allows, scaled in dot units: each is about 2^62 ms.
    const qint64 huge =
        ScaleByTimeMode(0, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max());
    const MorseTimings times{huge, huge, huge, huge, huge};
    const QList<PlaybackSegment> schedule =
        BuildPlaybackSchedule("---", true, times, TMorseCodesArray());
    QCOMPARE(ScheduleLength(schedule), std::numeric_limits<qint64>::max());
    QVERIFY_THROWS_EXCEPTION(KeywrenError, RenderPlaybackWav(schedule, nullptr, nullptr));
}

QTEST_GUILESS_MAIN(TestRender)
#include "tst_render.moc"
