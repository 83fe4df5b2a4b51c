// The dictionary file format, first-match lookups and the load rules.
#include "morse/MorseDictionary.h"
#include "platform/KeywrenError.h"
#include "settings/ParamTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Entries = QList<QPair<QByteArray, QByteArray>>;
// The alias is needed because the macro takes one argument, and the comma inside QPair<QByteArray,
// QByteArray> would split it. The declaration lets test columns carry the type.
Q_DECLARE_METATYPE(Entries)

namespace {
// Copies the entries in stored order, so a comparison also catches a changed order or a lost
// duplicate.
Entries entriesOf(const TMorseCodesArray &dictionary)
{
    Entries out;
    for (const TMorseCode &e : dictionary.entries())
        out.append({e.Symbol, e.Code});
    return out;
}

// Must return void, since QVERIFY leaves the function with a plain return on failure. The file is
// closed when f goes out of scope, so the bytes can be read from disk once this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// The tests go from the parser up. Byte arrays given to loadFromBytes fix the line format and the
// lookup rules, then real files in a temporary directory check LoadDictionaryFile, and last a path
// passes through ParamTable first. Each test makes its own dictionary, so their order does not
// matter.
class TestMorseDictionary : public QObject
{
    Q_OBJECT
private slots:
    void fileFormat_data();
    void fileFormat();
    void firstEntryInFileOrderWins();
    void lookupsAreByteExact();
    void reloadStartsFromEmpty();
    void missingFileOrDirectoryGivesEmptyDictionary();
    void dictionaryPathParameter_data();
    void dictionaryPathParameter();
};

// The rows pin down one rule: CR or LF ends a line, spaces part the words, the first word is the
// symbol, the second its code, and the rest is ignored. A line with fewer than two words gives no
// entry.
void TestMorseDictionary::fileFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Entries>("expected");

    const Entries ab = {{"A", ".-"}, {"B", "-..."}};
    QTest::newRow("CR LF line ends") << QByteArray("A .-\r\nB -...\r\n") << ab;
    QTest::newRow("LF line ends") << QByteArray("A .-\nB -...\n") << ab;
    QTest::newRow("CR line ends") << QByteArray("A .-\rB -...\r") << ab;
    QTest::newRow("mixed line ends") << QByteArray("A .-\rB -...\r\n") << ab;
    QTest::newRow("last line without line end") << QByteArray("A .-\nB -...") << ab;
    QTest::newRow("blank lines between entries")
        << QByteArray("\r\n\r\nA .-\n\n\r\rB -...\n\n") << ab;
    QTest::newRow("leading and repeated spaces, trailing remark")
        << QByteArray("   A    .-   the letter A\n") << Entries{{"A", ".-"}};
    QTest::newRow("tab is part of a word: one word, skipped") << QByteArray("A\t.-\n") << Entries{};
    QTest::newRow("tab inside a symbol is kept")
        << QByteArray("A\tB .-\n") << Entries{{"A\tB", ".-"}};
    QTest::newRow("single word, empty line, line of spaces")
        << QByteArray("A\n\n     \nB -...\n") << Entries{{"B", "-..."}};
    // The mark is not stripped, so the first symbol is four bytes long and a lookup of plain "A"
    // would miss it. The literals are split because A is a hex digit and would join the \xBF
    // escape.
    QTest::newRow("byte-order mark stays in the first symbol") << QByteArray("\xEF\xBB\xBF"
                                                                             "A .-\nB -...\n")
                                                               << Entries{{"\xEF\xBB\xBF"
                                                                           "A",
                                                                           ".-"},
                                                                          {"B", "-..."}};
    QTest::newRow("prose with two words loads as an entry")
        << QByteArray("Hello world, this is prose\n") << Entries{{"Hello", "world,"}};
    QTest::newRow("codes are not checked") << QByteArray("X abc\n") << Entries{{"X", "abc"}};
    // Loading drops nothing; choosing among duplicates is left to the lookups, which take the
    // first.
    QTest::newRow("duplicates are all kept")
        << QByteArray("A .-\nA .--\nB .-\n") << Entries{{"A", ".-"}, {"A", ".--"}, {"B", ".-"}};
    QTest::newRow("UTF-8 symbols") << QByteArray("Ж ...-\n") << Entries{{"Ж", "...-"}};
    QTest::newRow("empty file") << QByteArray() << Entries{};
}

void TestMorseDictionary::fileFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Entries, expected);
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes(bytes);
    QCOMPARE(entriesOf(dictionary), expected);
}

// Here A has two codes and ".-" has two symbols, so both directions must choose. Each takes the
// earliest line that matches.
void TestMorseDictionary::firstEntryInFileOrderWins()
{
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes("A .-\r\nA .--\r\nB .-\r\n");
    QCOMPARE(dictionary.FindCodeBySymbol("A"), std::optional<QByteArray>(".-"));
    QCOMPARE(dictionary.FindSymbolByCode(".-"), std::optional<QByteArray>("A"));
    QCOMPARE(dictionary.FindCodeBySymbol("B"), std::optional<QByteArray>(".-"));
    // The second A line is hidden only when looking up by symbol; its code still leads back to A.
    QCOMPARE(dictionary.FindSymbolByCode(".--"), std::optional<QByteArray>("A"));
    QVERIFY(!dictionary.FindSymbolByCode("-"));
}

void TestMorseDictionary::lookupsAreByteExact()
{
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes("a .-\nA .-.\nCQ -.-.--.-\n");
    QCOMPARE(dictionary.FindCodeBySymbol("a"), std::optional<QByteArray>(".-"));
    QCOMPARE(dictionary.FindCodeBySymbol("A"), std::optional<QByteArray>(".-."));
    QVERIFY(!dictionary.FindCodeBySymbol("cq"));
    // The beginning of a symbol is no match: C is only the first letter of the entry CQ.
    QVERIFY(!dictionary.FindCodeBySymbol("C"));
    QVERIFY(!dictionary.FindSymbolByCode(".- "));
    // This is an inner piece of CQ's code, which must not match either.
    QVERIFY(!dictionary.FindSymbolByCode(".-.-"));
    QVERIFY(!dictionary.FindSymbolByCode(QByteArray()));
}

// Both the entries and the lookups in each direction are checked, so anything kept beside the list
// must be cleared as well.
void TestMorseDictionary::reloadStartsFromEmpty()
{
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes("A .-\nB -...\n");
    dictionary.loadFromBytes("C -.-.\n");
    QCOMPARE(entriesOf(dictionary), (Entries{{"C", "-.-."}}));
    QVERIFY(!dictionary.FindCodeBySymbol("A"));
    QVERIFY(!dictionary.FindSymbolByCode("-..."));
}

void TestMorseDictionary::missingFileOrDirectoryGivesEmptyDictionary()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("dict.dat"), "A .-\n");
    TMorseCodesArray dictionary;
    LoadDictionaryFile(dictionary, dir.filePath("dict.dat"));
    // One entry must be present first, or the zero after the missing file would not show that the
    // load emptied the dictionary.
    QCOMPARE(dictionary.size(), 1);

    LoadDictionaryFile(dictionary, dir.filePath("missing.dat"));
    QCOMPARE(dictionary.size(), 0);
    QVERIFY(!dictionary.FindCodeBySymbol("A"));

    // Filled again for the same reason: the dictionary is empty by now, and only a full one shows
    // that a directory path clears it.
    LoadDictionaryFile(dictionary, dir.filePath("dict.dat"));
    LoadDictionaryFile(dictionary, dir.path());
    QCOMPARE(dictionary.size(), 0);

    LoadDictionaryFile(dictionary, QString());
    QCOMPARE(dictionary.size(), 0);
}

// Spaces around a name are part of it. The files exist only under their exact names, so "
// other.dat" finds nothing and leaves the dictionary empty.
void TestMorseDictionary::dictionaryPathParameter_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<Entries>("expected");
    QTest::newRow("blank reads the default Keywren.dat") << QString() << Entries{{"K", "-.-"}};
    QTest::newRow("a named file") << QStringLiteral("other.dat") << Entries{{"O", "---"}};
    QTest::newRow("a leading space is kept and names nothing")
        << QStringLiteral(" other.dat") << Entries{};
    QTest::newRow("a trailing space is kept and names nothing")
        << QStringLiteral("other.dat ") << Entries{};
}

// Takes the path the way a setting does, through the table. An empty path given straight to
// LoadDictionaryFile loads nothing, so for a blank cell the default name has to come from
// GetParamStr.
void TestMorseDictionary::dictionaryPathParameter()
{
    QFETCH(QString, cell);
    QFETCH(Entries, expected);
    QTemporaryDir dir;
    writeFile(dir.filePath("Keywren.dat"), "K -.-\n");
    writeFile(dir.filePath("other.dat"), "O ---\n");
    const QString oldCurrent = QDir::currentPath();
    // The names are relative, so the temporary directory must be the current one while loading.
    QVERIFY(QDir::setCurrent(dir.path()));

    ParamTable table;
    table.Refill(ParamTable::DefaultValues());
    TMorseCodesArray dictionary;
    dictionary.loadFromBytes("Z --..\n"); // a previous load must not survive
    table.SetParam(prmDictionaryPath, cell);
    LoadDictionaryFile(dictionary, table.GetParamStr(prmDictionaryPath));
    // The result is copied and the old directory restored before comparing, because QCOMPARE
    // returns at once on failure. Otherwise a failed row would leave the process in a directory
    // that is about to be removed.
    const Entries loaded = entriesOf(dictionary);
    QDir::setCurrent(oldCurrent);
    QCOMPARE(loaded, expected);
}

QTEST_GUILESS_MAIN(TestMorseDictionary)
#include "tst_morse_dictionary.moc"
