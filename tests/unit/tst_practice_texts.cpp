// The practice window's texts: built in for three languages, and taken from the seventh
// section of a language file, the built-in English filling in what a file lacks.
#include "BuiltinTextChecks.h"
#include "localization/LanguageList.h"
#include "practice/PracticeTexts.h"

#include <QtTest>

// The slots cover two sources of the same texts: the lists compiled in, and a language file whose
// gaps are filled from the English list.
class TestPracticeTexts : public QObject
{
    Q_OBJECT
private slots:
    void builtinListsAreWhole();
    void fromLanguageFile_data();
    void fromLanguageFile();
};

void TestPracticeTexts::builtinListsAreWhole()
{
    const QList<BuiltinLanguage> languages{BuiltinLanguage::French, BuiltinLanguage::Russian};
    // The callback gets the position of a list and looks the language up by it, so the translated
    // lists have to be passed in the same order as in languages.
    CheckBuiltinTexts(
        BuiltinPracticeTexts(BuiltinLanguage::English),
        {BuiltinPracticeTexts(languages[0]), BuiltinPracticeTexts(languages[1])}, PracticeTextCount,
        [&](int list, int id) { return PracticeTexts::builtin(languages[list]).text(id); });
}

void TestPracticeTexts::fromLanguageFile_data()
{
    QTest::addColumn<QList<QStringList>>("sections");
    QTest::addColumn<QString>("title");    // ptWindowTitle
    QTest::addColumn<QString>("lessonIs"); // ptLesson
    // Five placeholder sections, there only to bring the sections added after them to the right
    // position.
    const QList<QStringList> five(5, QStringList{QStringLiteral("x")});
    const QString englishTitle = QStringLiteral("Practice");
    const QString englishLesson = QStringLiteral("Lesson:");
    QTest::newRow("five sections: English") << five << englishTitle << englishLesson;
    // The sixth section holds other texts, so its line must not turn up as the window title.
    QTest::newRow("six sections, the further texts only: English")
        << (five + QList<QStringList>{{QStringLiteral("Pas de son")}}) << englishTitle
        << englishLesson;
    // Lines are assigned by position: the first is the title and the sixth the lesson label, with
    // the empty lines between them keeping the count.
    QTest::newRow("seventh section")
        << (five + QList<QStringList>{{QStringLiteral("Pas de son")},
                                      {QStringLiteral("Exercice"), QString(), QString(), QString(),
                                       QString(), QStringLiteral("Leçon n° :")}})
        << QStringLiteral("Exercice") << QStringLiteral("Leçon n° :");
    // The empty sixth section keeps the next one in seventh place. There the title line is empty
    // and the lesson line does not exist, and both cases fall back to English.
    QTest::newRow("seventh section, its empty lines English")
        << (five + QList<QStringList>{{}, {QString(), QStringLiteral("Ordre :")}}) << englishTitle
        << englishLesson;
}

void TestPracticeTexts::fromLanguageFile()
{
    QFETCH(QList<QStringList>, sections);
    QFETCH(QString, title);
    QFETCH(QString, lessonIs);
    const PracticeTexts texts = PracticeTexts::fromLanguageList(JoinLanguageSections(sections));
    QCOMPARE(texts.text(ptWindowTitle), title);
    QCOMPARE(texts.text(ptLesson), lessonIs);
    // No row supplies this text, so it has to be the English one every time.
    QCOMPARE(texts.text(ptFistCloseToIdeal), QStringLiteral("Your timing is close to the ideal."));
    // An id past the last text gives an empty string.
    QCOMPARE(texts.text(PracticeTextCount + 1), QString());
}

QTEST_GUILESS_MAIN(TestPracticeTexts)
#include "tst_practice_texts.moc"
