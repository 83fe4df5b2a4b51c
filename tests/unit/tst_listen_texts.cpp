// The listening window's texts: built in for three languages, and taken from the eighth
// section of a language file, the built-in English filling in what a file lacks.
#include "BuiltinTextChecks.h"
#include "listen/ListenTexts.h"
#include "localization/LanguageList.h"

#include <QtTest>

// Checks the listening window's texts from both sources: the built-in lists are compared with one
// another, and sections joined into one language file are read back through
// ListenTexts::forLanguage.
class TestListenTexts : public QObject
{
    Q_OBJECT
private slots:
    void builtinListsAreWhole();
    void fromLanguageFile_data();
    void fromLanguageFile();
};

void TestListenTexts::builtinListsAreWhole()
{
    const QList<BuiltinLanguage> languages{BuiltinLanguage::French, BuiltinLanguage::Russian};
    // The callback's list number indexes languages, so the two lists passed here must stand in the
    // same order as that list.
    CheckBuiltinTexts(
        BuiltinListenTexts(BuiltinLanguage::English),
        {BuiltinListenTexts(languages[0]), BuiltinListenTexts(languages[1])}, ListenTextCount,
        [&](int list, int id) { return ListenTexts::builtin(languages[list]).text(id); });
}

void TestListenTexts::fromLanguageFile_data()
{
    QTest::addColumn<QList<QStringList>>("sections");
    QTest::addColumn<QString>("title"); // ltWindowTitle
    QTest::addColumn<QString>("start"); // ltStart
    // Seven one-line sections fill the places before the listening texts, which puts those at
    // index 7. Cutting the list to five gives a file that ends even earlier.
    const QList<QStringList> seven(7, QStringList{QStringLiteral("x")});
    QTest::newRow("five sections: English")
        << seven.mid(0, 5) << QStringLiteral("Listening") << QStringLiteral("Start listening");
    QTest::newRow("seven sections, no listening texts: English")
        << seven << QStringLiteral("Listening") << QStringLiteral("Start listening");
    QTest::newRow("eighth section")
        << (seven + QList<QStringList>{{QStringLiteral("Hören"), QStringLiteral("Hören beginnen")}})
        << QStringLiteral("Hören") << QStringLiteral("Hören beginnen");
    // Lines are matched by position: the empty first line falls back to the English title, while
    // the second still lands on ltStart.
    QTest::newRow("eighth section, its empty lines English")
        << (seven + QList<QStringList>{{QString(), QStringLiteral("Hören beginnen")}})
        << QStringLiteral("Listening") << QStringLiteral("Hören beginnen");
}

void TestListenTexts::fromLanguageFile()
{
    QFETCH(QList<QStringList>, sections);
    QFETCH(QString, title);
    QFETCH(QString, start);
    const ListenTexts texts =
        ListenTexts::forLanguage(std::nullopt, JoinLanguageSections(sections));
    QCOMPARE(texts.text(ltWindowTitle), title);
    QCOMPARE(texts.text(ltStart), start);
    // No row supplies this line, so it must come out in English even when the eighth section is
    // there.
    QCOMPARE(texts.text(ltStopped), QStringLiteral("Stopped."));
    // An id past the end gives an empty string, not a read outside the list.
    QCOMPARE(texts.text(ListenTextCount + 1), QString());
}

QTEST_GUILESS_MAIN(TestListenTexts)
#include "tst_listen_texts.moc"
