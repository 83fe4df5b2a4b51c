// The practice window's player on the program's playback thread: the text sounds as dots and
// dashes at the speeds asked for, finished() tells whether it was played to its end, and stop()
// ends it at once.
#include "morse/MorseDictionary.h"
#include "platform/AudioOutput.h"
#include "practice/app/ThreadPracticePlayer.h"
#include "sound/app/ToneSlots.h"

#include <QMutex>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The playback tones' lengths tell them apart.
constexpr qsizetype DotBytes = 100;
constexpr qsizetype DashBytes = 300;

// Names the images started: "." for the dot image, "-" for the dash image.
class RecordingOutput : public AudioOutput
{
public:
    void play(const ToneImage &image, bool) override
    {
        QMutexLocker lock(&m_mutex);
        m_started += image->size() == DotBytes ? u'.' : image->size() == DashBytes ? u'-' : u'?';
    }
    void stopAll() override {}
    QString started()
    {
        QMutexLocker lock(&m_mutex);
        return m_started;
    }

private:
    QMutex m_mutex;
    QString m_started;
};

} // namespace

class TestPracticePlayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playsToTheEnd();
    void stopEndsAtOnce();

private:
    std::unique_ptr<RecordingOutput> m_output;
    TMorseCodesArray m_dictionary;
    ToneSlots m_tones;
};

void TestPracticePlayer::init()
{
    m_output = std::make_unique<RecordingOutput>();
    m_dictionary.loadFromBytes("E .\nT -\nA .-\n");
    m_tones.DotToneImage = std::make_shared<const QByteArray>(DotBytes, char(127));
    m_tones.DashToneImage = std::make_shared<const QByteArray>(DashBytes, char(127));
}

void TestPracticePlayer::cleanup()
{
    m_output.reset();
    m_dictionary.clear();
    m_tones = {};
}

void TestPracticePlayer::playsToTheEnd()
{
    ThreadPracticePlayer player(*m_output, m_dictionary, m_tones);
    QSignalSpy finished(&player, &PracticePlayer::finished);
    player.play(QStringLiteral("A E T"), {60, 30});
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(m_output->started(), QStringLiteral(".-.-"));
}

void TestPracticePlayer::stopEndsAtOnce()
{
    ThreadPracticePlayer player(*m_output, m_dictionary, m_tones);
    QSignalSpy finished(&player, &PracticePlayer::finished);
    player.play(QStringLiteral("T T T T T T T T T T"), {5, 5}); // ten seconds and more
    QTRY_COMPARE(m_output->started(), QStringLiteral("-"));
    player.stop();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_output->started(), QStringLiteral("-"));
    // The next playback plays afresh.
    player.play(QStringLiteral("E"), {60, 60});
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(m_output->started(), QStringLiteral("-."));
}

QTEST_MAIN(TestPracticePlayer)
#include "tst_practice_player.moc"
