// The decoder loop on real threads: a std::thread runs the loop, which alone owns the keying
// state; key events come in through its mailbox from other threads, the test thread plays the
// GUI thread (it empties the outbox in order). Also built with ThreadSanitizer, which checks the
// mailbox, the outbox and the published snapshot for data races.
#include "QtTsanSuppressions.h"

#include "morse/DecoderLoop.h"
#include "morse/MorseDictionary.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
constexpr qint64 Ms = 1000000;

// What the window makes of the display steps: the element box, the collected code and the
// memo.
struct FakeWindow
{
    QString element, code, memo;
    void show(const QList<DisplayStep> &steps)
    {
        for (const DisplayStep &s : steps) {
            switch (s.kind) {
            case DisplayStep::ShowElement:
                element = s.text;
                break;
            case DisplayStep::ClearElement:
                element.clear();
                break;
            case DisplayStep::ShowCollectedCode:
                code = s.text;
                break;
            case DisplayStep::AppendText:
                memo += s.text;
                break;
            case DisplayStep::AppendWordSpace:
                if (!memo.isEmpty() && !memo.endsWith(u' '))
                    memo += u' ';
                break;
            default:
                break;
            }
        }
    }
};

// Millisecond thresholds far from the lengths keyed below: a dot from 5 ms, a dash from 30,
// rejected from 200; the character ends after 40 ms up, the word after 100.
DecoderSettings fastSettings()
{
    DecoderSettings s;
    s.TimeMode = 1;
    s.DotTime = 5;
    s.DashTime = 30;
    s.RejectTime = 200;
    s.CharGapTime = 40;
    s.WordGapTime = 100;
    s.ExtOnTime = 60000;
    s.ExtOffTime = 60000;
    s.LabelsUpdateTime = 5;
    return s;
}

TMorseCodesArray paris()
{
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes("P .--.\nA .-\nR .-.\nI ..\nS ...\nN -.\n");
    return dictionary;
}

// The press and release events of `codes` (one character each) keyed from `start`: dots of
// 10 ms, dashes of 50, 10 ms between elements and 60 between characters. Each event carries the
// index of its character in `number` until posted.
QList<KeyingEvent> keyedEvents(const QStringList &codes, qint64 start)
{
    QList<KeyingEvent> events;
    qint64 t = start;
    for (int c = 0; c < codes.size(); ++c) {
        for (const QChar element : codes[c]) {
            KeyingEvent press;
            press.kind = KeyingEvent::Press;
            press.at = t;
            press.number = quint64(c);
            t += (element == u'-' ? 50 : 10) * Ms;
            KeyingEvent release = press;
            release.kind = KeyingEvent::Release;
            release.at = t;
            events << press << release;
            t += 10 * Ms;
        }
        t += 50 * Ms;
    }
    return events;
}

// The loop on a clock that only the test moves: the test waits for the pass at each reading.
class ManualClock
{
public:
    explicit ManualClock(DecoderLoop &loop) : m_loop(loop)
    {
        loop.setClock([this] { return m_now.load(); });
        loop.setPassDone([this](qint64 now) {
            {
                std::lock_guard lock(m_mutex);
                m_passedAt = now;
            }
            m_cv.notify_all();
        });
    }
    qint64 now() const { return m_now; }
    // Moves the clock to `t` and waits until the loop has made its pass there.
    void moveTo(qint64 t)
    {
        m_now = t;
        m_loop.wake();
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_passedAt >= t; });
    }
    // Moves the clock to `untilMs` in 5 ms steps.
    void runTo(qint64 untilMs)
    {
        while (m_now < untilMs * Ms)
            moveTo(m_now + 5 * Ms);
    }

private:
    DecoderLoop &m_loop;
    std::atomic<qint64> m_now{1000 * Ms};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    qint64 m_passedAt = -1;
};

} // namespace

class TestDecoderThreads : public QObject
{
    Q_OBJECT
private slots:
    void keyedCharacterDecodesOnRealThreads();
    void lateDecoderDecidesInTheOrderOfTheEvents();
    void stopNeverWaitsForTheGui();
    void keyingStormDecodesTheMessage();
};

void TestDecoderThreads::keyedCharacterDecodesOnRealThreads()
{
    // Every decision falls in its window however slow the machine is: the clock moves only
    // when the test says so.
    const TMorseCodesArray dictionary = paris();
    DecoderLoop loop(fastSettings(), dictionary);
    ManualClock clock(loop);
    loop.start();
    FakeWindow window;
    QStringList shown; // the element box just before each release
    std::thread worker([&loop] { loop.run(); });
    const auto key = [&](KeyingEvent::Kind kind) {
        KeyingEvent event;
        event.kind = kind;
        loop.post(event);          // stamped with the clock's reading
        clock.moveTo(clock.now()); // the pass that takes it in
        window.show(loop.takeSteps());
    };
    clock.runTo(1050);
    key(KeyingEvent::Press); // a dot: 10 ms
    clock.runTo(1060);
    window.show(loop.takeSteps());
    shown << window.element;
    key(KeyingEvent::Release);
    clock.runTo(1080);
    key(KeyingEvent::Press); // a dash: 50 ms
    clock.runTo(1130);
    window.show(loop.takeSteps());
    shown << window.element;
    key(KeyingEvent::Release);
    clock.runTo(1130 + 35); // just before the character gap
    window.show(loop.takeSteps());
    const QString codeBeforeGap = window.code;
    const QString memoBeforeGap = window.memo;
    clock.runTo(1130 + 150); // past the character and the word gap
    loop.requestStop();
    worker.join();
    window.show(loop.takeSteps());

    QCOMPARE(shown, QStringList({".", "-"}));
    QCOMPARE(codeBeforeGap, QStringLiteral(".-"));
    QCOMPARE(memoBeforeGap, QString());
    QCOMPARE(window.code, QString());
    QCOMPARE(window.memo, QStringLiteral("A "));
    QCOMPARE(loop.snapshot().seen, quint64(4));
}

void TestDecoderThreads::lateDecoderDecidesInTheOrderOfTheEvents()
{
    // A dash, 10 ms of silence, a dot: "N". The decoder looks only after the whole character
    // and more: had it seen the silence after the dash grow past the character gap before the
    // dot, it would have ended a "T" there. Taking the events in at their times, it ends no
    // character before the dot.
    const TMorseCodesArray dictionary = paris();
    DecoderLoop loop(fastSettings(), dictionary);
    ManualClock clock(loop);
    loop.start();
    std::thread worker([&loop] { loop.run(); });
    const qint64 t0 = clock.now() + 10 * Ms;
    for (KeyingEvent event : keyedEvents({QStringLiteral("-.")}, t0))
        loop.post(event);
    clock.moveTo(t0 + 300 * Ms);
    clock.moveTo(t0 + 310 * Ms); // the word gap, once the character has ended
    loop.requestStop();
    worker.join();
    FakeWindow window;
    window.show(loop.takeSteps());
    QCOMPARE(window.memo, QStringLiteral("N "));
}

void TestDecoderThreads::stopNeverWaitsForTheGui()
{
    // Nobody empties the outbox: the worker still ends at once when asked, and the steps it
    // made wait for the GUI thread.
    const TMorseCodesArray dictionary = paris();
    DecoderSettings settings = fastSettings();
    settings.DashTime = 60000; // however long the press lasts on a loaded machine: a dot
    settings.RejectTime = 120000;
    DecoderLoop loop(settings, dictionary);
    loop.start();
    std::thread worker([&loop] { loop.run(); });
    KeyingEvent press;
    loop.post(press);
    std::this_thread::sleep_for(50ms); // a dot and a hold time or two are due meanwhile
    loop.requestStop();
    worker.join();
    KeyingEvent release;
    release.kind = KeyingEvent::Release;
    loop.post(release);
    loop.finish(); // the release that came before the stop was handled adds its dot
    FakeWindow window;
    window.show(loop.takeSteps());
    QCOMPARE(window.code, QStringLiteral("."));
    QVERIFY(!loop.snapshot().state.OnActive);
}

void TestDecoderThreads::keyingStormDecodesTheMessage()
{
    // Rounds of Start, keying and Stop on the real clock, each with settings applied afresh.
    // The message's key events are posted from three threads at once, each a little ahead of
    // its time; meanwhile other threads read the published snapshot and wake the loop, and the
    // test thread empties the outbox. The text decoded is the message whatever the threads'
    // order and however late the loop wakes: a whole round gives all of it, a round stopped
    // early gives its beginning.
    const TMorseCodesArray dictionary = paris();
    const QStringList codes = {QStringLiteral(".--."), QStringLiteral(".-"), QStringLiteral(".-."),
                               QStringLiteral(".."), QStringLiteral("...")};
    constexpr int Posters = 3;
    for (int round = 0; round < 6; ++round) {
        DecoderSettings settings = fastSettings();
        settings.LabelsUpdateTime = 1 + round % 3; // applied: another pace of hold-time steps
        DecoderLoop loop(settings, dictionary);
        FakeWindow window;
        std::atomic<bool> notified{false};
        loop.setNotify([&notified] { notified = true; });
        loop.start();
        std::thread worker([&loop] { loop.run(); });

        const QList<KeyingEvent> events = keyedEvents(codes, KeyingState::now() + 200 * Ms);
        std::vector<std::thread> threads;
        for (int p = 0; p < Posters; ++p)
            threads.emplace_back([&loop, &events, p] {
                for (KeyingEvent event : events)
                    if (int(event.number) % Posters == p)
                        loop.post(event);
            });
        std::atomic<bool> storming{true};
        std::atomic<quint64> seenMost{0};
        threads.emplace_back([&] {
            while (storming) {
                const KeyingSnapshot s = loop.snapshot();
                seenMost = std::max(seenMost.load(), s.seen);
                loop.wake();
            }
        });
        const bool whole = round % 2 == 0;
        const qint64 end = whole ? events.constLast().at + 200 * Ms : events[10].at + 5 * Ms;
        while (KeyingState::now() < end) {
            if (notified.exchange(false))
                window.show(loop.takeSteps());
            std::this_thread::sleep_for(1ms);
        }
        loop.requestStop();
        worker.join();
        loop.finish();
        storming = false;
        for (std::thread &t : threads)
            t.join();
        window.show(loop.takeSteps());

        if (whole) {
            QCOMPARE(window.memo, QStringLiteral("PARIS "));
            QVERIFY(loop.snapshot().state.OffActive);
            QCOMPARE(loop.snapshot().collectedCode, QString());
        } else {
            QVERIFY2(QStringLiteral("PARIS ").startsWith(window.memo), qPrintable(window.memo));
            QVERIFY2(window.memo.size() >= 1, "the first character was keyed whole");
        }
        QVERIFY(seenMost.load() <= quint64(events.size()));
    }
}

QTEST_GUILESS_MAIN(TestDecoderThreads)
#include "tst_decoder_threads.moc"
