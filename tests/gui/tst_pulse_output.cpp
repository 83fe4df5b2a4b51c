// The PulseAudio player: without a reachable server it reports failure at once (the program
// then falls back to SDL) and stays a harmless no-op; with a server (a private daemon with a
// null sink, when pulseaudio is installed) a tone reaches the sink, the stream corks once the
// tone has stopped, and a tone played on the corked stream sounds again.
#include "platform/app/PulseAudioOutput.h"
#include "sound/ToneBuilder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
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
class PrivateServer
{
public:
    bool start(QString &why)
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString recorder = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (daemon.isEmpty() || recorder.isEmpty() || !m_dir.isValid()) {
            why = QStringLiteral("pulseaudio and parec are not installed");
            return false;
        }
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = m_dir.filePath(QStringLiteral("pulse.socket"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_daemon.setProcessEnvironment(env);
        // The daemon's output stays with this test (not the test runner's pipe), and it dies
        // with the test, so a failing test never leaves a server running.
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        for (QProcess *p : {&m_daemon, &m_recorder})
            endWithParent(*p);
        m_daemon.start(daemon,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-null-sink sink_name=tst rate=48000 "
                                       "channels=1"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                       "socket=") +
                            socket});
        if (!m_daemon.waitForStarted()) {
            why = QStringLiteral("pulseaudio did not start");
            return false;
        }
        m_server = QStringLiteral("unix:") + socket;
        env.insert(QStringLiteral("PULSE_SERVER"), m_server);
        m_recorder.setProcessEnvironment(env);
        // The daemon opens its socket a little after it starts; parec fails until then.
        for (int attempt = 0; attempt < 100 && m_recorder.state() != QProcess::Running; ++attempt) {
            if (QFile::exists(socket)) {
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

    ~PrivateServer()
    {
        for (QProcess *p : {&m_recorder, &m_daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    const QString &server() const { return m_server; }

    // Everything recorded so far.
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
    QProcess m_daemon;
    QProcess m_recorder;
    QString m_server;
    QByteArray m_bytes;
    std::vector<float> m_samples;
};

int soundingSamples(const std::vector<float> &s, size_t from)
{
    int n = 0;
    for (size_t i = from; i < s.size(); ++i)
        n += s[i] != 0.0f;
    return n;
}

// Rising zero crossings over the sounding part after `from`: the tone's periods.
int risingCrossings(const std::vector<float> &s, size_t from)
{
    int n = 0;
    for (size_t i = from + 1; i < s.size(); ++i)
        n += s[i - 1] < 0.0f && s[i] >= 0.0f;
    return n;
}

} // namespace

class TestPulseOutput : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void unreachableServerFailsAtOnce_data();
    void unreachableServerFailsAtOnce();
    void tonePlaysCorksAndPlaysAgain();

private:
    QByteArray m_savedServer;
};

void TestPulseOutput::init()
{
#if !KEYWREN_HAVE_PULSE
    QSKIP("built without PulseAudio");
#endif
    m_savedServer = qgetenv("PULSE_SERVER");
}

void TestPulseOutput::cleanup()
{
    if (m_savedServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_savedServer);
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

void TestPulseOutput::tonePlaysCorksAndPlaysAgain()
{
    PrivateServer server;
    QString why;
    if (!server.start(why))
        QSKIP(qPrintable(why));
    qputenv("PULSE_SERVER", server.server().toUtf8());

    PulseAudioOutput output;
    QVERIFY2(output.isOpen(), output.failure().c_str());
    QCOMPARE(output.rate(), SinkRate); // the sink's own rate: no resampler in the server
    QVERIFY(output.isCorked());

    // A held key: the looped side tone sounds, then stops and the stream corks.
    output.play(toneImage(900, 50), true);
    QVERIFY(!output.isCorked());
    QTRY_VERIFY_WITH_TIMEOUT(soundingSamples(server.recording(), 0) > SinkRate / 10, 5000);
    output.stopAll();
    QTRY_VERIFY_WITH_TIMEOUT(output.isCorked(), 5000);
    QTest::qWait(300); // let the recording catch up with the corked stream
    const std::vector<float> &first = server.recording();
    QVERIFY(!first.empty());
    const size_t mark = first.size();
    // The stop took effect: the end of the recording is silent.
    QCOMPARE(soundingSamples(first, mark - qMin<size_t>(mark, SinkRate / 10)), 0);

    // A tone on the corked stream: it uncorks and sounds in full, then corks again.
    const ToneImage once = toneImage(1000, 50);
    output.play(once, false);
    QTRY_VERIFY_WITH_TIMEOUT(output.isCorked(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(soundingSamples(server.recording(), mark) >= SinkRate * 45 / 1000,
                             5000);
    QTest::qWait(200);
    const std::vector<float> &second = server.recording();
    const int sounding = soundingSamples(second, mark);
    QVERIFY2(sounding <= SinkRate * 55 / 1000, qPrintable(QString::number(sounding)));
    const int periods = risingCrossings(second, mark);
    QVERIFY2(periods >= 48 && periods <= 52, qPrintable(QString::number(periods)));
    QCOMPARE(output.tonesStarted(), std::uint64_t(2));
}

QTEST_MAIN(TestPulseOutput)
#include "tst_pulse_output.moc"
