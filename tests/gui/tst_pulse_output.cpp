// The PulseAudio player on a private daemon with a null sink: without a reachable server it
// reports failure at once (the program then falls back to SDL); on a server, a tone played
// right after opening sounds in full and a looped one stops when told, each with one start;
// and when the daemon is killed and started again under the player, the player plays through
// its fallback meanwhile, reconnects by itself and sounds again.
#include "platform/app/PulseAudioOutput.h"
#include "sound/ToneBuilder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

constexpr int SinkRate = 48000;

ToneImage toneImage(int frequency, int lengthMs)
{
    return std::make_shared<const QByteArray>(
        MakeToneImage(QString::number(frequency), QStringLiteral("60"), lengthMs));
}

// Makes a child process end when this process ends, however it ends.
void endWithParent(QProcess &process)
{
#ifdef Q_OS_LINUX
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}

// A private PulseAudio daemon with one null sink at 48 kHz mono, and a parec on its monitor.
// It can be killed and started again on the same socket.
class PrivateServer
{
public:
    PrivateServer()
    {
        m_runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = m_dir.filePath(QStringLiteral("pulse.socket"));
        m_server = QStringLiteral("unix:") + m_socket;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        env.insert(QStringLiteral("PULSE_SERVER"), m_server);
        for (QProcess *p : {&m_daemon, &m_recorder}) {
            p->setProcessEnvironment(env);
            endWithParent(*p);
        }
        // The daemon's output stays with this test (not the test runner's pipe).
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    }

    ~PrivateServer() { kill(); }

    bool start(QString &why)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString recorder = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (daemon.isEmpty() || recorder.isEmpty() || !m_dir.isValid()) {
            why = QStringLiteral("pulseaudio and parec are not installed (scripts/setup)");
            return false;
        }
        m_daemon.start(daemon,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-null-sink sink_name=tst rate=48000 "
                                       "channels=1"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                       "socket=") +
                            m_socket});
        if (!m_daemon.waitForStarted()) {
            why = QStringLiteral("pulseaudio did not start");
            return false;
        }
        m_bytes.clear();
        // The daemon opens its socket a little after it starts; parec fails until then.
        for (int attempt = 0; attempt < 100 && m_recorder.state() != QProcess::Running; ++attempt) {
            if (QFile::exists(m_socket)) {
                m_recorder.start(recorder,
                                 {QStringLiteral("-d"), QStringLiteral("tst.monitor"),
                                  QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                                  QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                                  QStringLiteral("--latency-msec=5")});
                if (m_recorder.waitForStarted() && !m_recorder.waitForFinished(200))
                    break;
            }
            QTest::qWait(100);
        }
        if (m_recorder.state() != QProcess::Running) {
            why = QStringLiteral("parec could not record the null sink");
            return false;
        }
        return true;
    }

    // Kills the daemon as a crash would (its socket file stays behind), and the recorder.
    void kill()
    {
        for (QProcess *p : {&m_recorder, &m_daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    const QString &server() const { return m_server; }

    // Everything recorded since the daemon last started.
    const std::vector<float> &recording()
    {
        m_bytes += m_recorder.readAllStandardOutput();
        m_samples.resize(size_t(m_bytes.size()) / sizeof(float));
        if (!m_samples.empty())
            std::memcpy(m_samples.data(), m_bytes.constData(), m_samples.size() * sizeof(float));
        return m_samples;
    }

private:
    QTemporaryDir m_dir;
    QString m_runtime;
    QString m_socket;
    QString m_server;
    QProcess m_daemon;
    QProcess m_recorder;
    QByteArray m_bytes;
    std::vector<float> m_samples;
};

struct Sound
{
    int starts = 0;   // stretches of sound, split by a millisecond of silence
    int sounding = 0; // samples that are not silent
};

Sound soundIn(const std::vector<float> &s, size_t from = 0)
{
    Sound sound;
    size_t quiet = SIZE_MAX;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == 0.0f) {
            if (quiet != SIZE_MAX)
                ++quiet;
            continue;
        }
        if (quiet == SIZE_MAX || quiet > size_t(SinkRate / 1000))
            ++sound.starts;
        quiet = 0;
        ++sound.sounding;
    }
    return sound;
}

// Stands in for the SDL fallback: counts what reaches it, from any thread.
class CountingOutput : public AudioOutput
{
public:
    std::atomic<int> plays{0};
    std::atomic<int> stops{0};
    void play(const ToneImage &, bool) override { ++plays; }
    void stopAll() override { ++stops; }
};

} // namespace

class TestPulseOutput : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unreachableServerFailsAtOnce_data();
    void unreachableServerFailsAtOnce();
    void tonesRightAfterOpening();
    void serverRestartsUnderThePlayer();

private:
    bool startServer(PrivateServer &server);
    QByteArray m_savedServer;
};

void TestPulseOutput::init()
{
    m_savedServer = qgetenv("PULSE_SERVER");
}

void TestPulseOutput::cleanup()
{
    if (m_savedServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_savedServer);
}

bool TestPulseOutput::startServer(PrivateServer &server)
{
    QString why;
    if (!server.start(why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    qputenv("PULSE_SERVER", server.server().toUtf8());
    return true;
}

void TestPulseOutput::unreachableServerFailsAtOnce_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::newRow("socket file missing") << QByteArray("unix:/nonexistent/keywren/pulse.socket");
    QTest::newRow("nothing listening on the TCP port") << QByteArray("tcp:127.0.0.1:9");
    QTest::newRow("unparsable server address") << QByteArray("unix:");
}

void TestPulseOutput::unreachableServerFailsAtOnce()
{
    QFETCH(QByteArray, server);
    qputenv("PULSE_SERVER", server);
    PulseAudioOutput output; // a hang here ends the test by CTest's time-out
    QVERIFY(!output.isOpen());
    QVERIFY(!output.failure().empty());
    // Calls on a player that never opened are harmless: the program may make them anyway.
    const ToneImage tone = toneImage(900, 50);
    output.play(tone, true);
    output.stopAll();
    output.play(nullptr, false);
    QCOMPARE(output.tonesStarted(), std::uint64_t(0));
}

void TestPulseOutput::tonesRightAfterOpening()
{
    PrivateServer server;
    QVERIFY(startServer(server));
    PulseAudioOutput output;
    QVERIFY2(output.isOpen(), output.failure().c_str());
    QCOMPARE(output.rate(), SinkRate); // the sink's own rate: no resampler in the server

    // The first tone after opening, played once: all of it, in one piece.
    output.play(toneImage(1000, 50), false);
    QTRY_COMPARE_WITH_TIMEOUT(output.tonesStarted(), std::uint64_t(1), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(soundIn(server.recording()).sounding >= SinkRate * 45 / 1000, 5000);
    QTest::qWait(200); // whatever else would follow it
    Sound first = soundIn(server.recording());
    QCOMPARE(first.starts, 1);
    QVERIFY2(first.sounding <= SinkRate * 51 / 1000, qPrintable(QString::number(first.sounding)));

    // A held key: the looped tone sounds until it is stopped, then nothing follows.
    const size_t mark = server.recording().size();
    output.play(toneImage(900, 50), true);
    QTRY_VERIFY_WITH_TIMEOUT(soundIn(server.recording(), mark).sounding > SinkRate / 5, 5000);
    output.stopAll();
    QTest::qWait(300);
    const std::vector<float> &after = server.recording();
    QCOMPARE(soundIn(after, mark).starts, 1);
    QCOMPARE(soundIn(after, after.size() - SinkRate / 10).sounding, 0);
    QCOMPARE(output.tonesStarted(), std::uint64_t(2));
}

void TestPulseOutput::serverRestartsUnderThePlayer()
{
    PrivateServer server;
    QVERIFY(startServer(server));
    CountingOutput *fallback = nullptr;
    PulseAudioOutput output([&fallback] {
        auto made = std::make_unique<CountingOutput>();
        fallback = made.get();
        return made;
    });
    QVERIFY2(output.isOpen(), output.failure().c_str());

    server.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!output.isOpen(), 10000);
    // Keying while the server is away reaches the fallback, and never blocks.
    const ToneImage tone = toneImage(900, 50);
    output.play(tone, true);
    output.stopAll();
    QVERIFY(fallback);
    QCOMPARE(fallback->plays.load(), 1);

    QVERIFY(startServer(server));
    QTRY_VERIFY_WITH_TIMEOUT(output.isOpen(), 15000);
    QCOMPARE(output.reconnections(), 1);
    QVERIFY(fallback->stops.load() >= 2); // the key-up, and the hand-back to the stream

    // The press and release given while the server was away left nothing to play; a new tone
    // sounds, in full.
    output.play(toneImage(1000, 50), false);
    QTRY_VERIFY_WITH_TIMEOUT(soundIn(server.recording()).sounding >= SinkRate * 45 / 1000, 5000);
    QTest::qWait(200);
    const Sound again = soundIn(server.recording());
    QCOMPARE(again.starts, 1);
    QVERIFY2(again.sounding <= SinkRate * 51 / 1000, qPrintable(QString::number(again.sounding)));
    QCOMPARE(fallback->plays.load(), 1);
}

QTEST_MAIN(TestPulseOutput)
#include "tst_pulse_output.moc"
