// The side tone as it reaches the sound device: the input key is keyed on a real main window
// with the telegraph running, SDL's disk driver records exactly what was played, and the
// recording is read back.
#include "AppFixture.h"
#include "platform/app/SdlAudioOutput.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Samples the disk driver has written so far. It writes through a stdio buffer, so the file
// may lag what has been played by a few kilobytes, never lead it.
qint64 samplesWritten(const QString &path)
{
    return QFileInfo(path).size() / qint64(sizeof(float));
}

struct Stretch
{
    qint64 begin;
    qint64 end;
};

// Stretches of sound, split wherever at least a millisecond of exact silence lies between.
QList<Stretch> soundingStretches(const std::vector<float> &s, int rate)
{
    QList<Stretch> out;
    const qint64 minGap = rate / 1000;
    qint64 lastSound = -1;
    for (qint64 i = 0; i < qint64(s.size()); ++i) {
        if (s[size_t(i)] == 0.0f)
            continue;
        if (out.isEmpty() || i - lastSound > minGap)
            out.append({i, i + 1});
        out.last().end = i + 1;
        lastSound = i;
    }
    return out;
}

} // namespace

class TestSidetone : public QObject
{
    Q_OBJECT
private slots:
    void keyedToneReachesDevice_data();
    void keyedToneReachesDevice();
};

void TestSidetone::keyedToneReachesDevice_data()
{
    QTest::addColumn<int>("frequency");
    QTest::newRow("default 900 Hz") << 900;
    QTest::newRow("1000 Hz, not a whole number of periods per image") << 1000;
}

void TestSidetone::keyedToneReachesDevice()
{
    QFETCH(int, frequency);
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("played.raw"));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(recording));

    auto device = std::make_unique<SdlAudioOutput>();
    QVERIFY2(device->isOpen(), "the disk driver did not open");
    const int rate = device->rate();
    const int period = device->periodSamples();
    auto fixture = std::make_unique<AppFixture>(device.get());
    KeywrenApp *app = fixture->app.get();
    TfMain *main = &app->fMain;
    app->params.SetParam(prmSoundFrequency, QString::number(frequency));
    app->tones.RebuildToneImages(app->params);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    if (!app->session.running())
        TfMain::Click(main->menu().miStart);
    QVERIFY(app->session.running());

    QTest::qWait(100);
    const qint64 beforeDown = samplesWritten(recording);
    QTest::keyPress(main->windowHandle(), Qt::Key_Return);
    QTest::qWait(300);
    const qint64 beforeUp = samplesWritten(recording);
    QTest::keyRelease(main->windowHandle(), Qt::Key_Return);
    const qint64 afterUp = samplesWritten(recording);
    QTest::qWait(300);

    TfMain::Click(main->menu().miStart);
    fixture.reset();
    device.reset(); // closes the device and with it the recording

    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<float> s(size_t(bytes.size()) / sizeof(float));
    std::memcpy(s.data(), bytes.constData(), s.size() * sizeof(float));

    // One tone per press, starting after the key went down and over once it came up: the
    // stdio buffer (up to 8 KB), one device period and the release ramp may follow the key-up.
    const QList<Stretch> tones = soundingStretches(s, rate);
    QCOMPARE(tones.size(), 1);
    const Stretch tone = tones.first();
    QVERIFY2(tone.begin >= beforeDown,
             qPrintable(QStringLiteral("%1 < %2").arg(tone.begin).arg(beforeDown)));
    QVERIFY(tone.end > beforeUp);
    const qint64 slack = 8192 / qint64(sizeof(float)) + period + rate * 4 / 1000;
    QVERIFY2(tone.end <= afterUp + slack,
             qPrintable(QStringLiteral("%1 > %2").arg(tone.end).arg(afterUp + slack)));

    // The right pitch and level, counted over the part of the tone known to be steady.
    const qint64 from = tone.begin + rate / 100;
    const qint64 to = std::min(beforeUp, tone.end - rate / 100);
    QVERIFY(to - from > rate / 20);
    int rises = 0;
    float peak = 0;
    for (qint64 i = from + 1; i < to; ++i) {
        if (s[size_t(i - 1)] <= 0.0f && s[size_t(i)] > 0.0f)
            ++rises;
        peak = std::max(peak, std::abs(s[size_t(i)]));
    }
    const double measured = double(rises) * rate / double(to - from);
    QVERIFY2(std::abs(measured - frequency) < frequency * 0.02,
             qPrintable(QStringLiteral("%1 Hz").arg(measured)));
    QVERIFY(peak > 0.4f && peak < 0.5f); // volume 60 of 128
}

QTEST_MAIN(TestSidetone)
#include "tst_sidetone.moc"
