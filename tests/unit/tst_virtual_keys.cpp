// Key events to the codes the table stores: the generic codes, the left and right modifiers a
// paddle adapter sends, and which chosen code answers to which key.
#include "platform/VirtualKeys.h"

#include <QtTest>

// Checks three functions: one maps a Qt key with its modifiers to a code, one maps a native key
// value to a left or right modifier code, and one decides whether a chosen code answers to a
// pressed key. Qt Test runs each test slot once per row of the slot with the same name plus _data.
// QFETCH looks columns up by name and type, so names and types must change on both sides together.
class TestVirtualKeys : public QObject
{
    Q_OBJECT
private slots:
    void genericCodes_data();
    void genericCodes();
    void sidedModifiers_data();
    void sidedModifiers();
    void chosenCodeMatches_data();
    void chosenCodeMatches();
};

void TestVirtualKeys::genericCodes_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
    QTest::newRow("letter") << int(Qt::Key_Q) << 0 << 81;
    QTest::newRow("F10") << int(Qt::Key_F10) << 0 << 121;
    // Qt gives the digit row and the keypad the same key value, so only the modifier can lead to
    // 0x65 (101) here.
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << 0x65;
    QTest::newRow("Control, either side") << int(Qt::Key_Control) << 0 << 17;
    QTest::newRow("Shift, either side") << int(Qt::Key_Shift) << 0 << 16;
    QTest::newRow("Alt, either side") << int(Qt::Key_Alt) << 0 << 18;
    QTest::newRow("a key without a code") << int(Qt::Key_Dead_Grave) << 0 << 0;
}

void TestVirtualKeys::genericCodes()
{
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QCOMPARE(VirtualKeyFromQtKey(qtKey, Qt::KeyboardModifiers(modifiers)), code);
}

void TestVirtualKeys::sidedModifiers_data()
{
    QTest::addColumn<quint32>("native"); // X11 key symbol or Windows scan code
    QTest::addColumn<int>("code");
#ifdef Q_OS_WIN
    // The right Ctrl and Alt are the left ones plus 0x100 (0x1D and 0x11D), while the two Shifts
    // have unrelated scan codes. The u suffix keeps each value the unsigned type of the column.
    QTest::newRow("left Ctrl") << 0x1Du << 162;
    QTest::newRow("right Ctrl") << 0x11Du << 163;
    QTest::newRow("left Shift") << 0x2Au << 160;
    QTest::newRow("right Shift") << 0x36u << 161;
    QTest::newRow("left Alt") << 0x38u << 164;
    QTest::newRow("right Alt") << 0x138u << 165;
    QTest::newRow("Return") << 0x1Cu << 0;
#else
    QTest::newRow("left Ctrl") << 0xFFE3u << 162;
    QTest::newRow("right Ctrl") << 0xFFE4u << 163;
    QTest::newRow("left Shift") << 0xFFE1u << 160;
    QTest::newRow("right Shift") << 0xFFE2u << 161;
    QTest::newRow("left Alt") << 0xFFE9u << 164;
    QTest::newRow("right Alt") << 0xFFEAu << 165;
    // AltGr has a key symbol of its own but must give the same code as the right Alt.
    QTest::newRow("AltGr") << 0xFE03u << 165;
    QTest::newRow("Return") << 0xFF0Du << 0;
#endif
}

void TestVirtualKeys::sidedModifiers()
{
    QFETCH(quint32, native);
    QFETCH(int, code);
#ifdef Q_OS_WIN
    // The scan code is the second argument and the key symbol the first; the one the platform does
    // not use is passed as 0.
    QCOMPARE(SidedVirtualKey(0, native), code);
#else
    QCOMPARE(SidedVirtualKey(native, 0), code);
#endif
}

void TestVirtualKeys::chosenCodeMatches_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("sided");
    QTest::addColumn<bool>("matches");
    QTest::newRow("Ctrl chosen, left Ctrl pressed") << 17 << 17 << 162 << true;
    QTest::newRow("Ctrl chosen, right Ctrl pressed") << 17 << 17 << 163 << true;
    QTest::newRow("right Ctrl chosen, right Ctrl pressed") << 163 << 17 << 163 << true;
    // 163 equals neither the generic 17 nor the pressed side's 162, so a sided choice stays on its
    // side.
    QTest::newRow("right Ctrl chosen, left Ctrl pressed") << 163 << 17 << 162 << false;
    QTest::newRow("Return chosen, Return pressed") << 13 << 13 << 0 << true;
    // Here 0 in the sided column means no side, so a bare comparison of chosen with sided (0 == 0)
    // would wrongly match.
    QTest::newRow("no side chosen as 0 never matches a key without one") << 0 << 13 << 0 << false;
}

void TestVirtualKeys::chosenCodeMatches()
{
    QFETCH(int, chosen);
    QFETCH(int, code);
    QFETCH(int, sided);
    QFETCH(bool, matches);
    QCOMPARE(KeyCodeMatches(chosen, code, sided), matches);
}

QTEST_GUILESS_MAIN(TestVirtualKeys)
#include "tst_virtual_keys.moc"
