// The practice window's copying exercise, offscreen with a player that records what it is
// asked to play: the lesson's text played at the speeds set, the answer typed with key events,
// the score shown with its errors in place and its confusions, the exercise stored in the
// practice file, the next lesson offered at 90 %, Esc stopping the playback, and a broken
// practice file kept aside. KEYWREN_SCREENSHOTS=DIR keeps a picture of the window there.
#include "morse/MorseDictionary.h"
#include "platform/AudioOutput.h"
#include "practice/FistPicture.h"
#include "practice/PracticeFile.h"
#include "practice/app/AccuracyChart.h"
#include "practice/app/FistPictureView.h"
#include "practice/app/PracticePlayer.h"
#include "practice/app/PracticeWindow.h"
#include "practice/app/SendingSession.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"
#include "sound/app/ToneSlots.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class FakePlayer : public PracticePlayer
{
public:
    void play(const QString &text, const ExerciseSpeeds &speeds) override
    {
        played << text;
        lastSpeeds = speeds;
        playing = true;
    }
    void stop() override
    {
        ++stops;
        end(false);
    }
    void end(bool completed)
    {
        if (playing) {
            playing = false;
            emit finished(completed);
        }
    }
    QStringList played;
    ExerciseSpeeds lastSpeeds;
    bool playing = false;
    int stops = 0;
};

// Keys on the pad with Enter: key down positive, key up negative (ms), kept to a schedule so
// late wake-ups do not add up.
void keyOnPad(QWidget *pad, const QList<int> &lengths)
{
    QElapsedTimer clock;
    clock.start();
    qint64 due = 0;
    for (const int length : lengths) {
        if (length > 0)
            QTest::keyPress(pad, Qt::Key_Return);
        else
            QTest::keyRelease(pad, Qt::Key_Return);
        due += std::abs(length);
        while (clock.elapsed() < due)
            QTest::qWait(int(std::min<qint64>(5, due - clock.elapsed())));
    }
}

// The sending exercise's side tone goes nowhere.
class SilentOutput : public AudioOutput
{
public:
    void play(const ToneImage &, bool) override {}
    void stopAll() override {}
};

template <typename T> T *child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// `text` with its first character replaced by one of the lesson's others.
QString withOneWrong(const QString &text, const QString &characters)
{
    QString wrong = text;
    wrong[0] = characters[(characters.indexOf(text[0]) + 1) % characters.size()];
    return wrong;
}

} // namespace

class TestPracticeWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyExerciseScoredAndStored();
    void nextLessonAtNinetyPercent_data();
    void nextLessonAtNinetyPercent();
    void escapeStopsThePlayback();
    void settingsComeFromThePracticeFile();
    void brokenFileKeptAside();
    void lessonWithoutCodesIsNotPlayed();
    void textsOfTheLanguage();
    void sendingExerciseScoredWithThePictureOfTheFist();
    void sendingStartsNoPrograms();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Practice.json")); }
    // The window on the test's player, sending session, practice file and dictionary.
    std::unique_ptr<PracticeWindow> makeWindow(const PracticeTexts &texts = PracticeTexts())
    {
        return std::make_unique<PracticeWindow>(m_player, *m_sending, path(), m_dictionary, texts);
    }
    // Plays an exercise and types `answer(sent)` into the window with key events.
    QString playAndType(PracticeWindow &window, const std::function<QString(QString)> &answer,
                        bool complete = true);

    QTemporaryDir *m_dir = nullptr;
    TMorseCodesArray m_dictionary;
    FakePlayer m_player;
    ParamTable m_params;
    ToneSlots m_tones;
    SilentOutput m_audio;
    std::unique_ptr<SendingSession> m_sending;
};

void TestPracticeWindow::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_dictionary.loadFromBytes(
        "K -.-\nM --\nR .-.\nS ...\nU ..-\nA .-\nP .--.\nT -\nE .\nO ---\nI ..\n");
    m_player.played.clear();
    m_player.stops = 0;
    m_player.playing = false;
    m_params.Refill(ParamTable::DefaultValues());
    m_sending = std::make_unique<SendingSession>(m_params, m_dictionary, m_tones, m_audio);
}

void TestPracticeWindow::cleanup()
{
    m_sending.reset();
    delete m_dir;
}

QString TestPracticeWindow::playAndType(PracticeWindow &window,
                                        const std::function<QString(QString)> &answer,
                                        bool complete)
{
    QTest::mouseClick(child<QPushButton>(window, "play"), Qt::LeftButton);
    if (m_player.played.isEmpty())
        return {};
    const QString sent = m_player.played.last();
    auto *typed = child<QPlainTextEdit>(window, "typed");
    // The learner types while it plays; the answer box has the focus.
    if (!typed->hasFocus())
        return {};
    QTest::keyClicks(typed, answer(sent).toLower());
    m_player.end(complete);
    QTest::mouseClick(child<QPushButton>(window, "score"), Qt::LeftButton);
    return sent;
}

void TestPracticeWindow::copyExerciseScoredAndStored()
{
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    window.resize(640, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    child<QSpinBox>(window, "lesson")->setValue(3);
    child<QSpinBox>(window, "characterSpeed")->setValue(25);
    child<QSpinBox>(window, "effectiveSpeed")->setValue(12);
    child<QSpinBox>(window, "count")->setValue(4);
    QVERIFY(!child<QPushButton>(window, "score")->isEnabled());

    const QString sent = playAndType(
        window, [](const QString &s) { return withOneWrong(s, QStringLiteral("KMRS")); });
    QVERIFY(!sent.isEmpty());
    // Four groups of five of the lesson's characters, at the speeds set.
    QCOMPARE(sent.size(), 4 * 5 + 3);
    QVERIFY(QRegularExpression(QStringLiteral("^[KMRS ]+$")).match(sent).hasMatch());
    QCOMPARE(m_player.lastSpeeds, (ExerciseSpeeds{25, 12}));

    // One error in 23 characters: 95.6 %, the error marked under the first character.
    QCOMPARE(child<QLabel>(window, "accuracy")->text(), QStringLiteral("Accuracy: 95.6 %"));
    const QStringList rows = child<QLabel>(window, "errors")->text().split(u'\n');
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringLiteral("Sent   ") + sent);
    QCOMPARE(rows[1], QStringLiteral("Typed  ") + withOneWrong(sent, QStringLiteral("KMRS")));
    QCOMPARE(rows[2], QStringLiteral("       ^") + QString(sent.size() - 1, u' '));
    QCOMPARE(child<QLabel>(window, "confusions")->text(),
             QStringLiteral("%1 heard as %2: 1 time")
                 .arg(sent[0], withOneWrong(sent, QStringLiteral("KMRS"))[0]));
    QVERIFY(!child<QPushButton>(window, "score")->isEnabled()); // scored once

    if (const QByteArray dir = qgetenv("KEYWREN_SCREENSHOTS"); !dir.isEmpty())
        window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/practice-copy.png"));

    // Stored, settings and all, and charted.
    const PracticeData stored = PracticeFile(path()).load().data;
    QCOMPARE(stored.exercises.size(), 1);
    const ExerciseRecord &r = stored.exercises.first();
    QCOMPARE(r.kind, ExerciseKind::Copy);
    QCOMPARE(r.order, CourseOrder::Koch);
    QCOMPARE(r.lesson, 3);
    QCOMPARE(r.characters, QStringLiteral("KMRS"));
    QCOMPARE(r.speeds, (ExerciseSpeeds{25, 12}));
    QVERIFY(r.complete);
    QCOMPARE(r.length, 23);
    QCOMPARE(r.errors(), 1);
    QCOMPARE(stored.settings.lesson, 3);
    QCOMPARE(stored.settings.count, 4);
    QCOMPARE(child<AccuracyChart>(window, "progress")->series().size(), 1);
    QVERIFY(child<QPushButton>(window, "nextLesson")->isVisible());
}

void TestPracticeWindow::nextLessonAtNinetyPercent_data()
{
    QTest::addColumn<int>("wrong"); // characters typed wrong out of 23
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("offered");
    QTest::newRow("all right") << 0 << true << true;
    QTest::newRow("two wrong: 91.3 %") << 2 << true << true;
    QTest::newRow("three wrong: 86.9 %") << 3 << true << false;
    QTest::newRow("all right but stopped early") << 0 << false << false;
}

void TestPracticeWindow::nextLessonAtNinetyPercent()
{
    QFETCH(int, wrong);
    QFETCH(bool, complete);
    QFETCH(bool, offered);
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    child<QSpinBox>(window, "lesson")->setValue(2);
    child<QSpinBox>(window, "count")->setValue(4);
    const QString sent = playAndType(
        window,
        [wrong](const QString &s) {
            QString answer = s;
            for (int i = 0; i < wrong; ++i)
                answer[i * 6] = answer[i * 6] == u'K' ? u'M' : u'K';
            return answer;
        },
        complete);
    QCOMPARE(sent.size(), 23);
    auto *next = child<QPushButton>(window, "nextLesson");
    QCOMPARE(next->isVisible(), offered);
    if (!offered)
        return;
    QCOMPARE(next->text(), QStringLiteral("Next lesson (3)"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(child<QSpinBox>(window, "lesson")->value(), 3);
    QCOMPARE(child<QLabel>(window, "characters")->text(), QStringLiteral("Characters: KMRS"));
    QCOMPARE(PracticeFile(path()).load().data.settings.lesson, 3);
}

void TestPracticeWindow::escapeStopsThePlayback()
{
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(child<QPushButton>(window, "play"), Qt::LeftButton);
    QVERIFY(m_player.playing);
    QVERIFY(!child<QPushButton>(window, "play")->isEnabled());
    QVERIFY(!child<QSpinBox>(window, "lesson")->isEnabled());
    QTest::keyClick(child<QPlainTextEdit>(window, "typed"), Qt::Key_Escape);
    QCOMPARE(m_player.stops, 1);
    QVERIFY(child<QPushButton>(window, "play")->isEnabled());
    QCOMPARE(child<QLabel>(window, "status")->text(),
             QStringLiteral("Stopped: this exercise counts as unfinished."));
    // Scored as far as it goes, stored as unfinished: it is left out of the progress chart.
    QTest::mouseClick(child<QPushButton>(window, "score"), Qt::LeftButton);
    const PracticeData stored = PracticeFile(path()).load().data;
    QCOMPARE(stored.exercises.size(), 1);
    QVERIFY(!stored.exercises.first().complete);
    QCOMPARE(child<AccuracyChart>(window, "progress")->series().size(), 0);
}

void TestPracticeWindow::settingsComeFromThePracticeFile()
{
    PracticeData data;
    data.settings.order = CourseOrder::EnglishFrequency;
    data.settings.lesson = 4;
    data.settings.content = ExerciseContent::Groups;
    data.settings.lengths = GroupLengths::Mixed;
    data.settings.count = 7;
    data.settings.speeds = {18, 8};
    PracticeFile(path()).save(data);
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    QCOMPARE(child<QComboBox>(window, "order")->currentData().toString(),
             CourseOrder::EnglishFrequency);
    QCOMPARE(child<QSpinBox>(window, "lesson")->value(), 4);
    QCOMPARE(child<QComboBox>(window, "content")->currentIndex(), 1);
    QCOMPARE(child<QSpinBox>(window, "effectiveSpeed")->value(), 8);
    QCOMPARE(window.data().settings, data.settings);
    QTest::mouseClick(child<QPushButton>(window, "play"), Qt::LeftButton);
    QCOMPARE(m_player.lastSpeeds, (ExerciseSpeeds{18, 8}));
    QCOMPARE(m_player.played.last().split(u' ').size(), 7);
}

void TestPracticeWindow::brokenFileKeptAside()
{
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    const QString status = child<QLabel>(window, "status")->text();
    QVERIFY2(status.startsWith(QStringLiteral("The practice file could not be read")),
             qPrintable(status));
    const QStringList kept =
        QDir(m_dir->path()).entryList({QStringLiteral("Practice.json.broken-*")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(status.contains(kept.first()));
    QCOMPARE(window.data(), PracticeData());
}

void TestPracticeWindow::lessonWithoutCodesIsNotPlayed()
{
    // The learner's own dictionary lacks R: lesson 2 (K M R) would be scored for characters
    // that were never sent.
    m_dictionary.loadFromBytes("K -.-\nM --\nS ...\n");
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    auto *lesson = child<QSpinBox>(window, "lesson");
    auto *play = child<QPushButton>(window, "play");
    QVERIFY(play->isEnabled());
    lesson->setValue(2);
    QVERIFY(!play->isEnabled());
    QCOMPARE(child<QLabel>(window, "characters")->text(),
             QStringLiteral("Characters: KMR\n"
                            "The dictionary has no code for R: this lesson cannot be played."));
    lesson->setValue(1);
    QVERIFY(play->isEnabled());
    QCOMPARE(child<QLabel>(window, "characters")->text(), QStringLiteral("Characters: KM"));
}

void TestPracticeWindow::textsOfTheLanguage()
{
    const std::unique_ptr<PracticeWindow> shown =
        makeWindow(PracticeTexts::builtin(BuiltinLanguage::French));
    PracticeWindow &window = *shown;
    QCOMPARE(window.windowTitle(), QStringLiteral("Entraînement"));
    QCOMPARE(child<QPushButton>(window, "play")->text(), QStringLiteral("Jouer"));
    QCOMPARE(child<QLabel>(window, "characters")->text(), QStringLiteral("Caractères : KM"));
}

// "PARIS" keyed on the pad with the telegraph key (Enter) at 12 WPM by an uneven hand: dashes
// 2.6 dots long, character gaps of 2.5 units. The learner is read at their own speed, the
// score is right, the picture shows the short dashes and the findings say so.
void TestPracticeWindow::sendingExerciseScoredWithThePictureOfTheFist()
{
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    window.resize(900, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    child<QComboBox>(window, "kind")->setCurrentIndex(1);
    QVERIFY(!child<QPlainTextEdit>(window, "typed")->isVisible());
    auto *pad = child<QWidget>(window, "sendingPad");
    QVERIFY(pad->isVisible());
    child<QSpinBox>(window, "characterSpeed")->setValue(18); // the hand keys slower
    child<QLineEdit>(window, "ownLine")->setText(QStringLiteral("paris"));
    QTest::mouseClick(child<QPushButton>(window, "play"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(window, "textToKey")->text(), QStringLiteral("PARIS"));
    QVERIFY(pad->hasFocus());
    auto *score = child<QPushButton>(window, "score");
    QVERIFY(score->isEnabled()); // the learner says when they are done

    const QList<int> hand = {100, -100, 260, -100, 260, -100, 100, -250, // P
                             100, -100, 260, -250,                       // A
                             100, -100, 260, -100, 100, -250,            // R
                             100, -100, 100, -250,                       // I
                             100, -100, 100, -100, 100, -800};           // S
    keyOnPad(pad, hand);
    // The word ended with the last pause.
    QTRY_COMPARE(child<QLabel>(window, "decoded")->text(), QStringLiteral("Decoded: PARIS "));
    QTest::mouseClick(score, Qt::LeftButton);

    QCOMPARE(child<QLabel>(window, "accuracy")->text(), QStringLiteral("Accuracy: 100.0 %"));
    const FistPicture &picture = child<FistPictureView>(window, "fist")->picture();
    QCOMPARE(picture.cluster(FistClass::Dot).units.size(), 10);
    QCOMPARE(picture.cluster(FistClass::Dash).units.size(), 4);
    QCOMPARE(picture.cluster(FistClass::CharacterGap).units.size(), 4);
    const double ratio =
        picture.cluster(FistClass::Dash).median / picture.cluster(FistClass::Dot).median;
    QVERIFY2(ratio > 2.2 && ratio < 2.9, qPrintable(QString::number(ratio)));
    QVERIFY2(
        child<QLabel>(window, "findings")->text().startsWith(QStringLiteral("Your dashes are 2.")),
        qPrintable(child<QLabel>(window, "findings")->text()));
    if (const QByteArray dir = qgetenv("KEYWREN_SCREENSHOTS"); !dir.isEmpty())
        window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/practice-send.png"));

    const PracticeData stored = PracticeFile(path()).load().data;
    QCOMPARE(stored.exercises.size(), 1);
    const ExerciseRecord &r = stored.exercises.first();
    QCOMPARE(r.kind, ExerciseKind::Send);
    QCOMPARE(r.errors(), 0);
    QCOMPARE(r.fist[u"dashes"].toObject()[u"count"].toInt(), 4);
    QCOMPARE(stored.settings.kind, ExerciseKind::Send);

    // Started and scored without a key pressed: nothing to score, nothing stored.
    QTest::mouseClick(child<QPushButton>(window, "play"), Qt::LeftButton);
    QTest::mouseClick(score, Qt::LeftButton);
    QCOMPARE(child<QLabel>(window, "status")->text(),
             QStringLiteral("Nothing was keyed: start again and key the text shown."));
    QCOMPARE(PracticeFile(path()).load().data.exercises.size(), 1);
}

// A code the settings tie to a program (S here) is keyed as a character in practice, and the
// program does not start.
void TestPracticeWindow::sendingStartsNoPrograms()
{
    const QString marker = m_dir->filePath(QStringLiteral("started"));
    m_params.SetParam(prmOverloadCode1, QStringLiteral("..."));
    m_params.SetParam(prmOverloadCommand1, QStringLiteral("touch ") + marker);
    const std::unique_ptr<PracticeWindow> shown = makeWindow();
    PracticeWindow &window = *shown;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    child<QComboBox>(window, "kind")->setCurrentIndex(1);
    child<QLineEdit>(window, "ownLine")->setText(QStringLiteral("S"));
    QTest::mouseClick(child<QPushButton>(window, "play"), Qt::LeftButton);
    keyOnPad(child<QWidget>(window, "sendingPad"), {100, -100, 100, -100, 100, -800});
    QTRY_COMPARE(child<QLabel>(window, "decoded")->text(), QStringLiteral("Decoded: S "));
    QTest::mouseClick(child<QPushButton>(window, "score"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(window, "accuracy")->text(), QStringLiteral("Accuracy: 100.0 %"));
    QTest::qWait(200);
    QVERIFY(!QFile::exists(marker));
    // The program's own settings are left as they were.
    QCOMPARE(m_params.GetParamStr(prmOverloadCode1), QStringLiteral("..."));
}

QTEST_MAIN(TestPracticeWindow)
#include "tst_practice_window.moc"
