/*
 * Tests how integers are parsed from text and how the parameter table reads, repairs and stores
 * its cells. The data-driven tests put one cell in with SetParam, read it through GetParamInt or
 * GetParamStr, then look at the raw cell with value(), because a read may replace bad text with
 * the row's default. The remaining tests cover a table with fewer rows than the program uses, the
 * pinned rows, the fixed per-row lists and the callback run after a rewrite. A table is built
 * afresh inside each test that needs one, so no cell carries over between tests or data rows.
 */
#include "settings/IntegerText.h"
#include "settings/ParamTable.h"

#include <QtTest>

class TestParamTable : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs these slots by name: integerText_data fills the rows, then integerText runs
    // once for each. Renaming one without the other breaks the link.
    void integerText_data();
    void integerText();
    void getParamInt_data();
    void getParamInt();
    void getParamStr_data();
    void getParamStr();
    void shortTableReadsDefaultsWithoutTouchingIt();
    void pinFixedParameters();
    void fixedListsHaveOneEntryPerRow();
    void fitLabelColumnRunsAfterEveryRewrite();
};

// Values must be streamed in the order and with the exact types of the columns, as QFETCH finds
// them by name and type. In rows where ok is false, the last value is only a filler and is not
// compared.
void TestParamTable::integerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << "13" << true << 13;
    QTest::newRow("leading space") << " 13" << true << 13;
    QTest::newRow("leading tab") << "\t13" << true << 13;
    // Blanks are tolerated in front only: " 13" gives 13, but one blank behind the digits refuses
    // the whole text.
    QTest::newRow("trailing space") << "13 " << false << 0;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("minus sign") << "-7" << true << -7;
    QTest::newRow("dollar hex") << "$1" << true << 1;
    QTest::newRow("0x hex") << "0x10" << true << 16;
    QTest::newRow("0X hex") << "0X1f" << true << 31;
    QTest::newRow("x hex") << "x0D" << true << 13;
    QTest::newRow("X hex") << "XFF" << true << 255;
    // The sign comes before the base prefix: "-$10" is minus hexadecimal 10, so -16.
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("binary") << "%101" << true << 5;
    QTest::newRow("octal") << "&17" << true << 15;
    // A digit outside the base refuses the text as a whole; the valid "10" before the 2 is not
    // returned as a partial result.
    QTest::newRow("binary digit out of base") << "%102" << false << 0;
    QTest::newRow("octal digit out of base") << "&8" << false << 0;
    QTest::newRow("prefix without digits") << "$" << false << 0;
    QTest::newRow("sign without digits") << "-" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("int32 max") << "2147483647" << true << 2147483647;
    // 2147483648 does not fit an int before the minus is applied, hence the LL literal and the
    // cast back to int.
    QTest::newRow("int32 min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("above int32") << "2147483648" << false << 0;
    // Hexadecimal 80000000 is 2147483648, one above the int32 maximum; it is refused, not wrapped
    // round to the negative minimum.
    QTest::newRow("hex above int32") << "$80000000" << false << 0;
    QTest::newRow("sign after blank and prefix") << "  -0x1A" << true << -26;
    QTest::newRow("blank between sign and digits") << "- 1" << false << 0;
    // Both texts have the value 1, so only their length decides: 254 zeros plus the 1 make 255
    // characters and pass, one more zero fails.
    QTest::newRow("255 characters") << QString(254, u'0') + u'1' << true << 1;
    QTest::newRow("256 characters") << QString(255, u'0') + u'1' << false << 0;
}

void TestParamTable::integerText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto parsed = ParseIntegerText(text);
    QCOMPARE(parsed.has_value(), ok);
    // Reading an empty optional is undefined. The QCOMPARE above leaves the function on a
    // mismatch, so a value surely exists when ok is true here.
    if (ok)
        QCOMPARE(*parsed, value);
}

// Two results are expected per row: the number returned, and the text left in the cell. Invalid
// text is replaced by the default, while valid text stays exactly as typed, prefix and leading
// blank included.
void TestParamTable::getParamInt_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("cellAfter");
    QTest::newRow("letters fall back to the default") << int(prmDotOnTime) << "abc" << 500 << "500";
    QTest::newRow("leading blank is accepted") << int(prmInputKeyCode) << " 13" << 13 << " 13";
    // The typed number and the default are both 13, so only the cell shows the fallback: "13 " has
    // become "13".
    QTest::newRow("trailing blank is invalid") << int(prmInputKeyCode) << "13 " << 13 << "13";
    QTest::newRow("dollar prefix") << int(prmAutoStart) << "$1" << 1 << "$1";
    QTest::newRow("0x prefix") << int(prmAutoStart) << "0x10" << 16 << "0x10";
    QTest::newRow("empty cell") << int(prmAutoSaveInterval) << "" << 120 << "120";
    // This text is a well-formed 32-bit number, yet the read treats it as invalid and returns 500,
    // so the value cannot be used as a setting.
    QTest::newRow("the sentinel itself is invalid")
        << int(prmDotOnTime) << "-189234554" << 500 << "500";
    QTest::newRow("negative values pass unchecked") << int(prmDotOnTime) << "-5" << -5 << "-5";
    QTest::newRow("out of 32-bit range") << int(prmTimeMode) << "99999999999" << 0 << "0";
    // The keyer speed is range-checked, with 5 and 60 both included. Values outside give the
    // default 15, not the nearest bound: 61 becomes 15, not 60.
    QTest::newRow("keyer speed at its lower bound") << int(prmKeyerSpeed) << "5" << 5 << "5";
    QTest::newRow("keyer speed at its upper bound") << int(prmKeyerSpeed) << "60" << 60 << "60";
    QTest::newRow("keyer speed below its range") << int(prmKeyerSpeed) << "4" << 15 << "15";
    QTest::newRow("keyer speed above its range") << int(prmKeyerSpeed) << "61" << 15 << "15";
}

void TestParamTable::getParamInt()
{
    QFETCH(int, row);
    QFETCH(QString, cell);
    QFETCH(int, expected);
    QFETCH(QString, cellAfter);
    ParamTable table;
    table.SetParam(row, cell);
    // The read must come before the look at the cell, since it is the read that writes the default
    // back.
    QCOMPARE(table.GetParamInt(row), expected);
    QCOMPARE(table.value(row), cellAfter);
}

// One expected column serves both the returned text and the cell afterwards, because a blank cell
// is overwritten with the default it reads as.
void TestParamTable::getParamStr_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    QTest::newRow("single space reads as default") << int(prmUnknownSymbol) << " "
                                                   << "*";
    QTest::newRow("control characters are blank") << int(prmUnknownSymbol) << "\t\r\n"
                                                  << "*";
    // Blanks matter only when the cell holds nothing else; around real text they are neither
    // trimmed nor replaced.
    QTest::newRow("blanks around a value are kept") << int(prmDictionaryPath) << " my.dat "
                                                    << " my.dat ";
    QTest::newRow("empty default stays empty") << int(prmSkinPath) << ""
                                               << "";
    // Reading as text does not check for a number, so letters survive here that GetParamInt would
    // replace.
    QTest::newRow("value as written") << int(prmSoundFrequency) << "abc"
                                      << "abc";
}

void TestParamTable::getParamStr()
{
    QFETCH(int, row);
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    ParamTable table;
    table.SetParam(row, cell);
    QCOMPARE(table.GetParamStr(row), expected);
    QCOMPARE(table.value(row), expected);
}

void TestParamTable::shortTableReadsDefaultsWithoutTouchingIt()
{
    ParamTable table;
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("v%1").arg(i);
    // Refill leaves only rows 0 to 9. The rows read below lie beyond them and must give their
    // defaults without the table growing or a cell being written.
    table.Refill(ten);
    QCOMPARE(table.count(), 10);
    QCOMPARE(table.GetParamStr(prmSkinPath), QString());
    QCOMPARE(table.GetParamInt(prmAutoSaveInterval), 120);
    QCOMPARE(table.GetParamStr(prmTimeStampFormat), QStringLiteral("YYYY_MM_DD_HH_NN_ZZZ"));
    QCOMPARE(table.count(), 10);
    QCOMPARE(table.values(), ten);
}

void TestParamTable::pinFixedParameters()
{
    ParamTable table;
    // The starting values differ from the pinned ones, so the comparisons can only succeed if
    // pinning overwrites them.
    table.SetParam(prmLabelsUpdateTime, QStringLiteral("5"));
    table.SetParam(prmPanelHeight, QStringLiteral("300"));
    // Each cell gets its own row number as text, which shows that the first code and command, rows
    // 43 and 44, are kept and not swapped.
    for (int row = prmOverloadCode1; row <= prmOverloadCommand5; ++row)
        table.SetParam(row, QStringLiteral("x%1").arg(row));
    table.PinFixedParameters();
    QCOMPARE(table.value(prmLabelsUpdateTime), QStringLiteral("100"));
    QCOMPARE(table.value(prmPanelHeight), QStringLiteral("72"));
    QCOMPARE(table.value(prmOverloadCode1), QStringLiteral("x43"));
    QCOMPARE(table.value(prmOverloadCommand1), QStringLiteral("x44"));
    // Everything after the first code and command pair is cleared by pinning.
    for (int row = prmOverloadCode2; row <= prmOverloadCommand5; ++row)
        QCOMPARE(table.value(row), QString());
}

void TestParamTable::fixedListsHaveOneEntryPerRow()
{
    // The lists are indexed by row number, so a missing entry would shift all later rows. Sizes
    // are compared first because at() must not be called beyond the end.
    QCOMPARE(ParamTable::DefaultValues().size(), ParamRowCount);
    QCOMPARE(ParamTable::BuiltinLabels().size(), ParamRowCount);
    QCOMPARE(ParamTable::EditorKinds().size(), ParamRowCount);
    QCOMPARE(ParamTable::RowColours().size(), ParamRowCount);
    // Spot checks against the rows that the rest of the program relies on.
    QCOMPARE(ParamTable::DefaultValue(prmHeader), QStringLiteral("VALUE"));
    QCOMPARE(ParamTable::DefaultValue(prmDictionaryPath), QStringLiteral("Keywren.dat"));
    QCOMPARE(ParamTable::DefaultValue(prmWaitForCompletion), QStringLiteral("1"));
    QCOMPARE(ParamTable::EditorKinds().at(prmInputKeyCode), QStringLiteral("A"));
    QCOMPARE(ParamTable::EditorKinds().at(prmSkinPath), QStringLiteral("O"));
    QCOMPARE(ParamTable::RowColours().at(prmLanguageFile), QStringLiteral("8080FF"));
    QCOMPARE(ParamTable::RowColours().at(prmOverloadCommand5), QStringLiteral("FFFF00"));
    QCOMPARE(ParamTable::EditorKinds().at(prmDashKeyCode), QStringLiteral("A"));
    QCOMPARE(ParamTable::DefaultValue(prmKeyerSpeed), QStringLiteral("15"));
    QCOMPARE(ParamTable::DefaultValue(prmListenPitch), QStringLiteral("0"));
    QCOMPARE(ParamTable::BuiltinLabels().at(26), QString());
}

// The callback count rises by one for each write: one for "70", none for the valid read, then one
// for storing "bad" and one for the read that puts the default back, making 3.
void TestParamTable::fitLabelColumnRunsAfterEveryRewrite()
{
    ParamTable table;
    int fits = 0;
    table.setFitLabelColumn([&] { ++fits; });
    table.SetParam(prmSoundVolume, QStringLiteral("70"));
    QCOMPARE(fits, 1);
    table.GetParamInt(prmSoundVolume); // valid: nothing rewritten
    QCOMPARE(fits, 1);
    table.SetParam(prmSoundVolume, QStringLiteral("bad"));
    table.GetParamInt(prmSoundVolume);
    QCOMPARE(fits, 3);
}

// Supplies a main() with a QCoreApplication, so the test needs no display. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestParamTable)
#include "tst_paramtable.moc"
