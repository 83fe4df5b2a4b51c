// The SDL player closes its device after a stretch of silence (its audio thread would wake
// every period for nothing) and opens it again for the next tone, which then sounds whole. SDL's
// disk driver writes exactly what was played to a file, which it starts afresh at each open.
#include "platform/app/SdlAudioOutput.h"
#include "sound/ToneBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <vector>

namespace {

ToneImage toneImage(int lengthMs)
{
    return std::make_shared<const QByteArray>(
        MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), lengthMs));
}

std::vector<float> readSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> s(size_t(bytes.size()) / sizeof(float));
    if (!s.empty())
        std::memcpy(s.data(), bytes.constData(), s.size() * sizeof(float));
    return s;
}

} // namespace

class TestSdlOutput : public QObject
{
    Q_OBJECT
private slots:
    void closesWhenSilentAndOpensForTheNextTone();
};

void TestSdlOutput::closesWhenSilentAndOpensForTheNextTone()
{
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("played.raw"));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(recording));
    SdlAudioOutput::Options options;
    options.idleCloseMs = 300;
    SdlAudioOutput output(options);
    QVERIFY2(output.isOpen(), "the disk driver did not open");
    QVERIFY(output.isRunning());

    // A key held far longer than the idle time keeps the device running.
    output.play(toneImage(50), true);
    QTest::qWait(900);
    QVERIFY(output.isRunning());
    output.stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(!output.isRunning(), 10000);
    QCOMPARE(output.tonesStarted(), 1u);

    // The next tone opens the device again and sounds from its first sample to its end.
    output.play(toneImage(50), false);
    QTRY_VERIFY_WITH_TIMEOUT(output.isRunning(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!output.isRunning(), 10000); // closing writes the file out
    QCOMPARE(output.tonesStarted(), 2u);
    const std::vector<float> s = readSamples(recording);
    const auto first = std::find_if(s.begin(), s.end(), [](float v) { return v != 0.0f; });
    QVERIFY(first != s.end());
    const auto last = std::find_if(s.rbegin(), s.rend(), [](float v) { return v != 0.0f; }).base();
    // 50 ms at the device's rate (the ramps' outermost samples are silent), in one piece: no
    // millisecond of silence inside.
    const size_t length = size_t(last - first);
    const size_t expected = size_t(output.rate()) * 50 / 1000;
    QVERIFY2(length + 4 >= expected && length <= expected + 4, qPrintable(QString::number(length)));
    size_t quiet = 0, longestQuiet = 0;
    for (auto i = first; i != last; ++i) {
        quiet = *i == 0.0f ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    QVERIFY2(longestQuiet < size_t(output.rate()) / 1000,
             qPrintable(QString::number(longestQuiet)));
}

QTEST_MAIN(TestSdlOutput)
#include "tst_sdl_output.moc"
