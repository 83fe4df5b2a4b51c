// Decision lateness of the real decoder thread: a scripted keying run (key changes from a GUI
// thread timer, millisecond thresholds) on TMorseThread; for every step, how late the
// decision was taken after it fell due, and how late the step ran on the GUI thread.
#include "morse/MorseDictionary.h"
#include "morse/app/TMorseThread.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
struct Stats
{
    std::vector<double> ms;
    void print(const char *what)
    {
        if (ms.empty())
            return;
        std::sort(ms.begin(), ms.end());
        auto at = [this](double q) { return ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
        std::printf("%-32s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, ms.size(),
                    at(0.5), at(0.99), ms.back());
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

    const TMorseCodesArray dictionary;
    TMorseThread thread(dictionary);
    // Time mode 1: dot 60, dash 180, reject 400, char gap 300, word gap 500 ms.
    thread.SetParameters(QString(), QString(), 60, 180, 400, 300, 500, 100000, 100000, 1, 100, 1,
                         QStringLiteral("*"), QStringList(10));
    std::mutex mutex;
    Stats decided, ran, keyChange;
    thread.setObserver([&](const DecoderStep &step, qint64 decidedAt) {
        std::lock_guard lock(mutex);
        // Clearing the element box falls due at a key change: that is the wake-up latency.
        (step.kind == DecoderStep::ClearCodeElement ? keyChange : decided)
            .ms.push_back((decidedAt - step.dueAt) / 1e6);
    });
    thread.setStepHandler([&](const DisplayStep &step) {
        std::lock_guard lock(mutex);
        ran.ms.push_back((KeyingState::now() - step.dueAt) / 1e6);
    });
    thread.startKeying(QString());

    // Dot, dash, character gap, word gap, over and over: every rule of the decoder fires.
    const QList<int> script = {100, 80, 250, 80, 100, 350, 250, 600};
    int index = 0;
    bool down = false;
    QTimer keyer;
    keyer.setSingleShot(true);
    QObject::connect(&keyer, &QTimer::timeout, [&] {
        KeyingEvent event;
        event.kind = down ? KeyingEvent::Release : KeyingEvent::Press;
        thread.post(event);
        down = !down;
        keyer.start(script[index++ % script.size()]);
    });
    keyer.setTimerType(Qt::PreciseTimer);
    keyer.start(50);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    thread.Stop();

    std::printf("scripted keying run of %d s on the real decoder thread\n", seconds);
    decided.print("threshold decision after due:");
    keyChange.print("reaction to a key change:");
    ran.print("step run on GUI thread after due:");
    return 0;
}
