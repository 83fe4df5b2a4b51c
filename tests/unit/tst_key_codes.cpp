// The key-code dialog's four lists and its reading of a cell text.
#include "dialogs/KeyCodeTables.h"
#include "platform/KeywrenError.h"

#include <QSet>
#include <QtTest>

// Checks the four 256-entry lists of the key-code dialog, which share one index, the code itself,
// and the parser that turns a cell text into such a code. Sample rows pin down single entries
// across all four lists, while two loops over the whole virtual-key list settle which codes have
// no name and that no name occurs twice. Qt Test runs each function ending in _data first and then
// its partner once per row, so the two names must stay paired. Parsing is tested separately for
// texts that give a number and texts that raise KeywrenError, where the exact message counts.
class TestKeyCodes : public QObject
{
    Q_OBJECT
private slots:
    void listsHave256Entries();
    void entries_data();
    void entries();
    void unassignedVirtualKeys();
    void virtualKeyNamesAreUnique();
    void parse_data();
    void parse();
    void parseErrors_data();
    void parseErrors();
};

void TestKeyCodes::listsHave256Entries()
{
    // The other tests index these lists with at() for codes up to 255, which is valid only if
    // every code has an entry, unassigned ones included.
    QCOMPARE(DecimalCodeNames().size(), 256);
    QCOMPARE(HexCodeNames().size(), 256);
    QCOMPARE(CharacterCodeNames().size(), 256);
    QCOMPARE(VirtualKeyCodeNames().size(), 256);
}

void TestKeyCodes::entries_data()
{
    // The values of each row below must follow this column order. Qt Test stores a plain string
    // literal as a QString, so literals fit the QString columns.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("vk");
    QTest::newRow("0 unassigned") << 0 << "000"
                                  << "00"
                                  << "NUL"
                                  << "n/a";
    QTest::newRow("1 left button") << 1 << "001"
                                   << "01"
                                   << "SOH"
                                   << "VK_LBUTTON";
    QTest::newRow("8 backspace") << 8 << "008"
                                 << "08"
                                 << "BS"
                                 << "VK_BACK";
    QTest::newRow("9 tab named TAB") << 9 << "009"
                                     << "09"
                                     << "TAB"
                                     << "VK_TAB";
    QTest::newRow("13 return") << 13 << "013"
                               << "0D"
                               << "CR"
                               << "VK_RETURN";
    // The hex text of 19 is "13" (1 * 16 + 3), the same digits as the decimal text of 13 above, so
    // a mix-up of the two lists shows here.
    QTest::newRow("19 pause") << 19 << "019"
                              << "13"
                              << "DC3"
                              << "VK_PAUSE";
    // Windows defines VK_KANA and VK_HANGUL with the same value, so the list has to settle on one;
    // the same holds for VK_HANJA and VK_KANJI at 25.
    QTest::newRow("21 kana, not hangul") << 21 << "021"
                                         << "15"
                                         << "NAK"
                                         << "VK_KANA";
    QTest::newRow("25 hanja, not kanji") << 25 << "025"
                                         << "19"
                                         << "EM"
                                         << "VK_HANJA";
    QTest::newRow("27 escape") << 27 << "027"
                               << "1B"
                               << "ESC"
                               << "VK_ESCAPE";
    QTest::newRow("31 unit separator") << 31 << "031"
                                       << "1F"
                                       << "US"
                                       << "VK_MODECHANGE";
    QTest::newRow("32 space") << 32 << "032"
                              << "20"
                              << "SP"
                              << "VK_SPACE";
    // From here to 126 the character column expects the character itself, while 32 and 127 on
    // either side expect the names SP and DEL. The key column is unrelated to it: 33 is both "!"
    // and the Page Up key.
    QTest::newRow("33 first printable") << 33 << "033"
                                        << "21"
                                        << "!"
                                        << "VK_PRIOR";
    QTest::newRow("48 digit zero") << 48 << "048"
                                   << "30"
                                   << "0"
                                   << "VK_0";
    QTest::newRow("57 digit nine") << 57 << "057"
                                   << "39"
                                   << "9"
                                   << "VK_9";
    QTest::newRow("65 letter A") << 65 << "065"
                                 << "41"
                                 << "A"
                                 << "VK_A";
    QTest::newRow("90 letter Z") << 90 << "090"
                                 << "5A"
                                 << "Z"
                                 << "VK_Z";
    QTest::newRow("96 keypad zero") << 96 << "096"
                                    << "60"
                                    << "`"
                                    << "VK_NUMPAD0";
    QTest::newRow("112 F1") << 112 << "112"
                            << "70"
                            << "p"
                            << "VK_F1";
    QTest::newRow("126 last printable") << 126 << "126"
                                        << "7E"
                                        << "~"
                                        << "VK_F15";
    QTest::newRow("127 delete") << 127 << "127"
                                << "7F"
                                << "DEL"
                                << "VK_F16";
    // From 128 up the character is the Windows-1251 one, not the Unicode character with the same
    // number: 128 gives U+0402.
    QTest::newRow("128 first Windows-1251") << 128 << "128"
                                            << "80" << QString::fromUtf8("Ђ") << "VK_F17";
    QTest::newRow("135 F24") << 135 << "135"
                             << "87" << QString::fromUtf8("‡") << "VK_F24";
    QTest::newRow("146 NEC equal") << 146 << "146"
                                   << "92" << QString::fromUtf8("’") << "VK_OEM_NEC_EQUAL";
    QTest::newRow("150 FJ roya") << 150 << "150"
                                 << "96" << QString::fromUtf8("–") << "VK_OEM_FJ_ROYA";
    // Windows-1251 leaves byte 0x98 undefined, and the list is expected to hold the control
    // character U+0098 rather than an empty or replacement text.
    QTest::newRow("152 undefined byte") << 152 << "152"
                                        << "98" << QString(QChar(0x98)) << "n/a";
    QTest::newRow("160 left shift") << 160 << "160"
                                    << "A0" << QString(QChar(0xA0)) << "VK_LSHIFT";
    QTest::newRow("186 OEM 1 shows ie") << 186 << "186"
                                        << "BA" << QString::fromUtf8("є") << "VK_OEM_1";
    // This is the Cyrillic letter U+0410, which looks like the Latin A of row 65 but compares
    // unequal to it. Retyping it on a Latin keyboard would break the row.
    QTest::newRow("192 Cyrillic A") << 192 << "192"
                                    << "C0" << QString::fromUtf8("А") << "VK_OEM_3";
    QTest::newRow("225 OEM AX") << 225 << "225"
                                << "E1" << QString::fromUtf8("б") << "VK_OEM_AX";
    QTest::newRow("229 process key") << 229 << "229"
                                     << "E5" << QString::fromUtf8("е") << "VK_PROCESSKEY";
    QTest::newRow("231 packet") << 231 << "231"
                                << "E7" << QString::fromUtf8("з") << "VK_PACKET";
    QTest::newRow("254 OEM clear") << 254 << "254"
                                   << "FE" << QString::fromUtf8("ю") << "VK_OEM_CLEAR";
    QTest::newRow("255 last") << 255 << "255"
                              << "FF" << QString::fromUtf8("я") << "n/a";
}

void TestKeyCodes::entries()
{
    QFETCH(int, code);
    QFETCH(QString, dec);
    QFETCH(QString, hex);
    QFETCH(QString, character);
    QFETCH(QString, vk);
    // A failed QCOMPARE leaves the function, so the lists after the first mismatch are not
    // compared for that row.
    QCOMPARE(DecimalCodeNames().at(code), dec);
    QCOMPARE(HexCodeNames().at(code), hex);
    QCOMPARE(CharacterCodeNames().at(code), character);
    QCOMPARE(VirtualKeyCodeNames().at(code), vk);
}

void TestKeyCodes::unassignedVirtualKeys()
{
    QSet<int> expected{0, 7, 10, 11, 14, 15, 22, 26, 94, 184, 185, 224, 232, 255};
    for (int k = 58; k <= 64; ++k)
        expected << k;
    for (int k = 136; k <= 143; ++k)
        expected << k;
    for (int k = 151; k <= 159; ++k)
        expected << k;
    for (int k = 193; k <= 218; ++k)
        expected << k;
    // Guards the expectation itself: 14 single codes plus ranges of 7, 8, 9 and 26 make 64. A set
    // drops duplicates, so a code entered both singly and in a range would lower the count.
    QCOMPARE(expected.size(), 64);
    QSet<int> actual;
    for (int k = 0; k < 256; ++k)
        if (VirtualKeyCodeNames().at(k) == QLatin1String("n/a"))
            actual << k;
    // Comparing whole sets catches both a missing name and a name given to a code that should have
    // none.
    QCOMPARE(actual, expected);
}

// Catches a name typed twice or a code given the wrong one of two names.
void TestKeyCodes::virtualKeyNamesAreUnique()
{
    QSet<QString> seen;
    for (const QString &name : VirtualKeyCodeNames()) {
        // The placeholder stands at many codes and would fail the uniqueness check below.
        if (name == QLatin1String("n/a"))
            continue;
        QVERIFY2(name.startsWith(QLatin1String("VK_")), qPrintable(name));
        QVERIFY2(!seen.contains(name), qPrintable(name));
        seen << name;
    }
    // 256 codes less the 64 unassigned ones.
    QCOMPARE(seen.size(), 192);
}

void TestKeyCodes::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("decimal") << "13" << 13;
    QTest::newRow("x hexadecimal") << "x0D" << 13;
    QTest::newRow("h hexadecimal") << "h0D" << 13;
    QTest::newRow("hash hexadecimal") << "#0D" << 13;
    // The prefix makes the digits hexadecimal, 1 * 16 + 3 = 19, where a bare "13" stays 13.
    QTest::newRow("hash 13 is 19") << "#13" << 19;
    QTest::newRow("dollar by the integer conversion") << "$41" << 65;
    QTest::newRow("x with its own dollar") << "x$1b" << 27;
    QTest::newRow("0x prefix by the integer conversion") << "0x20" << 32;
    QTest::newRow("capital X by the integer conversion") << "X0D" << 13;
    QTest::newRow("leading blank") << " 13" << 13;
    // The parser does no range check, so a caller must test for 0 to 255 before using the result
    // as a list index.
    QTest::newRow("out of range kept") << "300" << 300;
    QTest::newRow("negative kept") << "-1" << -1;
}

void TestKeyCodes::parse()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QCOMPARE(ParseKeyCodeText(text), code);
}

void TestKeyCodes::parseErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "\"\" is an invalid integer";
    QTest::newRow("word") << "enter"
                          << "\"enter\" is an invalid integer";
    // The message quotes the text after the prefix has been replaced by "$", not what was typed;
    // "#0G" below likewise turns into "$0G".
    QTest::newRow("x alone") << "x"
                             << "\"$\" is an invalid integer";
    QTest::newRow("hash with a bad digit") << "#0G"
                                           << "\"$0G\" is an invalid integer";
    // Only the small h is replaced. The capital reaches the integer conversion unchanged and is
    // refused there, unlike the capital X, which that conversion accepts.
    QTest::newRow("capital H is not a prefix") << "H0D"
                                               << "\"H0D\" is an invalid integer";
    // Blanks are treated unevenly: " 13" parses, "13 " does not.
    QTest::newRow("trailing blank") << "13 "
                                    << "\"13 \" is an invalid integer";
}

void TestKeyCodes::parseErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        ParseKeyCodeText(text);
        // Reached only if nothing was thrown. QFAIL records the failure and returns, so the
        // handler below cannot hide it.
        QFAIL("no error");
    } catch (const KeywrenError &e) {
        QCOMPARE(e.message(), message);
    }
}

// Runs without a GUI application object, so no display is needed. The moc output is included after
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKeyCodes)
#include "tst_key_codes.moc"
