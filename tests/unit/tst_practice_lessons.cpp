// The lesson generator: the same text for the same seed (pinned, so a change of algorithm
// shows), only the lesson's characters, the group lengths, the weighting toward weak and new
// characters, and word exercises.
#include "practice/CharacterWeights.h"
#include "practice/LessonGenerator.h"
#include "practice/PracticeSettings.h"
#include "practice/WordList.h"

#include <QtTest>

namespace {

// Makes the last character the newest, which doubles its weight in the draws; a test that does not
// want this must reset `newest`. `characters` must not be empty, because back() needs a last
// character.
LessonRequest request(const QString &characters, quint32 seed, int count = 20)
{
    LessonRequest r;
    r.characters = characters;
    r.newest = characters.back();
    r.count = count;
    r.seed = seed;
    return r;
}

// Leaves out the spaces between items, so the counts add up to the characters drawn. A character
// that never came up has no entry and reads as 0.
QHash<QChar, int> characterCounts(const QString &text)
{
    QHash<QChar, int> counts;
    for (const QChar c : text)
        if (c != u' ')
            ++counts[c];
    return counts;
}

} // namespace

// Every request carries a fixed seed, so the tests that compare frequencies give the same counts
// on each run. Their bounds cannot fail now and then by chance, only after a change to the
// generator, the weights or the words.
class TestPracticeLessons : public QObject
{
    Q_OBJECT
private slots:
    void sameSeedSameText();
    void groups_data();
    void groups();
    void weights_data();
    void weights();
    void weakAndNewCharactersComeUpMoreOften();
    void words_data();
    void words();
    void wordsFavourWeakCharacters();
};

void TestPracticeLessons::sameSeedSameText()
{
    // Koch lesson 5 (K M R S U A, A the newest), six groups of mixed lengths.
    PracticeSettings settings;
    settings.lesson = 5;
    settings.lengths = GroupLengths::Mixed;
    settings.count = 6;
    LessonRequest r = settings.lessonRequest(*CourseOrder::builtIn(CourseOrder::Koch), {}, 1);
    // The pinned text can be checked by eye: six groups of 3, 3, 7, 2, 6 and 6 characters, all
    // within the mixed range of 2 to 7.
    const LessonText text = GenerateLesson(r, BuiltInWords());
    // Pinned: the draws are the standard's mt19937 and whole-number arithmetic, the same on
    // every platform and standard library.
    QCOMPARE(text.text(), QStringLiteral("SUA KKS SASARAK AR MKKMKS SMKAKS"));
    // A second run with an unchanged request must repeat the text, so no state may carry over from
    // one call to the next.
    QCOMPARE(GenerateLesson(r, BuiltInWords()).items, text.items);
    r.seed = 2;
    QVERIFY(GenerateLesson(r, BuiltInWords()).items != text.items);
}

void TestPracticeLessons::groups_data()
{
    QTest::addColumn<QString>("characters");
    // The enum travels through the table as an int and is cast back in groups().
    QTest::addColumn<int>("lengths");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shortest");
    QTest::addColumn<int>("longest");
    QTest::newRow("lesson 1, groups of five") << "KM" << int(GroupLengths::Five) << 20 << 5 << 5;
    QTest::newRow("punctuation, groups of five")
        << "KMRSUAPTLOWI.NJEF0Y,VG5/" << int(GroupLengths::Five) << 30 << 5 << 5;
    // With 200 groups this is the row that reaches the check in groups() that every length has
    // been drawn.
    QTest::newRow("mixed lengths: two to seven, every length drawn")
        << "KMRSU" << int(GroupLengths::Mixed) << 200 << 2 << 7;
    QTest::newRow("one group") << "ET" << int(GroupLengths::Mixed) << 1 << 2 << 7;
}

void TestPracticeLessons::groups()
{
    QFETCH(QString, characters);
    QFETCH(int, lengths);
    QFETCH(int, count);
    QFETCH(int, shortest);
    QFETCH(int, longest);
    LessonRequest r = request(characters, 7, count);
    r.lengths = GroupLengths(lengths);
    const LessonText text = GenerateLesson(r, BuiltInWords());
    QCOMPARE(text.content, ExerciseContent::Groups);
    QCOMPARE(text.items.size(), count);
    QCOMPARE(text.text(), text.items.join(u' '));
    QSet<int> seen;
    for (const QString &group : text.items) {
        QVERIFY2(group.size() >= shortest && group.size() <= longest, qPrintable(group));
        seen.insert(int(group.size()));
        for (const QChar c : group)
            QVERIFY2(characters.contains(c), qPrintable(group));
    }
    // From 2 to 7 there are 7 - 2 + 1 = 6 different lengths to be seen. With few groups one could
    // be missing by chance, so small counts are not held to this.
    if (count >= 100)
        QCOMPARE(seen.size(), longest - shortest + 1);
}

// Weights are whole hundredths: 100 x (1 + 4 x errors / sent), doubled for the newest character. 5
// errors in 50 give 100 + 40 = 140, and 1 in 3 gives 233.3, kept as 233. A character never sent
// has no error rate and weighs 100.
void TestPracticeLessons::weights_data()
{
    QTest::addColumn<quint32>("sent");
    QTest::addColumn<quint32>("errors");
    QTest::addColumn<bool>("newest");
    QTest::addColumn<quint32>("weight");
    QTest::newRow("never sent") << 0u << 0u << false << 100u;
    QTest::newRow("never missed") << 50u << 0u << false << 100u;
    QTest::newRow("one in ten wrong: 1 + 4 x 0.1") << 50u << 5u << false << 140u;
    QTest::newRow("half wrong: 1 + 4 x 0.5") << 10u << 5u << false << 300u;
    QTest::newRow("always wrong: capped at 5") << 10u << 10u << false << 500u;
    QTest::newRow("one in three rounds to whole hundredths") << 3u << 1u << false << 233u;
    QTest::newRow("the newest character counts twice") << 0u << 0u << true << 200u;
    // The cap of 5 holds before the doubling: always wrong gives 500, and being the newest makes
    // it 1000.
    QTest::newRow("newest and always wrong") << 4u << 4u << true << 1000u;
}

void TestPracticeLessons::weights()
{
    QFETCH(quint32, sent);
    QFETCH(quint32, errors);
    QFETCH(bool, newest);
    QFETCH(quint32, weight);
    // Only R has a history. K has none and so keeps the base weight, whichever row is running.
    const CharacterHistory history{{u'R', {sent, errors}}};
    // The weights come back in the order of the characters: w[0] is for K, w[1] for R. One of the
    // two is always the newest, so when R is not, K weighs 200.
    const QList<quint32> w = CharacterWeights(QStringLiteral("KR"), newest ? u'R' : u'K', history);
    QCOMPARE(w.size(), 2);
    QCOMPARE(w[1], weight);
    QCOMPARE(w[0], newest ? 100u : 200u);
}

void TestPracticeLessons::weakAndNewCharactersComeUpMoreOften()
{
    // K and M never missed, R missed half the time (weight 3), S the newest (weight 2).
    LessonRequest r = request(QStringLiteral("KMRS"), 11, 400);
    r.history = {{u'K', {100, 0}}, {u'M', {100, 0}}, {u'R', {100, 50}}};
    const QHash<QChar, int> counts = characterCounts(GenerateLesson(r, BuiltInWords()).text());
    const double k = counts[u'K'], m = counts[u'M'];
    // 2000 characters: R expected 3/7 of them, S 2/7, K and M 1/7 each (about 286).
    QVERIFY2(counts[u'R'] > 2.5 * k && counts[u'R'] > 2.5 * m, qPrintable(QString::number(k)));
    // Weights 1, 1, 3 and 2 add up to 7, so of 2000 characters S should get about 571, twice K's
    // 286. The bounds allow for the scatter of the draws.
    QVERIFY(counts[u'S'] > 1.6 * k && counts[u'S'] < 2.4 * k);
    // Without the history the same draws treat R like K.
    r.history.clear();
    // S is still the newest and weighs 2, while K, M and R now weigh 1 each. K and R are both
    // expected about 400 times, and neither may lead the other by 30 %.
    const QHash<QChar, int> plain = characterCounts(GenerateLesson(r, BuiltInWords()).text());
    QVERIFY(plain[u'R'] < 1.3 * plain[u'K'] && plain[u'K'] < 1.3 * plain[u'R']);
}

void TestPracticeLessons::words_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QStringList>("wordList");
    QTest::addColumn<int>("content");
    const QStringList builtIn = BuiltInWords();
    QTest::newRow("Koch lesson 20: words of its characters")
        << "KMRSUAPTLOWI.NJEF0Y," << builtIn << int(ExerciseContent::Words);
    QTest::newRow("Koch lesson 1: no word fits, groups")
        << "KM" << builtIn << int(ExerciseContent::Groups);
    // A, AB, CAB, BAC and CC fit; DAB does not, because D is not in the lesson.
    QTest::newRow("five fitting words are enough")
        << "ABC" << QStringList{"A", "AB", "CAB", "BAC", "CC", "DAB"}
        << int(ExerciseContent::Words);
    // AB is listed twice but counts once, which leaves four different fitting words. Counting
    // entries instead would reach five and wrongly choose words.
    QTest::newRow("four fitting words are too few, groups")
        << "ABC" << QStringList{"A", "AB", "CAB", "BAC", "DAB", "AB"}
        << int(ExerciseContent::Groups);
}

void TestPracticeLessons::words()
{
    QFETCH(QString, characters);
    QFETCH(QStringList, wordList);
    QFETCH(int, content);
    LessonRequest r = request(characters, 3, 50);
    r.content = ExerciseContent::Words;
    const LessonText text = GenerateLesson(r, wordList);
    // The request always asks for words; the returned content says what was really made, so the
    // fallback to groups shows here.
    QCOMPARE(int(text.content), content);
    QCOMPARE(text.items.size(), 50);
    for (const QString &item : text.items) {
        for (const QChar c : item)
            QVERIFY2(characters.contains(c), qPrintable(item));
        if (text.content == ExerciseContent::Words)
            QVERIFY2(wordList.contains(item), qPrintable(item));
    }
    // At least five different words must turn up among the 50, so the generator may not keep
    // repeating a few.
    if (text.content == ExerciseContent::Words)
        QVERIFY(QSet<QString>(text.items.cbegin(), text.items.cend()).size() >= 5);
}

void TestPracticeLessons::wordsFavourWeakCharacters()
{
    // "AB" (mean weight 1) against "CD" (mean weight 5 with C and D always wrong).
    const QStringList list{"AB", "BA", "AA", "BB", "CD", "DC"};
    LessonRequest r = request(QStringLiteral("ABCD"), 5, 600);
    // request() made D the newest, which would double its weight and spoil the figures below. A
    // null character matches none in the lesson.
    r.newest = QChar();
    r.content = ExerciseContent::Words;
    r.history = {{u'C', {10, 10}}, {u'D', {10, 10}}};
    const QStringList items = GenerateLesson(r, list).items;
    // Looking for C is enough: both weak words, CD and DC, contain it and the other four do not.
    const auto weak = std::count_if(items.cbegin(), items.cend(),
                                    [](const QString &w) { return w.contains(u'C'); });
    // Expected 10/14 of the words; without weighting 2/6.
    QVERIFY2(weak > items.size() / 2, qPrintable(QString::number(weak)));
}

// Runs the slots without a GUI application, so no display is needed. The class with Q_OBJECT is
// declared in this .cpp, which is why its moc file is included after it.
QTEST_GUILESS_MAIN(TestPracticeLessons)
#include "tst_practice_lessons.moc"
