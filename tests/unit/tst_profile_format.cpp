/*
 * Checks how the parameter list is kept in a settings file, how override texts such as 4=1000&5=80
 * change single rows of it, and what a default profile contains. ReadParameterList() and
 * WriteParameterList() are tested through text and bytes, with ParamTable::DefaultValues() as the
 * common reference. Of the two functions that take overrides, ApplyParameterOverrides() passes
 * over unusable items without a word, while ParameterOverrideProblem() describes the first one.
 * Rows count from 0 in the lists but from 1 in the file, so row 4 is stored as ParameterItem5.
 */
#include "settings/IniFile.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"

#include <QtTest>

using namespace ProfileFormat;

// Most of the checks are tables; the round trip and the default text are single tests because
// their steps build on each other.
class TestProfileFormat : public QObject
{
    Q_OBJECT
private slots:
    void parameterList_data();
    void parameterList();
    void parameterListRoundTrip();
    void splitOverrideText_data();
    void splitOverrideText();
    void overrides_data();
    void overrides();
    void overrideProblems_data();
    void overrideProblems();
    void defaultProfileText();
};

void TestProfileFormat::parameterList_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("expected"); // {"<defaults>"} stands for the defaults list
    const QStringList defaults{QStringLiteral("<defaults>")};
    QTest::newRow("three items")
        << "ParameterCount=3\nParameterItem1=VALUE\nParameterItem2=Fre\nParameterItem3=x"
        << QStringList{"VALUE", "Fre", "x"};
    // The count decides the length of the list, so a gap becomes an empty string and the later
    // items keep their rows.
    QTest::newRow("missing item reads empty")
        << "ParameterCount=3\nParameterItem1=a\nParameterItem3=c" << QStringList{"a", "", "c"};
    QTest::newRow("items beyond the count ignored")
        << "ParameterCount=1\nParameterItem1=a\nParameterItem2=b" << QStringList{"a"};
    QTest::newRow("item keys in any case")
        << "parametercount=2\nPARAMETERITEM1=a\nparameteritem2=b" << QStringList{"a", "b"};
    // The quotes are what preserves the blanks at both ends of a value.
    QTest::newRow("quoted item loses its quotes")
        << "ParameterCount=1\nParameterItem1=\" a \"" << QStringList{" a "};
    // A leading $ marks a hexadecimal number, for the count here as for row numbers and values in
    // the overrides.
    QTest::newRow("hexadecimal count")
        << "ParameterCount=$2\nParameterItem1=a\nParameterItem2=b" << QStringList{"a", "b"};
    // A count that is absent or empty means there is no stored list, so the defaults apply. A
    // count that is present but zero, negative or unreadable gives an empty list instead, as the
    // last rows show.
    QTest::newRow("no count gives the defaults") << "ParameterItem1=a" << defaults;
    QTest::newRow("empty count gives the defaults")
        << "ParameterCount=\nParameterItem1=a" << defaults;
    QTest::newRow("zero count gives an empty list")
        << "ParameterCount=0\nParameterItem1=a" << QStringList{};
    QTest::newRow("unparsable count gives an empty list")
        << "ParameterCount=many\nParameterItem1=a" << QStringList{};
    QTest::newRow("negative count gives an empty list")
        << "ParameterCount=-5\nParameterItem1=a" << QStringList{};
}

void TestProfileFormat::parameterList()
{
    QFETCH(QString, section);
    QFETCH(QStringList, expected);
    const IniFile ini =
        IniFile::fromText(QStringLiteral("[TApplication.FormSettings]\n") + section);
    // The marker is replaced by the real defaults, so the table need not repeat them. A list that
    // really held this one string could not be tested here.
    if (expected == QStringList{QStringLiteral("<defaults>")})
        expected = ParamTable::DefaultValues();
    QCOMPARE(ReadParameterList(ini), expected);
}

void TestProfileFormat::parameterListRoundTrip()
{
    QStringList values = ParamTable::DefaultValues();
    // Reading strips a pair of enclosing quotes, as the quoted item above shows. A value that
    // starts and ends with quotes of its own therefore comes back whole only if writing protects
    // it.
    values[prmExtCommandOn] = QStringLiteral("\"/opt/x/run\" \"my file\"");
    values[prmOverloadCode1] = QStringLiteral("'quoted'");
    // Backslashes, blanks and a semicolon have to pass through the file as plain characters.
    values[prmDictionaryPath] = QStringLiteral("C:\\dir with blanks\\a;b.dat");
    // The section already exists with a key of its own, so the list is written into a section in
    // use and not into an empty file.
    IniFile ini =
        IniFile::fromText(QStringLiteral("[TApplication.FormSettings]\nSomethingElse=1\n"));
    WriteParameterList(ini, values);
    // Goes through toBytes() and fromBytes(), so the encoding and quoting of the file are tested
    // along with the list itself.
    QCOMPARE(ReadParameterList(IniFile::fromBytes(ini.toBytes())), values);

    // A huge count is cut, so a damaged file cannot make the program allocate without end.
    ini.setValue(SettingsSection, ParameterCountKey, QStringLiteral("2147483647"));
    const QStringList capped = ReadParameterList(ini);
    // The count in the file is cut to MaxParameterCount; the stored items still come first, and
    // the rows after them are empty because no item exists for them.
    QCOMPARE(capped.size(), MaxParameterCount);
    QCOMPARE(capped.mid(0, values.size()), values);
    QVERIFY(capped.last().isEmpty());
}

void TestProfileFormat::splitOverrideText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("plain items") << "4=1000&5=80"
                                 << "&" << QStringList{"4=1000", "5=80"};
    // CR LF, a lone CR and a lone LF all separate, whatever separator is passed in.
    QTest::newRow("line breaks separate") << "a\r\nb\rc\nd"
                                          << "&" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("empty pieces dropped") << "&&a&&b&"
                                          << "&" << QStringList{"a", "b"};
    // The quotes protect the separator but stay in the piece; removing them is not the splitter's
    // work.
    QTest::newRow("double-quoted stretch stays whole") << "41=\"a&b\"&5=1"
                                                       << "&" << QStringList{"41=\"a&b\"", "5=1"};
    // A quoted stretch may begin and end in the middle of a piece. The = inside it is kept, and
    // only the one after y separates.
    QTest::newRow("single-quoted stretch stays whole") << "x'a=b'y=z"
                                                       << "=" << QStringList{"x'a=b'y", "z"};
    // A stretch is closed only by the kind of quote that opened it, so the apostrophe in it's has
    // no effect.
    QTest::newRow("other quote inside a stretch") << "\"it's&\"&x"
                                                  << "&" << QStringList{"\"it's&\"", "x"};
    // Without a closing quote the rest of the text is one piece, separators included.
    QTest::newRow("unclosed quote runs to the end") << "a&\"b&c"
                                                    << "&" << QStringList{"a", "\"b&c"};
    QTest::newRow("line break inside quotes stays") << "'a\nb'\nc"
                                                    << "&" << QStringList{"'a\nb'", "c"};
    // A quote character is treated as a quote before it is compared with the separator, so this
    // text comes back in one piece.
    QTest::newRow("quote as separator never separates") << "a\"b\"c"
                                                        << "\"" << QStringList{"a\"b\"c"};
    // Empty text gives no pieces at all, not one empty piece.
    QTest::newRow("empty text") << ""
                                << "&" << QStringList{};
}

void TestProfileFormat::splitOverrideText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitOverrideText(text, separator.at(0)), pieces);
}

// Each row starts from the 53 defaults and lists the rows it expects changed.
void TestProfileFormat::overrides_data()
{
    QTest::addColumn<QString>("overrides");
    // The test reads two characters from this string by position, first the one between items and
    // then the one between row and value.
    QTest::addColumn<QString>("separators"); // item then pair
    // Runs parallel to the values column: the row at position i is expected to hold the value at
    // position i.
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("frequency and volume") << "4=1000&5=80"
                                          << "&=" << QList<int>{4, 5} << QStringList{"1000", "80"};
    QTest::newRow("volume and unknown symbol")
        << "5=10&7=#"
        << "&=" << QList<int>{5, 7} << QStringList{"10", "#"};
    QTest::newRow("custom separators") << "4:1000;5:80"
                                       << ";:" << QList<int>{4, 5} << QStringList{"1000", "80"};
    QTest::newRow("only the item separator changed")
        << "4=1000;5=80"
        << ";=" << QList<int>{4, 5} << QStringList{"1000", "80"};
    // Line breaks separate items even though & is the separator in force.
    QTest::newRow("items on separate lines")
        << "4=1000\r\n5=80"
        << "&=" << QList<int>{4, 5} << QStringList{"1000", "80"};
    // The quoted stretch is protected from both separators, and the quotes become part of the
    // stored value.
    QTest::newRow("quoted value keeps separators and quotes")
        << "41=\"run a&b=c\"&5=1"
        << "&=" << QList<int>{41, 5} << QStringList{"\"run a&b=c\"", "1"};
    // $B is 11 in hexadecimal, so row 11 changes.
    QTest::newRow("hexadecimal index") << "$B=250"
                                       << "&=" << QList<int>{11} << QStringList{"250"};
    QTest::newRow("later item wins") << "5=1&5=2"
                                     << "&=" << QList<int>{5} << QStringList{"2"};
    // Dropping the empty piece between the two signs leaves 5 and 9, a valid pair. In 5= the same
    // rule leaves a single piece, which is why that item is skipped further down.
    QTest::newRow("empty pieces between pair separators dropped")
        << "5==9"
        << "&=" << QList<int>{5} << QStringList{"9"};
    // Row 0 holds the table's header and cannot be overridden.
    QTest::newRow("header row 0 out of reach") << "0=x"
                                               << "&=" << QList<int>{} << QStringList{};
    // The list has 53 entries, so 52 is the last row and 53 is one too far.
    QTest::newRow("index equal to the length") << "53=x"
                                               << "&=" << QList<int>{} << QStringList{};
    QTest::newRow("negative index") << "-1=x"
                                    << "&=" << QList<int>{} << QStringList{};
    QTest::newRow("index not a number") << "x=1"
                                        << "&=" << QList<int>{} << QStringList{};
    // The row number is not trimmed, so a blank before the = makes it unreadable.
    QTest::newRow("index with trailing blank") << "5 =1"
                                               << "&=" << QList<int>{} << QStringList{};
    QTest::newRow("missing value") << "5="
                                   << "&=" << QList<int>{} << QStringList{};
    QTest::newRow("three pieces") << "5=1=2"
                                  << "&=" << QList<int>{} << QStringList{};
    QTest::newRow("no pair separator") << "51"
                                       << "&=" << QList<int>{} << QStringList{};
    // Each item is judged alone: five bad ones are skipped and the good one at the end still takes
    // effect.
    QTest::newRow("bad items beside a good one") << "0=x&53=x&x=1&5=&5=1=2&7=#"
                                                 << "&=" << QList<int>{7} << QStringList{"#"};
}

void TestProfileFormat::overrides()
{
    QFETCH(QString, overrides);
    QFETCH(QString, separators);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, values);
    QStringList list = ParamTable::DefaultValues();
    QStringList expected = list;
    // Starting from a copy of the defaults means that the comparison of whole lists also catches a
    // change to any row not named in the table.
    for (int i = 0; i < rows.size(); ++i)
        expected[rows[i]] = values[i];
    ApplyParameterOverrides(list, overrides, separators.at(0), separators.at(1));
    QCOMPARE(list, expected);
}

// The command-line tools refuse what the window skips or falls back from: the first bad item,
// and why.
void TestProfileFormat::overrideProblems_data()
{
    QTest::addColumn<QString>("overrides");
    QTest::addColumn<QString>("problem"); // empty: every item is usable
    QTest::newRow("frequency and volume") << "4=1000&5=80"
                                          << "";
    QTest::newRow("quoted text value") << "41=\"run a&b=c\"&7=#"
                                       << "";
    // Values may be hexadecimal too; $FA is 250, within the range row 11 allows.
    QTest::newRow("hexadecimal index and value") << "$B=$FA"
                                                 << "";
    QTest::newRow("speed tracking from 20 WPM") << "18=1&19=20"
                                                << "";
    QTest::newRow("no pair separator") << "garbage"
                                       << "item 1 (\"garbage\") is not ROW=VALUE";
    // Items are counted from 1 and the good first one is included, so the bad one is number 2.
    QTest::newRow("three pieces") << "7=#&5=1=2"
                                  << "item 2 (\"5=1=2\") is not ROW=VALUE";
    QTest::newRow("index not a number") << "x=1"
                                        << "item 1 (\"x=1\"): \"x\" is not a row number";
    // 53 entries less the header leave rows 1 to 52, the range the message gives.
    QTest::newRow("the header row") << "0=x"
                                    << "there is no row 0 (rows 1 to 52)";
    QTest::newRow("a row beyond the table") << "999=5"
                                            << "there is no row 999 (rows 1 to 52)";
    // The row exists, and ApplyParameterOverrides() is not the judge of that; here it is refused
    // with a message of its own, different from the one for a row outside the table.
    QTest::newRow("an unused row") << "26=1"
                                   << "row 26 is not used";
    QTest::newRow("listening pitch out of range") << "25=2000"
                                                  << "row 25 takes a whole number from 0 to 1500";
    // The only range row that spells out the start of the message, with the item's number and
    // text; the others give just the part about the row.
    QTest::newRow("speed not a number")
        << "19=abc"
        << "item 1 (\"19=abc\"): row 19 takes a whole number from 5 to 60";
    // -5 is readable as a number, so this tests the lower limit and not the parsing, while the
    // next row tests the upper limit.
    QTest::newRow("speed below 5 WPM") << "19=-5"
                                       << "row 19 takes a whole number from 5 to 60";
    QTest::newRow("speed above 60 WPM") << "19=100000"
                                        << "row 19 takes a whole number from 5 to 60";
    QTest::newRow("frequency the tone images cannot hold")
        << "4=7000"
        << "row 4 takes a whole number from 1 to 6615";
    QTest::newRow("dot time of 0") << "11=0"
                                   << "row 11 takes a whole number from 1 to 86400000";
    // This row accepts any whole number, so the message names no range.
    QTest::newRow("key code not a number") << "8=Enter"
                                           << "row 8 takes a whole number";
    // Only a lower limit applies here, which the message words as from 0 up.
    QTest::newRow("negative autosave interval") << "21=-1"
                                                << "row 21 takes a whole number from 0 up";
}

void TestProfileFormat::overrideProblems()
{
    QFETCH(QString, overrides);
    QFETCH(QString, problem);
    const QString found = ParameterOverrideProblem(overrides, u'&', u'=');
    // An empty expectation needs an exact comparison, because contains() is true for an empty
    // string and would let any message pass. The other rows look for a part, so the table can
    // leave out the start of the message.
    if (problem.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(problem), qPrintable(found));
}

void TestProfileFormat::defaultProfileText()
{
    const QByteArray text = DefaultProfileText();
    QVERIFY(text.endsWith("\r\n"));
    // 8 lines come before the items, 53 are items and 5 follow them, which makes 66.
    QCOMPARE(text.count("\r\n"), 66);
    // Every line feed is also counted as part of a CR LF pair, so equal counts mean that none
    // stands alone.
    QCOMPARE(text.count('\n'), 66); // no bare line feeds
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 67); // 66 lines and the empty rest after the last break
    const QStringList head{"[TApplication.fMain]",
                           "fMain_Height=240",
                           "fMain_Left=0",
                           "fMain_Top=0",
                           "fMain_Width=400",
                           "",
                           "[TApplication.FormSettings]",
                           "ParameterCount=53"};
    QCOMPARE(lines.mid(0, 8), head);
    const QStringList defaults = ParamTable::DefaultValues();
    // The items start at index 8, right after the head, and their numbers in the file are one
    // higher than the row.
    for (int row = 0; row < 53; ++row)
        QCOMPARE(lines[8 + row],
                 QStringLiteral("ParameterItem%1=%2").arg(row + 1).arg(defaults[row]));
    // The loop compares with DefaultValues() and would follow any change made there. These three
    // lines fix the text of rows 6, 40 and 52 independently of the table.
    QCOMPARE(lines[8 + 6], QStringLiteral("ParameterItem7=Keywren.dat"));
    QCOMPARE(lines[8 + 40], QStringLiteral("ParameterItem41=1"));
    QCOMPARE(lines[8 + 52], QStringLiteral("ParameterItem53="));
    const QStringList tail{"SGColumnWidth1=100", "FormSettings_Height=425", "FormSettings_Left=420",
                           "FormSettings_Top=0", "FormSettings_Width=660",  ""};
    // 8 + 53 = 61 is the index of the first line after the items. The final empty string in tail
    // is the rest after the last line break.
    QCOMPARE(lines.mid(61), tail);
    // Closes the circle: the text written for a default profile has to read back as exactly the
    // defaults it was made from.
    QCOMPARE(ReadParameterList(IniFile::fromBytes(text)), defaults);
}

QTEST_GUILESS_MAIN(TestProfileFormat)
#include "tst_profile_format.moc"
