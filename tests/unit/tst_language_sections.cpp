// Language lists: sections, separator repair, splitting file bytes into lines, and the shape
// of the three built-in lists.
#include "localization/BuiltinLanguages.h"
#include "localization/FurtherTexts.h"
#include "localization/LanguageList.h"
#include "settings/ProgramInfo.h"

#include <QtTest>

using LanguageList::Separator;

// Checks how a language list is taken apart and put together, and what the built-in lists contain.
// Each slot whose name ends in _data fills a table, and Qt Test then runs the slot of the same
// name without the ending once per row, so column names and types must agree between the two. The
// earlier tests feed small hand-made lists and byte strings to the section, separator and
// line-splitting functions. The later ones apply the same functions to the shipped texts, where a
// line's position is its identity. Lines and sections are counted from 1 here, while list indexes
// start at 0.
class TestLanguageSections : public QObject
{
    Q_OBJECT
private slots:
    void sections_data();
    void sections();
    void joinedSectionsReadBack_data();
    void joinedSectionsReadBack();
    void normalizeSeparatorLines_data();
    void normalizeSeparatorLines();
    void splitLines_data();
    void splitLines();
    void lineCountRule();
    void builtinListsShape_data();
    void builtinListsShape();
    void builtinListsShareFixedLines();
    void builtinFurtherTextsAreTranslated();
    void builtinTexts_data();
    void builtinTexts();
};

void TestLanguageSections::sections_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("k");
    QTest::addColumn<QStringList>("expected");
    // A one-character separator will do because a list names its own: whatever stands on the first
    // line divides it. The rows below would fail if sections were cut at a fixed constant.
    const QString s = QStringLiteral("#");
    const QStringList twoSections{s, "a", "b", s, "c", s};
    // Section k lies between the k-th separator and the next one, or the end of the list. Here the
    // separators are at indexes 0, 3 and 5, so section 1 is indexes 1 and 2, and section 2 is
    // index 4 alone.
    QTest::newRow("first section") << twoSections << 1 << QStringList{"a", "b"};
    QTest::newRow("second section") << twoSections << 2 << QStringList{"c"};
    QTest::newRow("beyond the last separator is empty") << twoSections << 3 << QStringList{};
    QTest::newRow("far beyond") << twoSections << 9 << QStringList{};
    // Sections count from 1, so zero and negative numbers give an empty list, just as numbers past
    // the end do.
    QTest::newRow("k zero") << twoSections << 0 << QStringList{};
    QTest::newRow("k negative") << twoSections << -1 << QStringList{};
    QTest::newRow("empty list") << QStringList{} << 1 << QStringList{};
    // Two separators in a row enclose an empty section that still takes a number, which is why "x"
    // is section 2 in the row after next to this one.
    QTest::newRow("empty section between separators")
        << QStringList{s, s, "x", s} << 1 << QStringList{};
    QTest::newRow("section after empty one") << QStringList{s, s, "x", s} << 2 << QStringList{"x"};
    QTest::newRow("last section runs to the end")
        << QStringList{s, "a", s, "b", "c"} << 2 << QStringList{"b", "c"};
    // Without separator lines the first line divides the list: everything else is section 1.
    QTest::newRow("no separators: section 1 is the rest")
        << QStringList{"one", "two", "three"} << 1 << QStringList{"two", "three"};
    QTest::newRow("no separators: no section 2")
        << QStringList{"one", "two", "three"} << 2 << QStringList{};
    // "Sep" is the separator, as it is the first line. "sep" and "SEP" stay text, and the section
    // ends at the second exact "Sep".
    QTest::newRow("separator match is case-sensitive")
        << QStringList{"Sep", "sep", "SEP", "Sep", "x"} << 1 << QStringList{"sep", "SEP"};
    QTest::newRow("only exact lines separate")
        << QStringList{s, "# ", " #", s, "x"} << 1 << QStringList{"# ", " #"};
}

void TestLanguageSections::sections()
{
    QFETCH(QStringList, list);
    QFETCH(int, k);
    QFETCH(QStringList, expected);
    QCOMPARE(GetLanguageSection(list, k), expected);
}

void TestLanguageSections::joinedSectionsReadBack_data()
{
    QTest::addColumn<QList<QStringList>>("sections");
    QTest::addColumn<QString>("separator");
    const QString standard = LanguageList::Separator;
    const QString nineteen = QStringLiteral("\\\\===================\\\\");
    QTest::newRow("plain texts: the standard separator")
        << QList<QStringList>{{"a", "b"}, {}, {"c"}} << standard;
    // A text that equals the separator would cut its section in two when read back, so the join
    // must pick a longer run of equals signs that no text uses.
    QTest::newRow("a text equal to the standard separator")
        << QList<QStringList>{{"a", standard}, {"c"}} << nineteen;
    QTest::newRow("texts equal to the first two separators")
        << QList<QStringList>{{standard}, {nineteen}}
        << QStringLiteral("\\\\====================\\\\");
}

void TestLanguageSections::joinedSectionsReadBack()
{
    QFETCH(QList<QStringList>, sections);
    QFETCH(QString, separator);
    const QStringList list = JoinLanguageSections(sections);
    QCOMPARE(list.first(), separator);
    // One separator stands before each section and one closes the list, so three sections need
    // four. A higher count would mean that a text equals the separator.
    QCOMPARE(list.count(separator), sections.size() + 1);
    for (int k = 1; k <= sections.size(); ++k)
        QCOMPARE(GetLanguageSection(list, k), sections[k - 1]);
}

void TestLanguageSections::normalizeSeparatorLines_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("expected");
    const QString s = Separator;
    QTest::newRow("exact lines untouched") << QStringList{s, "a", s} << QStringList{s, "a", s};
    QTest::newRow("trailing blanks") << QStringList{s + "  ", "a"} << QStringList{s, "a"};
    // A line that contains the separator becomes the bare separator, and whatever stood around it
    // is dropped, not kept as a line of its own.
    QTest::newRow("leading text") << QStringList{"x", "> " + s} << QStringList{"x", s};
    QTest::newRow("separator twice on a line") << QStringList{s + s} << QStringList{s};
    QTest::newRow("a shorter run of equals signs is text")
        << QStringList{"\\\\=====\\\\"} << QStringList{"\\\\=====\\\\"};
    QTest::newRow("other lines untouched") << QStringList{"a = b", ""} << QStringList{"a = b", ""};
}

void TestLanguageSections::normalizeSeparatorLines()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, expected);
    // The list is repaired in place, so the comparison reads the same variable that was passed in.
    NormalizeSeparatorLines(list);
    QCOMPARE(list, expected);
}

void TestLanguageSections::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // No bytes give no lines, while a lone break, further down, gives one empty line: a break ends
    // a line and doesn't open another.
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed breaks") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("no final break") << QByteArray("a\nb") << QStringList{"a", "b"};
    QTest::newRow("final empty line counts") << QByteArray("a\n\n") << QStringList{"a", ""};
    // Only CR followed by LF counts as one break. In the order LF, CR each ends a line, which
    // leaves an empty one between "a" and "b".
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << QByteArray("\n") << QStringList{""};
    // The literal is in two pieces because a hex escape takes in every hex digit that follows:
    // joined up, \xBF and the "a" would be read as a single escape. The next row splits before "b"
    // for the same reason.
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF"
                                                           "a\nb\n")
                                             << QStringList{"a", "b"};
    // Only a mark at the very start of the bytes is dropped. Here it survives as U+FEFF, the first
    // character of the second line.
    QTest::newRow("byte-order mark later is text") << QByteArray("a\n\xEF\xBB\xBF"
                                                                 "b")
                                                   << QStringList{"a", QStringLiteral("\uFEFFb")};
    QTest::newRow("UTF-8 texts") << QByteArray("Arr\xC3\xAAter\n\xD0\xA1\xD1\x82\xD0\xBE\xD0\xBF\n")
                                 << QStringList{QStringLiteral("Arrêter"), QStringLiteral("Стоп")};
}

void TestLanguageSections::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(SplitLanguageLines(bytes), expected);
}

void TestLanguageSections::lineCountRule()
{
    QCOMPARE(LanguageListLineCount(), 133);
    QFile file(QStringLiteral(":/lang/English.lng"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The counts below rely on the file ending in exactly one break. Without it, the appended "\n"
    // would merely end the last line and the count would stay at 133.
    QVERIFY(bytes.endsWith("\\\\\n"));
    // As shipped, with a BOM, with CR LF line ends: 133 lines. One more line break at the end
    // (a trailing empty line) makes 134.
    QByteArray crlf = bytes;
    // This expects bare LF in the file. Bytes that already had CR LF would become CR CR LF, which
    // splits into two breaks and spoils the count.
    crlf.replace("\n", "\r\n");
    QCOMPARE(SplitLanguageLines(bytes).size(), 133);
    QCOMPARE(SplitLanguageLines("\xEF\xBB\xBF" + bytes).size(), 133);
    QCOMPARE(SplitLanguageLines(crlf).size(), 133);
    QCOMPARE(SplitLanguageLines(bytes + "\n").size(), 134);
    QCOMPARE(SplitLanguageLines(crlf + "\r\n").size(), 134);
    // Comparing the first line shows that the mark is really gone: if it stuck to the text, the
    // count would still be right but the line would no longer equal the separator.
    QCOMPARE(SplitLanguageLines("\xEF\xBB\xBF" + bytes).first(), Separator);
}

void TestLanguageSections::builtinListsShape_data()
{
    // The language travels through the table as an int, and the test converts it back to the
    // enumeration.
    QTest::addColumn<int>("language");
    QTest::newRow("English") << int(BuiltinLanguage::English);
    QTest::newRow("French") << int(BuiltinLanguage::French);
    QTest::newRow("Russian") << int(BuiltinLanguage::Russian);
}

void TestLanguageSections::builtinListsShape()
{
    QFETCH(int, language);
    const QStringList list = BuiltinLanguageList(BuiltinLanguage(language));
    QCOMPARE(list.size(), 133);
    QList<int> separatorLines;
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == Separator)
            separatorLines << i + 1;
    // The section sizes below follow from these positions: 18 - 1 - 1 = 16, 72 - 18 - 1 = 53, and
    // so on to 133 - 128 - 1 = 4. Adding a line to any section moves every later separator.
    QCOMPARE(separatorLines, (QList<int>{1, 18, 72, 111, 128, 133}));
    const QList<int> sizes{16, 53, 38, 16, 4};
    for (int k = 1; k <= 5; ++k)
        QCOMPARE(GetLanguageSection(list, k).size(), sizes[k - 1]);
    QCOMPARE(GetLanguageSection(list, 6), QStringList{});
    for (const QString &line : list) {
        QVERIFY2(!line.contains(QLatin1Char('{')), qPrintable(line)); // placeholder filled in
        // Qt puts the replacement character where bytes can't be decoded, so finding one points to
        // a text with broken encoding.
        QVERIFY2(!line.contains(QChar::ReplacementCharacter), qPrintable(line));
    }
    const QString title = QStringLiteral("Keywren by ") + ProgramInfo::WebAddress;
    QCOMPARE(list[72], title);
    QCOMPARE(list[130], title);
}

void TestLanguageSections::builtinListsShareFixedLines()
{
    const QStringList english = BuiltinLanguageList(BuiltinLanguage::English);
    // The order matters: the last check in the loop takes index 1 to be Russian.
    const QList<QStringList> others{BuiltinLanguageList(BuiltinLanguage::French),
                                    BuiltinLanguageList(BuiltinLanguage::Russian)};
    const QSet<int> fixedTexts{16, 17, 73, 76, 131}; // ON, OFF, the title lines, leHold's label
    int emptyLines = 0;
    for (int i = 0; i < english.size(); ++i) {
        const int line = i + 1;
        const bool fixed = fixedTexts.contains(line) || english[i].isEmpty() ||
                           english[i] == Separator || english[i] == QStringLiteral("-");
        emptyLines += english[i].isEmpty();
        for (const QStringList &other : others) {
            // Fixed lines must match exactly, so a line that is empty in English is empty in the
            // others too. Any other line must have some text, and a French text may equal the
            // English one.
            if (fixed)
                QVERIFY2(other[i] == english[i], qPrintable(QString::number(line)));
            else
                QVERIFY2(!other[i].isEmpty(), qPrintable(QString::number(line)));
        }
        // Russian shares no word with English: every translated line differs.
        if (!fixed)
            QVERIFY2(others[1][i] != english[i], qPrintable(QString::number(line)));
    }
    // Rows 26-31, 34-39, 45-52 of the labels, Panel1, the two code boxes, Panel2
    // and the menu's root entry of the main window, the settings menu's root entry, and lines
    // 129, 130.
    QCOMPARE(emptyLines, 20 + 5 + 1 + 2);
}

void TestLanguageSections::builtinFurtherTextsAreTranslated()
{
    const QStringList english = BuiltinFurtherTexts(BuiltinLanguage::English);
    QCOMPARE(english.size(), int(FurtherTextCount));
    for (const BuiltinLanguage language : {BuiltinLanguage::French, BuiltinLanguage::Russian}) {
        const QStringList texts = BuiltinFurtherTexts(language);
        // A failed comparison leaves the test here, so the loop never indexes the English list
        // beyond its end.
        QCOMPARE(texts.size(), english.size());
        for (int i = 0; i < texts.size(); ++i) {
            // Stricter than for the lists: French texts must differ from English here as well.
            QVERIFY2(!texts[i].isEmpty() && texts[i] != english[i], qPrintable(english[i]));
            // A format keeps its argument.
            QCOMPARE(texts[i].count(QStringLiteral("%1")), english[i].count(QStringLiteral("%1")));
        }
    }
}

void TestLanguageSections::builtinTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::newRow("English uiStop") << int(BuiltinLanguage::English) << 3 << "Stop";
    QTest::newRow("English uiPlayingText")
        << int(BuiltinLanguage::English) << 4
        << "Playing text as Morse sounds , for cancel press 'Esc' key...";
    QTest::newRow("French uiStop")
        << int(BuiltinLanguage::French) << 3 << QStringLiteral("Arrêter");
    QTest::newRow("French uiPlayingMorse")
        << int(BuiltinLanguage::French) << 15
        << QStringLiteral(
               "Jouer le Morse en sons Morse, presser la touche \"Echap\" pour annuler …");
    // These two Cyrillic letters look like the Latin "OK" but are other characters, so a text
    // typed in Latin letters would fail.
    QTest::newRow("Russian uiOk is Cyrillic")
        << int(BuiltinLanguage::Russian) << 8 << QStringLiteral("ОК");
    QTest::newRow("Russian uiVersionFormat")
        << int(BuiltinLanguage::Russian) << 12 << QStringLiteral("Версия: \"%s\"");
    QTest::newRow("English label of row 1")
        << int(BuiltinLanguage::English) << 20 << "Language File Name";
    QTest::newRow("English label of row 3")
        << int(BuiltinLanguage::English) << 22 << "Auto-start telegraph emulation on program start";
    QTest::newRow("English label of row 43")
        << int(BuiltinLanguage::English) << 62 << "Extended overload code";
    QTest::newRow("English label of row 44 is the last")
        << int(BuiltinLanguage::English) << 63 << "Extended overload command";
    QTest::newRow("English miStart") << int(BuiltinLanguage::English) << 87 << "Start";
    QTest::newRow("French miStart equals uiStart")
        << int(BuiltinLanguage::French) << 87 << QStringLiteral("Démarrer");
    QTest::newRow("English miExit") << int(BuiltinLanguage::English) << 110 << "Exit";
    QTest::newRow("English settings title") << int(BuiltinLanguage::English) << 112 << "Settings";
    QTest::newRow("English miClose") << int(BuiltinLanguage::English) << 127 << "Close";
}

void TestLanguageSections::builtinTexts()
{
    QFETCH(int, language);
    QFETCH(int, line);
    QFETCH(QString, text);
    // The table gives line numbers from 1, hence the subtraction.
    QCOMPARE(BuiltinLanguageList(BuiltinLanguage(language))[line - 1], text);
}

// This main sets up a QCoreApplication only, which is enough because the tests handle texts and
// files and open no window.
QTEST_GUILESS_MAIN(TestLanguageSections)
#include "tst_language_sections.moc"
