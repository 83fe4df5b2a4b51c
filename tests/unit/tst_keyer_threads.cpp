// The keyer loop on its own thread, on a clock the test moves: paddle changes from another
// thread, each element scheduled ahead of its start, then reported started and ended at its
// exact times. Also built with ThreadSanitizer.
#include "QtTsanSuppressions.h"

#include "morse/KeyerLoop.h"

#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr qint64 Ms = 1000000;
using Element = IambicKeyer::Element;

// The test's side: a clock it moves and waits on, and the log of what the loop reported.
class Driver
{
public:
    explicit Driver(KeyerLoop &loop) : m_loop(loop)
    {
        loop.setClock([this] { return m_clock.load(); });
        loop.setPassDone([this](qint64 now) {
            {
                std::lock_guard lock(m_mutex);
                m_passedAt = now;
            }
            m_cv.notify_all();
        });
        auto log = [this](const char *what) {
            return [this, what](const IambicKeyer::Sent &s) {
                std::lock_guard lock(m_mutex);
                m_log << QStringLiteral("%1 %2%3-%4 at %5")
                             .arg(QLatin1String(what))
                             .arg(QChar(s.element == Element::Dot ? u'.' : u'-'))
                             .arg(s.start / Ms)
                             .arg(s.end / Ms)
                             .arg(m_clock.load() / Ms);
            };
        };
        loop.onScheduled(log("scheduled"));
        loop.onStarted(log("started"));
        loop.onEnded(log("ended"));
    }

    // Moves the clock to `ms` one millisecond at a time, waiting for the loop's pass at each.
    void runTo(qint64 ms)
    {
        while (m_clock.load() < ms * Ms) {
            m_clock += Ms;
            m_loop.wake();
            waitForPass();
        }
    }
    void paddle(Element which, bool down)
    {
        m_loop.paddle(which, down);
        waitForPass();
    }
    QStringList log()
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    void waitForPass()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_passedAt >= m_clock.load(); });
        m_passedAt = -1;
    }

    KeyerLoop &m_loop;
    std::atomic<qint64> m_clock{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    qint64 m_passedAt = -1;
    QStringList m_log;
};

} // namespace

class TestKeyerThreads : public QObject
{
    Q_OBJECT
private slots:
    void elementsAreReportedAtTheirTimes();
    void squeezeInModeB();
};

void TestKeyerThreads::elementsAreReportedAtTheirTimes()
{
    // 20 WPM, decisions 2 ms ahead: a dot keyed alone, then a dash pressed in its space.
    KeyerLoop loop(IambicKeyer::Mode::A, 60 * Ms, 2 * Ms);
    Driver driver(loop);
    std::thread worker([&loop] { loop.run(); });
    driver.runTo(5);
    driver.paddle(Element::Dot, true);
    driver.runTo(20);
    driver.paddle(Element::Dot, false);
    driver.runTo(90);
    driver.paddle(Element::Dash, true);
    driver.runTo(100);
    driver.paddle(Element::Dash, false);
    driver.runTo(400);
    loop.requestStop();
    worker.join();
    QCOMPARE(driver.log(), QStringList({"scheduled .5-65 at 5", "started .5-65 at 5",
                                        "ended .5-65 at 65", "scheduled -125-305 at 123",
                                        "started -125-305 at 125", "ended -125-305 at 305"}));
}

void TestKeyerThreads::squeezeInModeB()
{
    KeyerLoop loop(IambicKeyer::Mode::B, 60 * Ms, 2 * Ms);
    Driver driver(loop);
    std::thread worker([&loop] { loop.run(); });
    driver.paddle(Element::Dot, true);
    driver.runTo(10);
    driver.paddle(Element::Dash, true);
    driver.runTo(180);
    driver.paddle(Element::Dot, false);
    driver.paddle(Element::Dash, false);
    driver.runTo(600);
    loop.requestStop();
    worker.join();
    QStringList started;
    for (const QString &line : driver.log())
        if (line.startsWith(QLatin1String("started")))
            started << line;
    QCOMPARE(started, QStringList({"started .0-60 at 0", "started -120-300 at 120",
                                   "started .360-420 at 360"}));
}

QTEST_GUILESS_MAIN(TestKeyerThreads)
#include "tst_keyer_threads.moc"
