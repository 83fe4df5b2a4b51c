// Text to Morse and back, through the international and a Russian dictionary.
#include "morse/MorseConversion.h"

#include <QtTest>

namespace {
// Builds the path by joining the KEYWREN_TEST_DATA literal with "/" at compile time, then adds the
// name. Loading reports nothing here: a file that cannot be read leaves the dictionary empty,
// which initTestCase catches by size.
TMorseCodesArray loadData(const char *name)
{
    TMorseCodesArray dictionary;
    LoadDictionaryFile(dictionary, QStringLiteral(KEYWREN_TEST_DATA "/") + QLatin1String(name));
    return dictionary;
}
} // namespace

class TestMorseConversion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textToMorse_data();
    void textToMorse();
    void morseToText_data();
    void morseToText();
    void roundTrip_data();
    void roundTrip();
    void yieldDoesNotChangeTheResult();

private:
    TMorseCodesArray m_international;
    TMorseCodesArray m_russian;
    // The order matters when reading codes: the first match wins, so a code both alphabets hold
    // gives the international symbol.
    TMorseCodesArray m_both; // international first, then Russian
};

void TestMorseConversion::initTestCase()
{
    m_international = loadData("tst_morse_international.dat");
    m_russian = loadData("tst_morse_russian.dat");
    // Guards against a missing or nearly empty data file. A failure here makes Qt Test skip the
    // other tests, which would otherwise fail with misleading differences.
    QVERIFY(m_international.size() > 30);
    QVERIFY(m_russian.size() > 30);
    for (const TMorseCode &e : m_international.entries())
        m_both.append(e.Symbol, e.Code);
    for (const TMorseCode &e : m_russian.entries())
        m_both.append(e.Symbol, e.Code);
}

// Spacing in the expected Morse follows from how a word is found. A word held whole in the
// dictionary gives just its code, and three spaces part it from the next. A word spelled letter by
// letter has one space after each letter, so the gap grows to 1 + 3 = 4. Spaces at the very end
// are not kept.
void TestMorseConversion::textToMorse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("morse");

    QTest::newRow("empty text") << QByteArray() << QByteArray();
    QTest::newRow("two one-letter words: three spaces")
        << QByteArray("A B") << QByteArray(".-   -...");
    QTest::newRow("letter by letter: one space, four between words")
        << QByteArray("AB CD") << QByteArray(".- -...    -.-. -..");
    // Spelled out, S and K would give "... -.-" with a gap; the entry for the whole word gives one
    // unbroken code.
    QTest::newRow("word held whole: its code, not its letters")
        << QByteArray("<SK>") << QByteArray("...-.-");
    QTest::newRow("lower case unknown: empty") << QByteArray("hello world") << QByteArray();
    // Unlike a space, the line break does not end the word: B and C are one space apart, as inside
    // "ABCD".
    QTest::newRow("line break joins the words; CR and LF dropped")
        << QByteArray("AB\r\nCD") << QByteArray(".- -... -.-. -..");
    QTest::newRow("leading, trailing and repeated spaces add nothing")
        << QByteArray("   A    B   ") << QByteArray(".-   -...");
    QTest::newRow("unknown characters dropped inside a word")
        << QByteArray("A#B") << QByteArray(".- -...");
    // The unknown word yields no code but still brings its own three spaces: 3 + 3 = 6 between A
    // and B.
    QTest::newRow("word of unknown characters still adds three spaces")
        << QByteArray("A ## B") << QByteArray(".-      -...");
    QTest::newRow("first output has no leading spaces even after an unknown word")
        << QByteArray("## A") << QByteArray(".-");
    QTest::newRow("digits") << QByteArray("73") << QByteArray("--... ...--");
    QTest::newRow("Russian word, character by character")
        << QByteArray("ПРИВЕТ") << QByteArray(".--. .-. .. .-- . -");
    QTest::newRow("Russian and Latin words")
        << QByteArray("МИР OK") << QByteArray("-- .. .-.    --- -.-");
    // The literal is split because B is a hex digit and would otherwise be taken into the \xFF
    // escape. The byte 0xFF never occurs in valid UTF-8, and dropping it must not take the B
    // along.
    QTest::newRow("invalid UTF-8 byte dropped alone") << QByteArray("A\xFF"
                                                                    "B")
                                                      << QByteArray(".- -...");
}

void TestMorseConversion::textToMorse()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, morse);
    QCOMPARE(TextToMorse(text, m_both), morse);
}

// A run of n spaces gives n / 3 text spaces, rounded down: 1 or 2 give none, 3 to 5 give one, 6 or
// 7 give two. This takes in both the three and the four spaces that TextToMorse puts between
// words.
void TestMorseConversion::morseToText_data()
{
    QTest::addColumn<QByteArray>("morse");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("russian");

    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    QTest::newRow("one space: one word") << QByteArray(".... ..") << QByteArray("HI") << false;
    QTest::newRow("three spaces: a space") << QByteArray("....   ..") << QByteArray("H I") << false;
    QTest::newRow("four spaces: a space") << QByteArray("....    ..") << QByteArray("H I") << false;
    QTest::newRow("six spaces: two spaces")
        << QByteArray("....      ..") << QByteArray("H  I") << false;
    QTest::newRow("seven spaces: two spaces")
        << QByteArray("....       ..") << QByteArray("H  I") << false;
    QTest::newRow("one leading space: nothing")
        << QByteArray(" .... ..") << QByteArray("HI") << false;
    // Leading gaps count by the same rule as inner ones, whereas TextToMorse drops leading spaces
    // of its text.
    QTest::newRow("three leading spaces: a leading space")
        << QByteArray("   .... ..") << QByteArray(" HI") << false;
    QTest::newRow("trailing word gap") << QByteArray(".... ..   ") << QByteArray("HI ") << false;
    QTest::newRow("code held whole as a word")
        << QByteArray("...-.-") << QByteArray("<SK>") << false;
    QTest::newRow("unknown code dropped, the rest converted")
        << QByteArray(".... ........ ..") << QByteArray("HI") << false;
    QTest::newRow("unknown code at the end dropped")
        << QByteArray(".... ........") << QByteArray("H") << false;
    QTest::newRow("two spaces between codes")
        << QByteArray("....  ..") << QByteArray("HI") << false;
    QTest::newRow("five spaces: one word gap")
        << QByteArray("....     ..") << QByteArray("H I") << false;
    QTest::newRow("LF separates like a word gap")
        << QByteArray("....\n..") << QByteArray("H I") << false;
    // The pair must count once; a gap for each of the two characters would put two spaces between
    // the words.
    QTest::newRow("CR LF is one line break")
        << QByteArray(".... ..\r\n.. ....") << QByteArray("HI IH") << false;
    QTest::newRow("CR alone is a line break")
        << QByteArray("....\r..") << QByteArray("H I") << false;
    QTest::newRow("letter is dropped, the rest converted")
        << QByteArray(".... X ..") << QByteArray("HI") << false;
    // The X acts as a separator as well as being dropped. Were it merely removed, ".-" would run
    // on towards the next code.
    QTest::newRow("letter ends the code before it")
        << QByteArray(".-X -...") << QByteArray("AB") << false;
    QTest::newRow("Russian notation")
        << QByteArray(".--. .-. .. .-- . -   -- .. .-.") << QByteArray("ПРИВЕТ МИР") << true;
    QTest::newRow("non-ASCII character between codes dropped")
        << QByteArray(".-- Ж ..") << QByteArray("ВИ") << true;
}

void TestMorseConversion::morseToText()
{
    QFETCH(QByteArray, morse);
    QFETCH(QByteArray, text);
    QFETCH(bool, russian);
    QCOMPARE(MorseToText(morse, russian ? m_russian : m_international), text);
}

// The second column shows what the trip loses. Repeated spaces vanish on the way to Morse, and the
// four-space word gaps come back as single spaces.
void TestMorseConversion::roundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("back");
    QTest::newRow("words come back with single spaces")
        << QByteArray("THE  QUICK BROWN   FOX 73") << QByteArray("THE QUICK BROWN FOX 73");
    QTest::newRow("line breaks and unknown characters are gone")
        << QByteArray("CQ\nDE K1ABC, OVER") << QByteArray("CQDE K1ABC OVER");
    // The six spaces left around the unknown word read back as 6 / 3 = 2 spaces.
    QTest::newRow("word of unknown characters leaves an extra space")
        << QByteArray("A ?? B") << QByteArray("A  B");
}

void TestMorseConversion::roundTrip()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, back);
    QCOMPARE(MorseToText(TextToMorse(text, m_international), m_international), back);
}

void TestMorseConversion::yieldDoesNotChangeTheResult()
{
    QByteArray text;
    // The text is long so that converting it has a chance to outlast a time slice and reach the
    // yield callback.
    for (int i = 0; i < 4000; ++i)
        text += "CQ CQ DE ПРИВЕТ 73 ";
    // Converted without a yield, this is the reference for the run with one.
    const QByteArray morse = TextToMorse(text, m_both);
    int calls = 0;
    const ConversionYield yield = [&calls] {
        ++calls;
        // Stand-in for the GUI work done between slices: long enough to force the next one.
        QThread::msleep(ConversionSliceMs + 1);
    };
    QCOMPARE(TextToMorse(text, m_both, yield), morse);
    // The reference is another conversion, not the original text: with m_both, codes shared by the
    // alphabets come back as international letters, so the Russian word would not survive.
    QCOMPARE(MorseToText(morse, m_both, yield), MorseToText(morse, m_both));
}

QTEST_GUILESS_MAIN(TestMorseConversion)
#include "tst_morse_conversion.moc"
