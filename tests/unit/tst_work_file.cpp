// The work-file format: memo text to UTF-8 with CR LF and back, and the UTF-8 check that
// guards a foreign file from being overwritten unnoticed.
#include "work/WorkFileText.h"

#include <QtTest>

// Checks the encoder, the decoder and the UTF-8 validity test of the work-file text, first
// separately and then as a decode followed by an encode. In memory a line break is a single LF; in
// the encoded bytes it is CR LF. The decoder accepts other line ends and invalid bytes, so a round
// trip is expected to be exact only for valid UTF-8 with CR LF line ends.
class TestWorkFile : public QObject
{
    Q_OBJECT
private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void savedFileLoadsBackByteForByte_data();
    void savedFileLoadsBackByteForByte();
    void utf8Check_data();
    void utf8Check();
};

void TestWorkFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // A plain literal streamed into a row is stored as a QString, so byte columns need an explicit
    // QByteArray.
    QTest::newRow("empty memo, empty file") << "" << QByteArray();
    QTest::newRow("two lines, nothing after the last")
        << "first\nsecond" << QByteArray("first\r\nsecond");
    QTest::newRow("memo ending in an empty line") << "a\n" << QByteArray("a\r\n");
    QTest::newRow("empty lines kept") << "\n\nx\n\n" << QByteArray("\r\n\r\nx\r\n\r\n");
    QTest::newRow("UTF-8, no byte-order mark")
        << QString::fromUtf8("Привет ñ €") << QByteArray("Привет ñ €");
}

void TestWorkFile::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeWorkText(text), bytes);
}

void TestWorkFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\nb\n";
    QTest::newRow("LF only") << QByteArray("a\nb\nc") << "a\nb\nc";
    QTest::newRow("CR only") << QByteArray("a\rb") << "a\nb";
    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd") << "a\nb\nc\nd";
    // Only CR followed by LF joins into one break. Here the LF counts first, then the CR before b
    // counts again.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << "a\n\nb";
    QTest::newRow("UTF-8") << QByteArray("\xd0\x90\xd0\xb1\r\n\xe2\x80\xa6")
                           << QString::fromUtf8("Аб\n…");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xff escape.
    QTest::newRow("invalid byte becomes a replacement character")
        << QByteArray("a\xff"
                      "b")
        << QString::fromUtf8("a\xef\xbf\xbd"
                             "b");
    // One replacement character a byte, as for any other byte that is not UTF-8.
    QTest::newRow("unfinished character at the end is kept as replacement characters")
        << QByteArray("a\xe2\x82") << QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd");
}

void TestWorkFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeWorkText(bytes), text);
}

void TestWorkFile::savedFileLoadsBackByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A lone LF has no place in these rows: "a\nb" would come back one byte longer, as "a\r\nb".
    QTest::newRow("CR LF lines") << QByteArray("one\r\ntwo\r\n\r\nthree");
    // The decoder has to keep the mark as a character, since the encoder adds none and the three
    // bytes would be lost.
    QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbfhello");
    QTest::newRow("no-break space and tabs") << QByteArray("a\xc2\xa0"
                                                           "b\tc");
    QTest::newRow("Cyrillic and emoji") << QByteArray("\xd0\xaf \xf0\x9f\x93\xbb");
}

// A well-formed CR LF file survives a load and a save unchanged.
void TestWorkFile::savedFileLoadsBackByteForByte()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeWorkText(DecodeWorkText(bytes)), bytes);
}

void TestWorkFile::utf8Check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII") << QByteArray("abc\r\n") << true;
    QTest::newRow("Cyrillic") << QByteArray("\xd0\x9f\xd1\x80") << true;
    QTest::newRow("four-byte character") << QByteArray("\xf0\x9f\x93\xbb") << true;
    // 0xCF opens a two-byte character, but 0xF0 is not a continuation byte (0x80 to 0xBF).
    QTest::newRow("Windows-1251 text") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << false;
    QTest::newRow("Latin-1 e acute") << QByteArray("caf\xe9") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("truncated sequence at the end") << QByteArray("ok\xd0") << false;
    // The payload bits give 0x2F, which must be written as one byte; longer forms are invalid.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
    // These bytes work out to U+D800, a surrogate half, which UTF-8 does not allow.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
}

void TestWorkFile::utf8Check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(IsValidUtf8(bytes), valid);
}

QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_work_file.moc"
