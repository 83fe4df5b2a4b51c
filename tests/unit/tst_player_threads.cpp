// The player driven as the program drives it: starts, stops and image rebuilds from one
// thread while another renders, as the audio device does. Runs under ThreadSanitizer.
#include "QtTsanSuppressions.h"

#include "sound/ToneBuilder.h"
#include "sound/ToneMixer.h"

#include <QtTest>
#include <atomic>
#include <random>
#include <thread>

class TestPlayerThreads : public QObject
{
    Q_OBJECT
private slots:
    void keyingAndRebuildsWhileRendering();
};

void TestPlayerThreads::keyingAndRebuildsWhileRendering()
{
    ToneMixer mixer(48000);
    std::atomic<bool> done{false};
    std::atomic<bool> badSample{false};
    std::atomic<int> blocks{0};

    std::thread audio([&] {
        std::vector<float> block(64);
        while (!done.load()) {
            mixer.render(block.data(), int(block.size()));
            ++blocks;
            for (float s : block)
                if (!std::isfinite(s) || std::abs(s) > 1.0f)
                    badSample = true;
            std::this_thread::yield();
        }
    });

    // The GUI side: the side tone keyed on and off, a playback's tones, and settings applied
    // now and then, each rebuild dropping the only other reference to the old images.
    std::weak_ptr<const QByteArray> firstImage;
    {
        std::mt19937 random(7);
        ToneImage key = std::make_shared<const QByteArray>(
            MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), 50));
        ToneImage dot = std::make_shared<const QByteArray>(
            MakeToneImage(QStringLiteral("900"), QStringLiteral("60"), 5));
        firstImage = key;
        for (int i = 0; i < 3000; ++i) {
            switch (random() % 4) {
            case 0:
                mixer.play(key, true);
                break;
            case 1:
                mixer.play(dot, false);
                break;
            case 2:
                mixer.stop();
                break;
            default:
                key = std::make_shared<const QByteArray>(MakeToneImage(
                    QString::number(400 + int(random() % 2000)), QStringLiteral("60"), 50));
                dot = std::make_shared<const QByteArray>(
                    MakeToneImage(QStringLiteral("700"), QStringLiteral("90"), 5));
                break;
            }
            if (i % 16 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        mixer.stop();
    }
    // The audio thread renders the last stop and its ramp (far shorter than 8 blocks).
    const int stoppedAt = blocks.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (blocks.load() < stoppedAt + 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    audio.join();

    QVERIFY(!badSample.load());
    std::vector<float> tail(960);
    mixer.render(tail.data(), int(tail.size()));
    QVERIFY(std::all_of(tail.begin(), tail.end(), [](float s) { return s == 0.0f; }));
    QVERIFY(mixer.soundEnd() <= mixer.renderPosition());
    // Every image, the first included, has been let go by the mixer.
    QVERIFY(firstImage.expired());
    QVERIFY(mixer.tonesStarted() > 0);
}

QTEST_GUILESS_MAIN(TestPlayerThreads)
#include "tst_player_threads.moc"
