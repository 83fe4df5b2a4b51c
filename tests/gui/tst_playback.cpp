// The two play commands through their handlers: status texts, Start disabled, busy cursor,
// the tones in order, Esc, and settings applied or the window closed while a playback runs.
#include "AppFixture.h"
#include "localization/UIStrings.h"
#include "platform/app/SdlAudioOutput.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Records what the program asks of the player, from any thread, and passes it on.
class RecordingOutput : public AudioOutput
{
public:
    struct Event
    {
        bool play;
        const QByteArray *image;
        bool loop;
    };
    // Passes everything on to `next` from now on (null: to nobody).
    void forwardTo(AudioOutput *next)
    {
        QMutexLocker lock(&m_mutex);
        m_next = next;
    }
    void play(const ToneImage &image, bool loop) override
    {
        AudioOutput *next = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            m_events.append({true, image.get(), loop});
            next = m_next;
        }
        if (next)
            next->play(image, loop);
    }
    void stopAll() override
    {
        AudioOutput *next = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            m_events.append({false, nullptr, false});
            next = m_next;
        }
        if (next)
            next->stopAll();
    }
    QList<Event> events()
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    // The images started, named "dot", "dash" or "other", joined by spaces.
    QString tones(const QByteArray *dot, const QByteArray *dash)
    {
        QStringList names;
        for (const Event &e : events())
            if (e.play)
                names << (e.image == dot    ? QStringLiteral("dot")
                          : e.image == dash ? QStringLiteral("dash")
                                            : QStringLiteral("other"));
        return names.join(u' ');
    }

private:
    AudioOutput *m_next = nullptr;
    QMutex m_mutex;
    QList<Event> m_events;
};

} // namespace

class TestPlayback : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void handlers_data();
    void handlers();
    void escapeCancelsAtOnce();
    void secondPlayCommandIsIgnored();
    void settingsAppliedWhilePlayingAndKeying();
    void closingWindowCancelsPlayback();

private:
    void useTimes(const QString &dash = QStringLiteral("90"));

    RecordingOutput *m_output = nullptr;
    AppFixture *m_fixture = nullptr;
    KeywrenApp *m_app = nullptr;
    TfMain *m_main = nullptr;
};

void TestPlayback::init()
{
    m_output = new RecordingOutput;
    m_fixture = new AppFixture(m_output);
    m_app = m_fixture->app.get();
    m_main = &m_app->fMain;
    m_app->MorseCodes.loadFromBytes("A .-\nE .\nT -\n");
    useTimes();
}

void TestPlayback::cleanup()
{
    delete m_fixture;
    delete m_output;
}

// Milliseconds mode: dot 30, dash as given, element gap 30, character gap 60, word gap 150.
void TestPlayback::useTimes(const QString &dash)
{
    m_app->params.SetParam(prmTimeMode, QStringLiteral("1"));
    m_app->params.SetParam(prmDotOnTime, QStringLiteral("30"));
    m_app->params.SetParam(prmDashOnTime, dash);
    m_app->params.SetParam(prmRejectOnTime, QStringLiteral("30"));
    m_app->params.SetParam(prmCharGapOffTime, QStringLiteral("60"));
    m_app->params.SetParam(prmWordGapOffTime, QStringLiteral("150"));
    m_app->tones.RebuildToneImages(m_app->params);
}

void TestPlayback::handlers_data()
{
    QTest::addColumn<bool>("isMorse");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("tones");

    QTest::newRow("text A plays dot then dash")
        << false << QStringLiteral("A") << QStringLiteral("dot dash");
    QTest::newRow("text with a space and an unknown sign")
        << false << QStringLiteral("E ?T") << QStringLiteral("dot dash");
    QTest::newRow("lower-case text with upper-case dictionary is silent")
        << false << QStringLiteral("a") << QString();
    QTest::newRow("Morse across a line break")
        << true << QStringLiteral("-.\n.") << QStringLiteral("dash dot dot");
    QTest::newRow("empty memo") << true << QString() << QString();
}

void TestPlayback::handlers()
{
    QFETCH(bool, isMorse);
    QFETCH(QString, memo);
    QFETCH(QString, tones);
    m_main->controls().mText->setPlainText(memo);

    QString statusWhilePlaying;
    bool startEnabledWhilePlaying = true;
    bool busyCursorWhilePlaying = false;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!m_app->session.PlayThread() || !statusWhilePlaying.isEmpty())
            return;
        statusWhilePlaying = m_main->controls().sb->currentMessage();
        startEnabledWhilePlaying = m_main->menu().miStart->isEnabled();
        busyCursorWhilePlaying = QGuiApplication::overrideCursor() != nullptr;
    });
    probe.start();
    // The items are hidden (and so disabled): the handlers are what a caller can run.
    if (isMorse)
        RunHidden(m_main->menu().miPlayMorseAsMorse);
    else
        RunHidden(m_main->menu().miPlayTextAsMorse);
    probe.stop();

    if (!tones.isEmpty()) {
        QCOMPARE(statusWhilePlaying, GetUIString(isMorse ? uiPlayingMorse : uiPlayingText));
        QVERIFY(!startEnabledWhilePlaying);
        QVERIFY(busyCursorWhilePlaying);
    }
    QCOMPARE(m_main->controls().sb->currentMessage(), GetUIString(uiOperationComplete));
    QVERIFY(m_main->menu().miStart->isEnabled());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(m_app->session.PlayThread(), nullptr);
    QCOMPARE(m_output->tones(m_app->tones.DotToneImage.get(), m_app->tones.DashToneImage.get()),
             tones);
    // Every tone is played once (never looped) and stopped before anything else starts.
    const QList<RecordingOutput::Event> events = m_output->events();
    for (int i = 0; i < events.size(); ++i) {
        if (!events[i].play)
            continue;
        QVERIFY(!events[i].loop);
        QVERIFY(i + 1 < events.size() && !events[i + 1].play);
    }
}

void TestPlayback::escapeCancelsAtOnce()
{
    useTimes(QStringLiteral("10000"));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_main->controls().mText->setPlainText(QStringLiteral("--"));
    QTimer::singleShot(150, this,
                       [this] { QTest::keyClick(m_main->windowHandle(), Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    RunHidden(m_main->menu().miPlayMorseAsMorse);
    // The first dash alone would sound for ten seconds.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_main->controls().sb->currentMessage(), GetUIString(uiOperationComplete));
    QCOMPARE(m_output->tones(m_app->tones.DotToneImage.get(), m_app->tones.DashToneImage.get()),
             QStringLiteral("dash"));
    QVERIFY(!m_output->events().last().play);

    // Esc after the playback has ended has nothing to cancel.
    const qsizetype before = m_output->events().size();
    QTest::keyClick(m_main->windowHandle(), Qt::Key_Escape);
    QCOMPARE(m_output->events().size(), before);
}

void TestPlayback::secondPlayCommandIsIgnored()
{
    m_main->controls().mText->setPlainText(QStringLiteral("E"));
    const TPlayTextAsMorseThread *first = nullptr;
    const TPlayTextAsMorseThread *afterSecond = nullptr;
    QTimer::singleShot(10, this, [&] {
        first = m_app->session.PlayThread();
        RunHidden(m_main->menu().miPlayTextAsMorse);
        afterSecond = m_app->session.PlayThread();
    });
    RunHidden(m_main->menu().miPlayTextAsMorse);
    QVERIFY(first != nullptr);
    QCOMPARE(afterSecond, first);
    QCOMPARE(m_output->tones(m_app->tones.DotToneImage.get(), m_app->tones.DashToneImage.get()),
             QStringLiteral("dot"));
}

void TestPlayback::settingsAppliedWhilePlayingAndKeying()
{
    // The real player (on SDL's dummy device) reads the images on its own thread while the
    // slots are rebuilt and the dictionary is emptied and refilled over and over: under
    // AddressSanitizer any read of a freed image or entry fails this test.
    SdlAudioOutput device;
    m_output->forwardTo(&device);

    m_main->controls().mText->setPlainText(QStringLiteral("AEAT"));
    const QByteArray *dot = m_app->tones.DotToneImage.get();
    const QByteArray *dash = m_app->tones.DashToneImage.get();
    int rebuilds = 0;
    QTimer churn;
    churn.setInterval(3);
    connect(&churn, &QTimer::timeout, this, [&] {
        // The side tone sounds from a slot that is about to be replaced.
        m_output->play(m_app->tones.KeyToneImage, true);
        m_app->params.SetParam(prmSoundFrequency, QString::number(600 + 100 * (rebuilds % 5)));
        m_app->tones.RebuildToneImages(m_app->params);
        if (rebuilds % 2)
            m_app->MorseCodes.clear();
        else
            m_app->MorseCodes.loadFromBytes("E .\n");
        ++rebuilds;
    });
    churn.start();
    RunHidden(m_main->menu().miPlayTextAsMorse);
    churn.stop();
    device.stopAll();

    QVERIFY(rebuilds > 10);
    // The playback kept the dictionary and images it started with: all four letters sounded (six
    // tones), with the dot and dash images of the start, though the slots now hold others.
    const QStringList started = m_output->tones(dot, dash).split(u' ');
    QCOMPARE(started.count(QStringLiteral("dot")) + started.count(QStringLiteral("dash")), 6);
    QVERIFY(m_app->tones.DotToneImage.get() != dot);
    if (device.isOpen())
        QVERIFY(device.tonesStarted() > 0);
    m_output->forwardTo(nullptr);
}

void TestPlayback::closingWindowCancelsPlayback()
{
    useTimes(QStringLiteral("10000"));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_main->controls().mText->setPlainText(QStringLiteral("-"));
    QTimer::singleShot(100, m_main, &QWidget::close);
    RunHidden(m_main->menu().miPlayMorseAsMorse);
    QCOMPARE(m_app->session.PlayThread(), nullptr);
    // The close is tried again once the playback has unwound, and then goes through.
    QTRY_VERIFY(!m_main->isVisible());
    QCOMPARE(m_app->MorseCodes.size(), 0);
}

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
