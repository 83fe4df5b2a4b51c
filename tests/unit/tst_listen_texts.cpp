// The listening window's texts: built in for three languages, and taken from the eighth
// section of a language file, the built-in English filling in what a file lacks.
#include "listen/ListenTexts.h"
#include "localization/LanguageList.h"

#include <QRegularExpression>
#include <QtTest>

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
    const QStringList english = BuiltinListenTexts(BuiltinLanguage::English);
    QCOMPARE(english.size(), int(ListenTextCount));
    static const QRegularExpression argument(QStringLiteral("%\\d"));
    auto arguments = [](const QString &text) {
        QStringList found;
        for (const auto &m : argument.globalMatch(text))
            found << m.captured();
        found.sort();
        return found;
    };
    for (const BuiltinLanguage language : {BuiltinLanguage::French, BuiltinLanguage::Russian}) {
        const QStringList texts = BuiltinListenTexts(language);
        QCOMPARE(texts.size(), english.size());
        const ListenTexts table = ListenTexts::builtin(language);
        for (int id = 1; id <= ListenTextCount; ++id) {
            QVERIFY2(!texts[id - 1].isEmpty(), qPrintable(english[id - 1]));
            QCOMPARE(table.text(id), texts[id - 1]);
            // A translation takes the same arguments.
            QCOMPARE(arguments(texts[id - 1]), arguments(english[id - 1]));
        }
    }
}

void TestListenTexts::fromLanguageFile_data()
{
    QTest::addColumn<QList<QStringList>>("sections");
    QTest::addColumn<QString>("title"); // ltWindowTitle
    QTest::addColumn<QString>("start"); // ltStart
    const QList<QStringList> seven(7, QStringList{QStringLiteral("x")});
    QTest::newRow("five sections: English")
        << seven.mid(0, 5) << QStringLiteral("Listening") << QStringLiteral("Start listening");
    QTest::newRow("seven sections, no listening texts: English")
        << seven << QStringLiteral("Listening") << QStringLiteral("Start listening");
    QTest::newRow("eighth section")
        << (seven + QList<QStringList>{{QStringLiteral("Hören"), QStringLiteral("Hören beginnen")}})
        << QStringLiteral("Hören") << QStringLiteral("Hören beginnen");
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
    QCOMPARE(texts.text(ltStopped), QStringLiteral("Stopped."));
    QCOMPARE(texts.text(ListenTextCount + 1), QString());
}

QTEST_GUILESS_MAIN(TestListenTexts)
#include "tst_listen_texts.moc"
