// The decoder loop on real threads: a std::thread runs the loop, the test thread plays the GUI
// thread (it runs the handed-over steps and makes the key changes). Also built with
// ThreadSanitizer, which checks the hand-over and the shared keying state for data races.
#include "QtTsanSuppressions.h"

#include "morse/DecoderLoop.h"
#include "morse/KeyingProtocol.h"
#include "morse/MorseDictionary.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the GUI thread owns: its queue of "run the pending step" notifications and the window.
class FakeGui
{
public:
    explicit FakeGui(DecoderLoop &loop) : m_loop(loop)
    {
        loop.setNotify([this] {
            {
                std::lock_guard lock(m_mutex);
                ++m_notifications;
            }
            m_cv.notify_all();
        });
    }

    // Runs handed-over steps until `until`.
    void serve(Clock::time_point until, const DecoderLoop::Execute &execute)
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (!m_cv.wait_until(lock, until, [this] { return m_notifications > 0; }))
                return;
            --m_notifications;
            lock.unlock();
            m_loop.runPendingStep(execute);
        }
    }

    // Runs handed-over steps until the loop has finished a pass at `now` or later (on a clock
    // that only the test moves).
    void serveUntilPass(qint64 now, const DecoderLoop::Execute &execute)
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_notifications > 0 || m_passedAt >= now; });
            if (m_notifications == 0)
                return;
            --m_notifications;
            lock.unlock();
            m_loop.runPendingStep(execute);
        }
    }

    void passDone(qint64 now)
    {
        {
            std::lock_guard lock(m_mutex);
            m_passedAt = now;
        }
        m_cv.notify_all();
    }

    // Waits until a step has been published and not run.
    bool waitForNotification(Clock::duration timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [this] { return m_notifications > 0; });
    }

private:
    DecoderLoop &m_loop;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_notifications = 0;
    qint64 m_passedAt = -1;
};

// A key change as the key handlers make it: through the protocol, then a wake-up.
void keyDown(KeyingProtocol &protocol, DecoderLoop &loop)
{
    protocol.press(KeyingState::now());
    loop.wake();
}

void keyUp(KeyingProtocol &protocol, DecoderLoop &loop)
{
    protocol.release(KeyingState::now());
    loop.wake();
}

} // namespace

class TestDecoderThreads : public QObject
{
    Q_OBJECT
private slots:
    void keyedCharacterDecodesOnRealThreads();
    void stopWithdrawsAStepTheGuiNeverRuns();
    void stepMayStopTheLoopItRunsFor();
    void keyChangesRaceTheDecoder();
};

void TestDecoderThreads::keyedCharacterDecodesOnRealThreads()
{
    // The loop on its own thread, on a clock the test moves in 10 ms steps: every decision
    // falls in its window however slow the machine is.
    DecoderSettings settings;
    settings.TimeMode = 1;
    settings.DotTime = 30;
    settings.DashTime = 200;
    settings.RejectTime = 900;
    settings.CharGapTime = 600;
    settings.WordGapTime = 1200;
    constexpr qint64 Ms = 1000000;
    std::atomic<qint64> clock{1000 * Ms};
    KeyingState state;
    KeyingProtocol protocol(state);
    protocol.start(clock, settings);
    DecoderLoop loop(state, settings);
    loop.setClock([&clock] { return clock.load(); });
    FakeGui gui(loop);
    loop.setPassDone([&gui](qint64 now) { gui.passDone(now); });
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes("A .-\n");

    QString element, memo;
    const DecoderLoop::Execute execute = [&](const DecoderStep &s) {
        switch (s.kind) {
        case DecoderStep::ClearCodeElement:
            element.clear();
            break;
        case DecoderStep::ShowCodeElement:
            if (protocol.isCurrentPress(s.interval))
                element = s.text;
            break;
        case DecoderStep::AppendWordSpace:
            memo += KeyingProtocol::WordSpaceAfter(memo);
            break;
        case DecoderStep::DecodeCollectedCode:
            if (const auto text = protocol.decodeCollectedCode(dictionary, {}))
                memo += *text;
            break;
        default:
            break;
        }
    };
    QStringList shown; // the element box at each key change
    // Moves the clock to `untilMs` in 10 ms steps, serving every step due on the way.
    auto runTo = [&](qint64 untilMs) {
        while (clock < untilMs * Ms) {
            clock += 10 * Ms;
            loop.wake();
            gui.serveUntilPass(clock, execute);
        }
    };

    std::thread worker([&loop] { loop.run(); });
    runTo(1050);
    protocol.press(clock); // a dot: 100 ms
    runTo(1150);
    shown << element;
    protocol.release(clock);
    element.clear();
    runTo(1350);
    protocol.press(clock); // a dash: 500 ms
    runTo(1850);
    shown << element;
    protocol.release(clock);
    element.clear();
    runTo(1850 + 590); // just before the character gap
    const QString beforeGap = memo;
    runTo(1850 + 1600); // past the character and the word gap
    loop.requestStop();
    worker.join();

    QCOMPARE(shown, QStringList({".", "-"}));
    QCOMPARE(beforeGap, QString());
    QCOMPARE(protocol.collectedCode(), QString());
    QCOMPARE(memo, QStringLiteral("A "));
}

void TestDecoderThreads::stopWithdrawsAStepTheGuiNeverRuns()
{
    KeyingState state;
    KeyingProtocol(state).start(KeyingState::now(), DecoderSettings{});
    DecoderLoop loop(state, DecoderSettings{});
    FakeGui gui(loop);
    std::atomic<int> ran{0};
    std::thread worker([&loop] { loop.run(); });
    // The first step (clearing the element box) is published at once; nobody runs it.
    QVERIFY(gui.waitForNotification(10s));
    loop.requestStop();
    worker.join(); // returns: the worker no longer waits for the GUI thread
    QVERIFY(!loop.runPendingStep([&ran](const DecoderStep &) { ++ran; }));
    QCOMPARE(ran.load(), 0);
}

void TestDecoderThreads::stepMayStopTheLoopItRunsFor()
{
    KeyingState state;
    DecoderSettings settings;
    settings.TimeMode = 1;
    settings.ExtOffTime = 20;
    settings.ExtOffCommand = QStringLiteral("fails");
    KeyingProtocol(state).start(KeyingState::now(), settings);
    DecoderLoop loop(state, settings);
    FakeGui gui(loop);
    std::atomic<int> commands{0};
    std::thread worker([&loop] { loop.run(); });
    // As a failed command does: the step asks the loop to end, and returns.
    gui.serve(Clock::now() + 500ms, [&](const DecoderStep &s) {
        if (s.kind == DecoderStep::RunExtCommand) {
            ++commands;
            loop.requestStop();
        }
    });
    worker.join();
    QCOMPARE(commands.load(), 1);
    QVERIFY(loop.stopRequested());
}

void TestDecoderThreads::keyChangesRaceTheDecoder()
{
    DecoderSettings settings;
    settings.TimeMode = 1;
    settings.DotTime = 1;
    settings.DashTime = 2;
    settings.RejectTime = 3;
    settings.CharGapTime = 1;
    settings.WordGapTime = 2;
    settings.LabelsUpdateTime = 1;
    settings.ExtOnTime = 2;
    settings.ExtOffTime = 3;
    settings.ExtOnCommand = QStringLiteral("on");
    settings.ExtOffCommand = QStringLiteral("off");
    for (int round = 0; round < 10; ++round) {
        // Every other round with speed tracking: the protocol then publishes its thresholds
        // from the keying thread while the decoder reads them.
        settings.SpeedTracking = round % 2 == 1;
        settings.StartWpm = 60;
        KeyingState state;
        KeyingProtocol protocol(state);
        protocol.start(KeyingState::now(), settings);
        DecoderLoop loop(state, settings);
        FakeGui gui(loop);
        std::atomic<bool> keying{true};
        std::atomic<int> steps{0};
        std::thread worker([&loop] { loop.run(); });
        // Key changes from another thread as fast as it can make them.
        std::thread keyer([&] {
            bool down = false;
            while (keying.load()) {
                down ? keyUp(protocol, loop) : keyDown(protocol, loop);
                down = !down;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        gui.serve(Clock::now() + 60ms, [&steps](const DecoderStep &) { ++steps; });
        loop.requestStop();
        worker.join();
        keying = false;
        keyer.join();
        QVERIFY(steps.load() > 0);
    }
}

QTEST_GUILESS_MAIN(TestDecoderThreads)
#include "tst_decoder_threads.moc"
