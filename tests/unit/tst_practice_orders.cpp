// Course orders: the built-in orders, the characters of each lesson, and the learner's own
// list with the mistakes a learner makes typing one.
#include "morse/MorseDictionary.h"
#include "practice/CourseOrder.h"
#include "practice/PracticeSettings.h"

#include <QFile>
#include <QtTest>

namespace {

// Returns the dictionary as it stood after construction when the file cannot be opened, with no
// error reported here. KEYWREN_TEST_DATA has to be a string literal, because it is joined to the
// relative path at compile time.
TMorseCodesArray shippedDictionary()
{
    TMorseCodesArray dictionary;
    QFile file(QStringLiteral(KEYWREN_TEST_DATA "/../../resources/Keywren.dat"));
    if (file.open(QIODevice::ReadOnly))
        dictionary.loadFromBytes(file.readAll());
    return dictionary;
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls its namesake once per row of the table,
// so the column names here and the QFETCH names there have to agree in spelling and type.
class TestPracticeOrders : public QObject
{
    Q_OBJECT
private slots:
    void builtInOrdersTeachTheSameFortyCharacters();
    void lessonCharacters_data();
    void lessonCharacters();
    void userList_data();
    void userList();
    void charactersTheDictionaryLacks();
    void settingsChooseTheOrder_data();
    void settingsChooseTheOrder();
};

void TestPracticeOrders::builtInOrdersTeachTheSameFortyCharacters()
{
    const TMorseCodesArray dictionary = shippedDictionary();
    // shippedDictionary() says nothing about a file it could not open, so the size is checked
    // before the loop relies on the entries.
    QVERIFY(dictionary.size() > 40);
    QCOMPARE(CourseOrder::builtInNames(),
             QStringList({CourseOrder::Koch, CourseOrder::EnglishFrequency}));
    QString kochSorted;
    for (const QString &name : CourseOrder::builtInNames()) {
        const auto order = CourseOrder::builtIn(name);
        QVERIFY2(order, qPrintable(name));
        QCOMPARE(order->name(), name);
        QCOMPARE(order->characters().size(), 40);
        // Lesson 1 teaches two characters and each later lesson adds one, so 40 characters make 39
        // lessons.
        QCOMPARE(order->lessonCount(), 39);
        // Every character once, and every one playable with the shipped dictionary.
        QString sorted = order->characters();
        // Sorting puts equal characters side by side, so adjacent_find() reaching the end proves
        // that none is repeated. The sorted text also serves below to compare the orders with each
        // other.
        std::sort(sorted.begin(), sorted.end());
        QVERIFY(std::adjacent_find(sorted.cbegin(), sorted.cend()) == sorted.cend());
        QCOMPARE(order->missingFrom(dictionary), QString());
        // The first order in the list becomes the reference and every later one has to match it.
        // The orders may differ in sequence but not in the characters they teach.
        if (kochSorted.isEmpty())
            kochSorted = sorted;
        QCOMPARE(sorted, kochSorted);
    }
    // Custom is a valid setting but has no built-in characters, so builtIn() returns nothing for
    // it and callers have to test the result before using it.
    QVERIFY(!CourseOrder::builtIn(CourseOrder::Custom));
    // Names are matched exactly; one in the wrong case finds no order.
    QVERIFY(!CourseOrder::builtIn(QStringLiteral("KOCH")));
}

void TestPracticeOrders::lessonCharacters_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("lesson");
    QTest::addColumn<QString>("characters");
    // The character the lesson adds. For lesson 1, which brings two at once, it is the second of
    // them.
    QTest::addColumn<QString>("newest");
    const QString koch = CourseOrder::Koch;
    QTest::newRow("Koch lesson 1: the first two") << koch << 1 << "KM"
                                                  << "M";
    QTest::newRow("Koch lesson 2 adds R") << koch << 2 << "KMR"
                                          << "R";
    // Lesson n covers the first n + 1 characters of the order, so lesson 12 has 13 and ends with
    // the thirteenth.
    QTest::newRow("Koch lesson 12 reaches the full stop") << koch << 12 << "KMRSUAPTLOWI."
                                                          << ".";
    QTest::newRow("Koch lesson 39: all forty")
        << koch << 39 << "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X"
        << "X";
    // Lesson numbers out of range are clamped rather than refused: 0 becomes 1 here, and 400
    // becomes 39 in the next row.
    QTest::newRow("lesson 0 is lesson 1") << koch << 0 << "KM"
                                          << "M";
    QTest::newRow("a lesson past the last is the last")
        << koch << 400 << "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X"
        << "X";
    QTest::newRow("English frequency lesson 1: E and T")
        << CourseOrder::EnglishFrequency << 1 << "ET"
        << "T";
    // 25 + 1 gives 26 characters, so in this order the letters are complete before any digit or
    // punctuation mark comes.
    QTest::newRow("English frequency lesson 25: all letters, Z last")
        << CourseOrder::EnglishFrequency << 25 << "ETAOINSHRDLCUMWFGYPBVKJXQZ"
        << "Z";
}

void TestPracticeOrders::lessonCharacters()
{
    QFETCH(QString, order);
    QFETCH(int, lesson);
    QFETCH(QString, characters);
    QFETCH(QString, newest);
    const auto course = CourseOrder::builtIn(order);
    // A failed QVERIFY leaves the test function, so the optional is not dereferenced below when
    // the name is unknown.
    QVERIFY(course);
    QCOMPARE(course->lessonCharacters(lesson), characters);
    QCOMPARE(QString(course->newestCharacter(lesson)), newest);
}

void TestPracticeOrders::userList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("characters"); // null: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("characters together") << "KMRS"
                                         << "KMRS"
                                         << "";
    // White space only separates and is never a character of the course, wherever it stands in the
    // list.
    QTest::newRow("blanks, tabs and line breaks between them") << " K M\tR\nS "
                                                               << "KMRS"
                                                               << "";
    QTest::newRow("lower case taken as the dictionary's upper case") << "kmrs"
                                                                     << "KMRS"
                                                                     << "";
    QTest::newRow("punctuation of the dictionary") << "E T . , ? /"
                                                   << "ET.,?/"
                                                   << "";
    QTest::newRow("Cyrillic") << QString::fromUtf8("а б в") << QString::fromUtf8("АБВ") << "";
    // The null QString() marks a refused list, and the test tells it from an accepted one with
    // isNull().
    QTest::newRow("a character twice") << "KMRK" << QString() << "\"K\" comes twice";
    // Repeats are looked for after the change to upper case, so k clashes with K and the message
    // shows the upper-case form.
    QTest::newRow("twice, once in lower case") << "K M k" << QString() << "\"K\" comes twice";
    QTest::newRow("a character the dictionary lacks")
        << "KM#RS" << QString() << "\"#\" is not in the Morse dictionary";
    // The list is read one character at a time, so a prosign is not taken as a unit and its
    // opening bracket is the first thing refused.
    QTest::newRow("a prosign's name is no character")
        << "K<AR>" << QString() << "\"<\" is not in the Morse dictionary";
    QTest::newRow("one character is no course")
        << "K" << QString() << "a course needs at least two characters";
    // Blanks alone leave no characters, which is reported just like a list with a single one.
    QTest::newRow("nothing") << "  " << QString() << "a course needs at least two characters";
}

void TestPracticeOrders::userList()
{
    QFETCH(QString, list);
    QFETCH(QString, characters);
    QFETCH(QString, error);
    const TMorseCodesArray dictionary = shippedDictionary();
    // Starts with text in it, so the rows that expect an empty error pass only if fromUserList()
    // clears the string on success.
    QString problem = QStringLiteral("not cleared");
    const auto order = CourseOrder::fromUserList(list, dictionary, &problem);
    QCOMPARE(problem, error);
    // Comparing the messages alone would not show whether an order was returned, so its presence
    // is checked against the null marker as well.
    QCOMPARE(order.has_value(), !characters.isNull());
    if (order) {
        QCOMPARE(order->name(), CourseOrder::Custom);
        QCOMPARE(order->characters(), characters);
        QCOMPARE(order->lessonCharacters(1), characters.left(2));
    }
}

void TestPracticeOrders::charactersTheDictionaryLacks()
{
    // A dictionary of the learner's own without punctuation: the Koch order names what it
    // cannot play.
    TMorseCodesArray letters;
    // Three entries are known, all of them in the Koch order, so 40 - 3 = 37 characters are
    // missing. They are reported in course order, which is why the list starts with S, the fourth
    // character.
    letters.loadFromBytes("K -.-\nM --\nR .-.\n");
    const auto koch = CourseOrder::builtIn(CourseOrder::Koch);
    QVERIFY(koch);
    const QString missing = koch->missingFrom(letters);
    QCOMPARE(missing.size(), 37);
    QVERIFY(missing.startsWith(QStringLiteral("SUAPTLOWI.")));
    // A lesson is playable when its own characters are: lesson 2 (KMR) is, lesson 4 lacks U.
    QCOMPARE(koch->missingFrom(letters, 2), QString());
    // Lesson 4 covers KMRSU. With K, M and R known, S and U are left, again in course order.
    QCOMPARE(koch->missingFrom(letters, 4), QStringLiteral("SU"));
}

void TestPracticeOrders::settingsChooseTheOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("customOrder");
    QTest::addColumn<QString>("characters"); // null: none
    QTest::addColumn<QString>("error");
    // The learner's list is filled in but not chosen, so it must have no effect on the characters.
    QTest::newRow("Koch, the learner's list aside") << CourseOrder::Koch << "ET"
                                                    << "KMRSUAPTLOWI.NJEF0Y,VG5/Q9ZH38B?427C1D6X"
                                                    << "";
    QTest::newRow("the learner's list") << CourseOrder::Custom << "e t a"
                                        << "ETA"
                                        << "";
    QTest::newRow("the learner's list with a mistake")
        << CourseOrder::Custom << "ETE" << QString() << "\"E\" comes twice";
    // An unknown name is an error that quotes the name; there is no silent fall back to a built-in
    // order.
    QTest::newRow("an order there is not")
        << "club"
        << "" << QString() << "there is no course order \"club\"";
}

void TestPracticeOrders::settingsChooseTheOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, customOrder);
    QFETCH(QString, characters);
    QFETCH(QString, error);
    PracticeSettings settings;
    settings.order = order;
    settings.customOrder = customOrder;
    QString problem;
    const auto course = settings.courseOrder(shippedDictionary(), &problem);
    QCOMPARE(problem, error);
    // No course is turned into a null string, which equals the null in the refused rows, so one
    // comparison covers both outcomes.
    QCOMPARE(course ? course->characters() : QString(), characters);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPracticeOrders)
#include "tst_practice_orders.moc"
