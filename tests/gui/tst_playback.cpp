// The two play commands through their handlers: status texts, Start disabled, busy cursor,
// the tones in order, Esc, and settings applied or the window closed while a playback runs.
#include "dialogs/app/TfmAbout.h"
#include "localization/UIStrings.h"
#include "main/TfMain.h"
#include "morse/MorseDictionary.h"
#include "platform/AudioOutput.h"
#include "platform/app/SdlAudioOutput.h"
#include "settings/ParamTable.h"
#include "settings/app/TFormSettings.h"
#include "sound/app/ToneSlots.h"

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
    explicit RecordingOutput(AudioOutput *next = nullptr) : m_next(next) {}
    void play(const ToneImage &image, bool loop) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_events.append({true, image.get(), loop});
        }
        if (m_next)
            m_next->play(image, loop);
    }
    void stopAll() override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_events.append({false, nullptr, false});
        }
        if (m_next)
            m_next->stopAll();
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
    AudioOutput *m_next;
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

    QTemporaryDir *m_dir = nullptr;
    QString m_oldCwd;
    TfMain *m_main = nullptr;
    TfmAbout *m_about = nullptr;
    TFormSettings *m_settings = nullptr;
    RecordingOutput *m_output = nullptr;
};

void TestPlayback::init()
{
    m_dir = new QTemporaryDir;
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    m_main = new TfMain;
    m_about = new TfmAbout;
    m_settings = new TFormSettings;
    m_output = new RecordingOutput;
    AudioOutput::setInstance(m_output);
    MorseCodes.loadFromBytes("A .-\nE .\nT -\n");
    useTimes();
}

void TestPlayback::cleanup()
{
    AudioOutput::setInstance(nullptr);
    delete m_output;
    delete m_settings;
    delete m_about;
    delete m_main;
    MorseCodes.clear();
    KeyToneImage.reset();
    DotToneImage.reset();
    DashToneImage.reset();
    QDir::setCurrent(m_oldCwd);
    delete m_dir;
}

// Milliseconds mode: dot 30, dash as given, element gap 30, character gap 60, word gap 150.
void TestPlayback::useTimes(const QString &dash)
{
    SetParam(prmTimeMode, QStringLiteral("1"));
    SetParam(prmDotOnTime, QStringLiteral("30"));
    SetParam(prmDashOnTime, dash);
    SetParam(prmRejectOnTime, QStringLiteral("30"));
    SetParam(prmCharGapOffTime, QStringLiteral("60"));
    SetParam(prmWordGapOffTime, QStringLiteral("150"));
    RebuildToneImages();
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
    m_main->mText->setPlainText(memo);

    QString statusWhilePlaying;
    bool startEnabledWhilePlaying = true;
    bool busyCursorWhilePlaying = false;
    QTimer probe;
    probe.setInterval(5);
    connect(&probe, &QTimer::timeout, this, [&] {
        if (!m_main->PlayThread || !statusWhilePlaying.isEmpty())
            return;
        statusWhilePlaying = m_main->sb->currentMessage();
        startEnabledWhilePlaying = m_main->miStart->isEnabled();
        busyCursorWhilePlaying = QGuiApplication::overrideCursor() != nullptr;
    });
    probe.start();
    // The items are hidden (and so disabled): the handlers are what a caller can run.
    if (isMorse)
        m_main->miPlayMorseAsMorseClick();
    else
        m_main->miPlayTextAsMorseClick();
    probe.stop();

    if (!tones.isEmpty()) {
        QCOMPARE(statusWhilePlaying, GetUIString(isMorse ? uiPlayingMorse : uiPlayingText));
        QVERIFY(!startEnabledWhilePlaying);
        QVERIFY(busyCursorWhilePlaying);
    }
    QCOMPARE(m_main->sb->currentMessage(), GetUIString(uiOperationComplete));
    QVERIFY(m_main->miStart->isEnabled());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(m_main->PlayThread, nullptr);
    QCOMPARE(m_output->tones(DotToneImage.get(), DashToneImage.get()), tones);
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
    m_main->mText->setPlainText(QStringLiteral("--"));
    QTimer::singleShot(150, this,
                       [this] { QTest::keyClick(m_main->windowHandle(), Qt::Key_Escape); });
    QElapsedTimer clock;
    clock.start();
    m_main->miPlayMorseAsMorseClick();
    // The first dash alone would sound for ten seconds.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_main->sb->currentMessage(), GetUIString(uiOperationComplete));
    QCOMPARE(m_output->tones(DotToneImage.get(), DashToneImage.get()), QStringLiteral("dash"));
    QVERIFY(!m_output->events().last().play);

    // Esc after the playback has ended has nothing to cancel.
    const qsizetype before = m_output->events().size();
    QTest::keyClick(m_main->windowHandle(), Qt::Key_Escape);
    QCOMPARE(m_output->events().size(), before);
}

void TestPlayback::secondPlayCommandIsIgnored()
{
    m_main->mText->setPlainText(QStringLiteral("E"));
    TPlayTextAsMorseThread *first = nullptr;
    TPlayTextAsMorseThread *afterSecond = nullptr;
    QTimer::singleShot(10, this, [&] {
        first = m_main->PlayThread;
        m_main->miPlayTextAsMorseClick();
        afterSecond = m_main->PlayThread;
    });
    m_main->miPlayTextAsMorseClick();
    QVERIFY(first != nullptr);
    QCOMPARE(afterSecond, first);
    QCOMPARE(m_output->tones(DotToneImage.get(), DashToneImage.get()), QStringLiteral("dot"));
}

void TestPlayback::settingsAppliedWhilePlayingAndKeying()
{
    // The real player (on SDL's dummy device) reads the images on its own thread while the
    // slots are rebuilt and the dictionary is emptied and refilled over and over: under
    // AddressSanitizer any read of a freed image or entry fails this test.
    AudioOutput::setInstance(nullptr);
    delete m_output;
    SdlAudioOutput device;
    m_output = new RecordingOutput(&device);
    AudioOutput::setInstance(m_output);

    m_main->mText->setPlainText(QStringLiteral("AEAT"));
    const QByteArray *dot = DotToneImage.get();
    const QByteArray *dash = DashToneImage.get();
    int rebuilds = 0;
    QTimer churn;
    churn.setInterval(3);
    connect(&churn, &QTimer::timeout, this, [&] {
        // The side tone sounds from a slot that is about to be replaced.
        AudioOutput::instance().play(KeyToneImage, true);
        SetParam(prmSoundFrequency, QString::number(600 + 100 * (rebuilds % 5)));
        RebuildToneImages();
        if (rebuilds % 2)
            MorseCodes.clear();
        else
            MorseCodes.loadFromBytes("E .\n");
        ++rebuilds;
    });
    churn.start();
    m_main->miPlayTextAsMorseClick();
    churn.stop();
    device.stopAll();

    QVERIFY(rebuilds > 10);
    // The playback kept the dictionary and images it started with: all four letters sounded (six
    // tones), with the dot and dash images of the start, though the slots now hold others.
    const QStringList started = m_output->tones(dot, dash).split(u' ');
    QCOMPARE(started.count(QStringLiteral("dot")) + started.count(QStringLiteral("dash")), 6);
    QVERIFY(DotToneImage.get() != dot);
    if (device.isOpen())
        QVERIFY(device.tonesStarted() > 0);
    AudioOutput::setInstance(nullptr);
    delete m_output;
    m_output = new RecordingOutput;
}

void TestPlayback::closingWindowCancelsPlayback()
{
    useTimes(QStringLiteral("10000"));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_main->mText->setPlainText(QStringLiteral("-"));
    QTimer::singleShot(100, m_main, &QWidget::close);
    m_main->miPlayMorseAsMorseClick();
    QCOMPARE(m_main->PlayThread, nullptr);
    // The close is tried again once the playback has unwound, and then goes through.
    QTRY_VERIFY(!m_main->isVisible());
    QCOMPARE(MorseCodes.size(), 0);
}

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
