// Progress kept in the exercises: accuracy over time per lesson, the characters the learner
// gets wrong lately, and when the next lesson is offered.
#include "practice/PracticeProgress.h"

#include <QtTest>

namespace {

// Builds a record without scoring any text. All the errors go into a single confusion, K taken for
// R, so a length of 100 with 30 errors stands for an accuracy of 0.7. With no errors the confusion
// list stays empty instead of holding an entry with count 0.
ExerciseRecord exercise(int day, ExerciseKind kind, int lesson, int length, int errors,
                        bool complete = true, const QString &order = CourseOrder::Koch)
{
    ExerciseRecord e;
    e.when = QDateTime(QDate(2025, 3, day), QTime(18, 0), Qt::UTC);
    e.kind = kind;
    e.order = order;
    e.lesson = lesson;
    e.length = length;
    e.complete = complete;
    if (errors > 0)
        e.confusions = {{u'K', u'R', errors}};
    return e;
}

} // namespace

class TestPracticeProgress : public QObject
{
    Q_OBJECT
private slots:
    void accuracyOverTimePerLesson();
    void recentHistoryLooksAtTheLastExercises();
    void nextLessonOffered_data();
    void nextLessonOffered();
};

void TestPracticeProgress::accuracyOverTimePerLesson()
{
    const auto copy = ExerciseKind::Copy, send = ExerciseKind::Send;
    const QList<ExerciseRecord> exercises = {
        exercise(1, copy, 2, 100, 30),
        exercise(2, copy, 3, 100, 50),        // another lesson
        exercise(3, send, 2, 100, 5),         // sent, not copied
        exercise(4, copy, 2, 100, 40, false), // stopped early
        exercise(5, copy, 2, 100, 10, true, CourseOrder::EnglishFrequency),
        exercise(6, copy, 2, 100, 8),
        exercise(7, copy, 2, 10, 15), // worse than nothing: 0
    };
    const QList<AccuracyPoint> series =
        AccuracyOverTime(exercises, CourseOrder::Koch, 2, ExerciseKind::Copy);
    // Only days 1, 6 and 7 are complete copying exercises of lesson 2 in the Koch order; each of
    // the others fails one of the conditions.
    QCOMPARE(series.size(), 3);
    QCOMPARE(series[0], (AccuracyPoint{exercises[0].when, 0.7}));
    QCOMPARE(series[1], (AccuracyPoint{exercises[5].when, 0.92}));
    // 15 errors in 10 characters would give -0.5, which is raised to 0.
    QCOMPARE(series[2], (AccuracyPoint{exercises[6].when, 0.0}));
    QCOMPARE(AccuracyOverTime(exercises, CourseOrder::Koch, 2, ExerciseKind::Send).size(), 1);
}

void TestPracticeProgress::recentHistoryLooksAtTheLastExercises()
{
    // Length and errors are left at 0 because the figures tested below come from takeScore().
    ExerciseRecord old = exercise(1, ExerciseKind::Copy, 2, 0, 0);
    old.takeScore(PracticeScore(QStringLiteral("KKKK"), QStringLiteral("RRRR")));
    ExerciseRecord copied = exercise(2, ExerciseKind::Copy, 2, 0, 0);
    // M is taken for 4 and the word space is missed. That gives K two sent and none wrong, M two
    // sent and one wrong.
    copied.takeScore(PracticeScore(QStringLiteral("KMRS KM"), QStringLiteral("K4RSKM")));
    ExerciseRecord sent = exercise(3, ExerciseKind::Send, 2, 0, 0);
    sent.takeScore(PracticeScore(QStringLiteral("MMRR"), QStringLiteral("MMR")));
    // The list runs from oldest to newest and the 2 keeps the last two, so the four wrong K of the
    // first exercise drop out. M adds up to 2 + 2 sent with one wrong, R to 1 + 2 with one missed.
    const CharacterHistory history = RecentHistory({old, copied, sent}, 2);
    // The word space missed counts against no character.
    const CharacterHistory expected{{u'K', {2, 0}}, {u'M', {4, 1}}, {u'R', {3, 1}}, {u'S', {1, 0}}};
    QCOMPARE(history, expected);
    // With all three exercises K has 4 + 2 = 6 sent and 4 wrong.
    QCOMPARE(RecentHistory({old, copied, sent}, 3).value(u'K'), (CharacterTally{6, 4}));
}

void TestPracticeProgress::nextLessonOffered_data()
{
    QTest::addColumn<int>("lesson");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("offered");
    // 120 characters sent; the Koch order has 39 lessons.
    QTest::newRow("90 % over a whole exercise") << 5 << 12 << true << true;
    // 12 errors leave 108 of 120, exactly 90 %, which is enough; 13 leave 107, about 89.2 %.
    QTest::newRow("just below 90 %") << 5 << 13 << true << false;
    QTest::newRow("no errors, but stopped early") << 5 << 0 << false << false;
    // Refused despite full accuracy, because the lesson number already equals the lesson count
    // passed in.
    QTest::newRow("the last lesson has no next") << 39 << 0 << true << false;
}

void TestPracticeProgress::nextLessonOffered()
{
    QFETCH(int, lesson);
    QFETCH(int, errors);
    QFETCH(bool, complete);
    QFETCH(bool, offered);
    const ExerciseRecord e = exercise(1, ExerciseKind::Copy, lesson, 120, errors, complete);
    QCOMPARE(OffersNextLesson(e, CourseOrder::builtIn(CourseOrder::Koch)->lessonCount()), offered);
}

QTEST_GUILESS_MAIN(TestPracticeProgress)
#include "tst_practice_progress.moc"
