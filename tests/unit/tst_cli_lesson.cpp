// keywren-cli lesson as a learner runs it: the lesson's text drawn from its characters, the
// same for the same seed, and its sound at the speeds asked for; and the mistakes, each with
// its message.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Dictionary = QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat");

// The defaults describe a run that gave no exit code. The tests expect 0 or 2, so a status of -1
// fails their comparison instead of passing for an answer.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

Run lesson(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KEYWREN_CLI), QStringList{QStringLiteral("lesson")} + args);
    // With its standard input closed, a program that reads from it gets end of file at once
    // instead of waiting for typing that will not come.
    process.closeWriteChannel();
    // waitForFinished is false when the program could not start as well as when a minute has
    // passed; a crash counts as finished, so exitStatus has to be asked too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The samples of a WAV file written by the command (its data chunk's size).
qint64 samples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wav = file.readAll();
    // The search starts after the 12 bytes of RIFF tag, file size and WAVE tag, so a size that
    // happened to spell the word is not taken for the chunk.
    const qsizetype data = wav.indexOf("data", 12);
    if (data < 0)
        return -1;
    // The chunk's length follows its four-letter tag as a 32-bit little-endian number of bytes. It
    // equals the sample count only while the sound is mono with one byte per sample.
    return qFromLittleEndian<quint32>(wav.constData() + data + 4);
}

} // namespace

// Qt Test runs each slot as a test; one whose name ends in _data fills the table for its namesake,
// so the two must be renamed together.
class TestCliLesson : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void sameSeedSameText();
    void soundAtTheSpeedsAskedFor();
    void mistakes_data();
    void mistakes();
};

// Lesson N is expected to hold N + 1 characters: lesson 1 has two, lesson 5 the six of KMRSUA, and
// lesson 12 thirteen, the full stop among them.
void TestCliLesson::text_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("characters"); // all the text may hold besides word spaces
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::newRow("lesson 1: the first two characters, 20 groups of five")
        << QStringList{"--lesson", "1", "--seed", "3"} << "KM" << 20 << 5 << 5;
    QTest::newRow("lesson 5 of 7 groups")
        << QStringList{"--lesson", "5", "--groups", "7", "--seed", "3"} << "KMRSUA" << 7 << 5 << 5;
    QTest::newRow("mixed group lengths")
        << QStringList{"--lesson", "9", "--groups", "60", "--mixed", "--seed", "3"} << "KMRSUAPTLO"
        << 60 << 2 << 7;
    QTest::newRow("the English frequency order")
        << QStringList{"--lesson", "1", "--order", "english-frequency", "--seed", "3"} << "ET" << 20
        << 5 << 5;
    QTest::newRow("words of the lesson's characters")
        << QStringList{"--lesson", "12", "--words", "--groups", "10", "--seed", "3"}
        << "KMRSUAPTLOWI." << 10 << 1 << 13;
}

void TestCliLesson::text()
{
    QFETCH(QStringList, args);
    QFETCH(QString, characters);
    QFETCH(int, items);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    const Run run = lesson(args);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QVERIFY(run.out.endsWith(u'\n'));
    // A doubled space would yield an empty group, which fails the length check below; a line break
    // inside the text would stay in a group and fail the character check.
    const QStringList groups = run.out.trimmed().split(u' ');
    QCOMPARE(groups.size(), items);
    QSet<int> lengths;
    QSet<QChar> used;
    for (const QString &g : groups) {
        QVERIFY2(g.size() >= shortest && g.size() <= longest, qPrintable(g));
        lengths.insert(int(g.size()));
        for (QChar c : g) {
            QVERIFY2(characters.contains(c), qPrintable(g));
            used.insert(c);
        }
    }
    // Every character of a short lesson comes up; mixed lengths do vary.
    if (characters.size() <= 2)
        QCOMPARE(used.size(), characters.size());
    // The mixed row allows lengths 2 to 7, so at least four of the six must occur among its 60
    // groups. Words are exempt, as their lengths depend on which words are drawn.
    if (shortest != longest && !args.contains(QStringLiteral("--words")))
        QVERIFY(lengths.size() > 3);
}

void TestCliLesson::sameSeedSameText()
{
    const QStringList args{"--lesson", "10", "--seed", "42"};
    const Run first = lesson(args);
    // Two failed runs would have equal, empty output, so success is settled before the texts are
    // compared.
    QCOMPARE(first.status, 0);
    QCOMPARE(lesson(args).out, first.out);
    QVERIFY(lesson({"--lesson", "10", "--seed", "43"}).out != first.out);
    // Without a seed, each run draws its own text.
    QVERIFY(lesson({"--lesson", "10"}).out != lesson({"--lesson", "10"}).out);
}

void TestCliLesson::soundAtTheSpeedsAskedFor()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto render = [&](const char *name, const QStringList &speeds) {
        const QString wav = dir.filePath(QString::fromLatin1(name));
        // Lesson, group count and seed are fixed, so the renderings carry the same text and their
        // sizes differ by speed alone.
        const Run run = lesson(QStringList{"--lesson", "3", "--groups", "4", "--seed", "1",
                                           "--dictionary", Dictionary, "--wav", wav} +
                               speeds);
        return run.status == 0 ? samples(wav) : -1;
    };
    // Twelve seconds at 11025 samples a second are 132300. The check below accepts anything
    // between 88200 and 176400, since the exact length depends on the characters drawn.
    const qint64 standard = render("20.wav", {"--wpm", "20"});
    const qint64 farnsworth = render("20-10.wav", {"--wpm", "20", "--farnsworth", "10"});
    const qint64 slow = render("10.wav", {"--wpm", "10"});
    // 4 groups of 5 characters are about 4 words: 12 s at 20 WPM.
    QVERIFY2(standard > 11025 * 8 && standard < 11025 * 16, qPrintable(QString::number(standard)));
    // Farnsworth at 10 takes about as long as 10 WPM throughout, the characters kept fast.
    QVERIFY2(qAbs(double(farnsworth) / double(slow) - 1) < 0.1,
             qPrintable(QStringLiteral("%1 against %2").arg(farnsworth).arg(slow)));
}

void TestCliLesson::mistakes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no lesson") << QStringList{"--seed", "1"} << "--lesson N is required";
    QTest::newRow("lesson 0") << QStringList{"--lesson", "0"}
                              << "--lesson takes a whole number from 1";
    // No --order is given, yet the message names koch, so that is the default order; 40 is the
    // first number past its end.
    QTest::newRow("a lesson beyond the order")
        << QStringList{"--lesson", "40"} << "the koch order has lessons 1 to 39";
    QTest::newRow("an unknown order")
        << QStringList{"--lesson", "1", "--order", "morse"} << "there is no course order \"morse\"";
    QTest::newRow("a sound without a speed")
        << QStringList{"--lesson", "1", "--wav", "x.wav"} << "--wav needs the speed";
    QTest::newRow("Farnsworth faster than the characters")
        << QStringList{"--lesson", "1", "--wpm", "15", "--farnsworth", "20"}
        << "--farnsworth takes an effective speed of 1 to the --wpm speed";
    QTest::newRow("a speed out of range")
        << QStringList{"--lesson", "1", "--wpm", "100"} << "--wpm takes a whole number from 5";
    QTest::newRow("a dictionary that is not there")
        << QStringList{"--lesson", "1",     "--wpm",        "20",
                       "--wav",    "x.wav", "--dictionary", "/nonexistent/Keywren.dat"}
        << "no dictionary file";
    QTest::newRow("an option without its value")
        << QStringList{"--lesson"} << "option --lesson needs a value";
    QTest::newRow("an unknown option")
        << QStringList{"--lesson", "1", "--fast", "1"} << "unexpected argument \"--fast\"";
}

// A refusal must exit with 2 and leave standard output empty, so a caller piping the text gets no
// part of a lesson along with the error.
void TestCliLesson::mistakes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run run = lesson(args);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliLesson)
#include "tst_cli_lesson.moc"
