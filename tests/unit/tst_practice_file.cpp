// The practice file: settings and exercises written and read back unchanged, written
// atomically, and a file that cannot be read kept aside (never lost) while practice starts
// afresh.
#include "platform/KeywrenError.h"
#include "practice/PracticeFile.h"
#include "practice/PracticeJson.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Gives the save and load tests two records that share one score but differ in date, kind,
// completeness and fist figures. A value lost or swapped between records then shows up when the
// loaded data is compared with what was saved.
PracticeData sampleData()
{
    PracticeData data;
    data.settings.order = CourseOrder::Custom;
    data.settings.customOrder = QStringLiteral("ETAN");
    data.settings.ownLine = QStringLiteral("CQ DE F5XYZ");
    data.settings.lesson = 3;
    data.settings.content = ExerciseContent::Words;
    data.settings.lengths = GroupLengths::Mixed;
    data.settings.count = 12;
    // Both speeds must lie within the reader's limits, with the effective speed not above the
    // character speed, or the saved file would be refused when read back.
    data.settings.speeds = {25, 8};
    data.settings.kind = ExerciseKind::Send;

    ExerciseRecord copy;
    // The 250 ms are deliberate: a date written without its milliseconds would no longer equal the
    // one saved.
    copy.when = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    copy.order = CourseOrder::Koch;
    copy.lesson = 4;
    copy.characters = QStringLiteral("KMRSU");
    copy.speeds = {20, 10};
    copy.takeScore(PracticeScore(QStringLiteral("KMRSU SUMRK"), QStringLiteral("KM4SUSUMK")));
    ExerciseRecord send = copy;
    send.when = copy.when.addDays(1);
    send.kind = ExerciseKind::Send;
    send.complete = false;
    // Set on the sending record only. roundTrip() relies on this: it expects no "fist" in the
    // first written exercise and 2.6 as the ratio in the second.
    send.fist = QJsonObject{{"dashDotRatio", 2.6}, {"characterGapUnits", 2.1}};
    data.exercises = {copy, send};
    return data;
}

// Returns a marker text when the file cannot be opened, so that a missing file is not mistaken for
// an empty one. The "empty" row of the broken files compares against empty bytes and needs that
// difference.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// Replaces whatever the file held. Empty input succeeds too, since 0 bytes written equals a size
// of 0. The file is closed on return, so a load that follows sees all the bytes.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The tests share no members, and each one that touches the disk works in its own temporary
// folder, removed when the test returns. A slot ending in _data fills the table of rows for the
// test of the same name, which then runs once per row.
class TestPracticeFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void missingValuesTakeTheirDefaults();
    void refusesWhatIsNotAPracticeFile_data();
    void refusesWhatIsNotAPracticeFile();
    void brokenFileIsKeptAsideAndPracticeStartsAfresh_data();
    void brokenFileIsKeptAsideAndPracticeStartsAfresh();
    void secondBrokenFileDoesNotOverwriteTheFirst();
    void failedWriteLeavesTheOldFile();
};

// Checks the way out and back twice: the loaded data must equal what was saved, and writing the
// loaded data again must give the bytes already in the file.
void TestPracticeFile::roundTrip()
{
    const PracticeData data = sampleData();
    QCOMPARE(data.exercises[0].errors(), 3); // R read as 4, a word space and R missed
    QTemporaryDir dir;
    const PracticeFile file(dir.filePath(PracticeFile::DefaultName));
    QCOMPARE(file.load().data, PracticeData()); // no file: afresh
    file.save(data);
    // For a file that reads well, both the kept-aside name and the problem stay empty. These are
    // what tell a normal load from a recovery.
    const PracticeFile::Loaded loaded = file.load();
    QCOMPARE(loaded.brokenKeptAs, QString());
    QCOMPARE(loaded.problem, QString());
    QCOMPARE(loaded.data, data);
    // Written again, the same bytes: nothing is lost or reordered on the way.
    QCOMPARE(PracticeJson::toBytes(loaded.data), readAll(file.path()));
    // Only a sending exercise has fist figures.
    const QJsonArray written =
        QJsonDocument::fromJson(readAll(file.path())).object().value("exercises").toArray();
    // A failed QCOMPARE leaves the test at once, so the indexing below is reached only with two
    // entries present.
    QCOMPARE(written.size(), 2);
    QVERIFY(!written[0].toObject().contains("fist"));
    // A missing key would turn into 0 along this chain, so the comparison fails for a lost figure
    // as well as for a changed one.
    QCOMPARE(written[1].toObject().value("fist").toObject().value("dashDotRatio").toDouble(), 2.6);
}

void TestPracticeFile::missingValuesTakeTheirDefaults()
{
    // Settings not given take their defaults; names of another version are passed over.
    QString problem;
    // "future" is a name the reader does not know and must skip without refusing the file. There
    // is no "exercises" either, which has to give an empty list.
    const auto data = PracticeJson::fromBytes(
        R"({"format": 1, "settings": {"lesson": 7, "characterWpm": 30}, "future": [1, 2]})",
        &problem);
    // Checked before the result is dereferenced below; the reader's own message is printed if the
    // file was refused.
    QVERIFY2(data, qPrintable(problem));
    // Starts from default settings instead of listing them, so the test keeps up when a default
    // changes. Only the two values given in the JSON are set.
    PracticeSettings expected;
    expected.lesson = 7;
    expected.speeds.character = 30;
    QCOMPARE(data->settings, expected);
    QCOMPARE(data->exercises.size(), 0);
}

// Each row pairs the bytes of a file with the beginning of the message expected for it. The rows
// go from the whole file to its settings, then to a single exercise and its confusions.
void TestPracticeFile::refusesWhatIsNotAPracticeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    // A valid exercise apart from %1, the place for a confusion. The rows below spoil one detail
    // each, so the refusal can only come from that detail.
    const QByteArray exercise =
        R"({"when": "2025-03-01T09:30:15Z", "kind": "copy", "order": "koch", "lesson": 2,
            "characters": "KMR", "characterWpm": 20, "effectiveWpm": 10, "complete": true,
            "length": 11, "sent": {"K": 4}, "confusions": [%1]})";
    // Fills in the confusion first, then swaps `from` for `to`. `from` must match the template's
    // text exactly: if it is not found nothing is replaced, the file stays valid and the row
    // fails.
    auto withExercise = [&](const char *confusion, const char *from = nullptr,
                            const char *to = nullptr) {
        QByteArray e = QByteArray(exercise).replace("%1", confusion);
        if (from)
            e.replace(from, to);
        return R"({"format": 1, "exercises": [)" + e + "]}";
    };
    // The counter-check: the filled-in template must be accepted, or the refusals below would
    // prove nothing. An empty "received" alone is allowed, while both sides empty is refused
    // further down.
    QVERIFY(PracticeJson::fromBytes(withExercise(R"({"sent": "K", "received": "", "count": 2})"),
                                    nullptr));

    // The bytes are wrapped in QByteArray because Qt Test stores a bare literal as a QString,
    // which would not match the type of the first column.
    QTest::newRow("empty file") << QByteArray() << "not JSON";
    QTest::newRow("cut short") << QByteArray(R"({"format": 1, "settings": {"les)") << "not JSON";
    QTest::newRow("a list, not an object") << QByteArray("[1, 2]") << "not a JSON object";
    QTest::newRow("no format") << QByteArray("{}") << "the file: \"format\" is missing";
    QTest::newRow("a format of the future")
        << QByteArray(R"({"format": 2})")
        << "the file: \"format\" is not a whole number from 1 to 1";
    QTest::newRow("settings not an object") << QByteArray(R"({"format": 1, "settings": 3})")
                                            << "the file: \"settings\" is not an object";
    QTest::newRow("a lesson as text") << QByteArray(R"({"format": 1, "settings": {"lesson": "3"}})")
                                      << "settings: \"lesson\" is not a whole number from 1 to 999";
    QTest::newRow("lesson 0") << QByteArray(R"({"format": 1, "settings": {"lesson": 0}})")
                              << "settings: \"lesson\" is not a whole number";
    QTest::newRow("a fractional count")
        << QByteArray(R"({"format": 1, "settings": {"count": 2.5}})")
        << "settings: \"count\" is not a whole number from 1 to 1000";
    QTest::newRow("a character speed out of range")
        << QByteArray(R"({"format": 1, "settings": {"characterWpm": 61}})")
        << "settings: \"characterWpm\" is not a whole number from 5 to 60";
    // 8 is within 5 to 60, so the character speed passes on its own. The refusal comes from
    // comparing it with the default effective speed, which is why the message names a value the
    // file does not contain.
    QTest::newRow("a character speed below the effective speed left at its default")
        << QByteArray(R"({"format": 1, "settings": {"characterWpm": 8}})")
        << "settings: \"effectiveWpm\" is not at most the character speed";
    QTest::newRow("an order there is not")
        << QByteArray(R"({"format": 1, "settings": {"order": "club"}})")
        << "settings: \"order\" is not the name of a course order";
    QTest::newRow("an unknown kind")
        << QByteArray(R"({"format": 1, "settings": {"kind": "listen"}})")
        << "settings: \"kind\" is not \"copy\" or \"send\"";
    QTest::newRow("exercises not a list") << QByteArray(R"({"format": 1, "exercises": {}})")
                                          << "the file: \"exercises\" is not a list";
    // Messages count exercises and confusions from 1, so the first entry of the list is "exercise
    // 1".
    QTest::newRow("an exercise that is a number")
        << QByteArray(R"({"format": 1, "exercises": [3]})")
        << "the file: exercise 1 is not an object";
    // The comma is removed along with the pair; left behind, it would make the file invalid JSON
    // and the refusal would be a different one.
    QTest::newRow("an exercise without its date")
        << withExercise("", R"("when": "2025-03-01T09:30:15Z",)", "")
        << "exercise 1: \"when\" is missing";
    QTest::newRow("an exercise with a date that is none")
        << withExercise("", "2025-03-01T09:30:15Z", "yesterday")
        << "exercise 1: \"when\" is not a date and time";
    QTest::newRow("a count of a character sent that is no count")
        << withExercise("", R"({"K": 4})", R"({"K": -4})")
        << "exercise 1: \"sent\" counts a character (\"K\") not as a whole number";
    QTest::newRow("a count of two characters")
        << withExercise("", R"({"K": 4})", R"({"KM": 4})")
        << "exercise 1: \"sent\" counts a character (\"KM\")";
    QTest::newRow("a confusion of two characters")
        << withExercise(R"({"sent": "VV", "received": "4", "count": 1})")
        << "exercise 1, confusion 1: \"sent\" is not one character or none";
    QTest::newRow("a confusion of nothing with nothing")
        << withExercise(R"({"sent": "", "received": "", "count": 1})")
        << "exercise 1, confusion 1: a character received as sent is no confusion";
    QTest::newRow("a confusion that never happened")
        << withExercise(R"({"sent": "V", "received": "4", "count": 0})")
        << "exercise 1, confusion 1: \"count\" is not a whole number";
    // The raw string passes the backslash on, so it is the JSON reader that meets the escape: the
    // first half of a surrogate pair without its second.
    QTest::newRow("a lone surrogate")
        << withExercise("", R"("characters": "KMR")", R"("characters": "K\ud800")")
        << "exercise 1: \"characters\" is not text";
}

void TestPracticeFile::refusesWhatIsNotAPracticeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QString found;
    QVERIFY(!PracticeJson::fromBytes(bytes, &found));
    // Only the beginning is compared, so a row may leave out the end of a message, such as the
    // range after "is not a whole number".
    QVERIFY2(found.startsWith(problem), qPrintable(found));
}

void TestPracticeFile::brokenFileIsKeptAsideAndPracticeStartsAfresh_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("{\"format\": 1, \"sett");
    QTest::newRow("JSON of the wrong shape") << QByteArray(R"({"format": 1, "exercises": [3]})");
    // A file of no bytes counts as broken and is kept aside, unlike a file that does not exist,
    // which simply means a fresh start.
    QTest::newRow("empty") << QByteArray();
}

void TestPracticeFile::brokenFileIsKeptAsideAndPracticeStartsAfresh()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const PracticeFile file(dir.filePath(PracticeFile::DefaultName));
    QVERIFY(writeAll(file.path(), bytes));
    // A fixed moment handed to load(), because the name of the kept file is built from it: 1 March
    // 2025, 10:15:00 gives "20250301-101500".
    const QDateTime now(QDate(2025, 3, 1), QTime(10, 15, 0));
    const PracticeFile::Loaded loaded = file.load(now);
    QCOMPARE(loaded.data, PracticeData());
    QVERIFY(!loaded.problem.isEmpty());
    QCOMPARE(loaded.brokenKeptAs, file.path() + QStringLiteral(".broken-20250301-101500"));
    QCOMPARE(readAll(loaded.brokenKeptAs), bytes);
    // The broken file is moved, not copied, which leaves its old path free for the save that
    // follows.
    QVERIFY(!QFile::exists(file.path()));
    // Practice goes on in a new file; the broken one stays.
    file.save(sampleData());
    QCOMPARE(file.load(now).data, sampleData());
    QCOMPARE(readAll(loaded.brokenKeptAs), bytes);
}

// All three loads use the same moment and so ask for the same name. The second and third file must
// get "-2" and "-3" instead of replacing an earlier one.
void TestPracticeFile::secondBrokenFileDoesNotOverwriteTheFirst()
{
    QTemporaryDir dir;
    const PracticeFile file(dir.filePath(PracticeFile::DefaultName));
    const QDateTime now(QDate(2025, 3, 1), QTime(10, 15, 0));
    const QString aside = file.path() + QStringLiteral(".broken-20250301-101500");
    QStringList kept;
    for (const QByteArray bytes : {"first", "second", "third"}) {
        QVERIFY(writeAll(file.path(), bytes));
        kept << file.load(now).brokenKeptAs;
    }
    QCOMPARE(kept, QStringList({aside, aside + "-2", aside + "-3"}));
    QCOMPARE(readAll(aside), QByteArray("first"));
    QCOMPARE(readAll(aside + "-2"), QByteArray("second"));
    QCOMPARE(readAll(aside + "-3"), QByteArray("third"));
}

void TestPracticeFile::failedWriteLeavesTheOldFile()
{
#ifdef Q_OS_UNIX
    // The write fails halfway as on a full disk: the process may not write files larger than
    // the old one (this holds for root too, unlike a read-only folder).
    QTemporaryDir dir;
    const PracticeFile file(dir.filePath(PracticeFile::DefaultName));
    PracticeData small;
    // Makes the old file that has to survive; its size also sets the limit below.
    file.save(small);
    const QByteArray old = readAll(file.path());
    PracticeData large = sampleData();
    for (int i = 0; i < 200; ++i)
        large.exercises.append(large.exercises.first());

    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that save() can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Kept for restoring. Only the soft limit is lowered, and a process may raise that again up to
    // the unchanged hard limit without special rights.
    const rlimit saved = limit;
    // Room for the old file plus 100 bytes: enough for writing to begin, far too little for more
    // than 200 exercises.
    limit.rlim_cur = rlim_t(old.size() + 100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The outcome is only noted here and checked once the limit is restored, since a failed check
    // would leave the test at once.
    bool thrown = false;
    try {
        file.save(large);
    } catch (const KeywrenError &e) {
        thrown = e.message().contains(QStringLiteral("Unable to write file"));
    }
    // Comes before the checks on the outcome, so that a failure there cannot leave the rest of the
    // process under the lowered limit.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    QVERIFY(thrown);
    QCOMPARE(readAll(file.path()), old);
    // Nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{PracticeFile::DefaultName});
    // The same data is saved once more without the limit, which shows that the limit, not the
    // data, made the first attempt fail.
    file.save(large);
    QCOMPARE(file.load().data, large);
#else
    QSKIP("needs a limit on the size of files written (Unix)");
#endif
}

QTEST_GUILESS_MAIN(TestPracticeFile)
#include "tst_practice_file.moc"
