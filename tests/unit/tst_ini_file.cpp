/*
 * Checks how INI text is parsed, edited and written back. Most tests build the file in memory,
 * change it through setValue and compare the exact text, so the CRLF line ends, the blank line
 * between sections and the order of keys are part of what is checked. Tests of load and save work
 * in a temporary folder that is removed when they end. No test leaves state for another: each
 * builds its own IniFile, and tables feed the parsing and round-trip checks one row at a time.
 */
#include "platform/KeywrenError.h"
#include "settings/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its table by the _data suffix and runs the slot once for each row,
    // so the two names must change together.
    void readRules_data();
    void readRules();
    void firstSectionAndKeyWin();
    void writeReplacesInPlaceAndAppends();
    void writesFromScratchInOrder();
    void unknownKeysAndCommentsSurviveARewrite();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void filesOfOthersReadAsBefore();
    void missingFileReadsEmptyAndSaveReplacesWhole();
    void saveToAnUnwritablePlaceThrows();
};

// Every row reads key "k" of section "s".
void TestIniFile::readRules_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QByteArray("[s]\r\nk=v\r\n") << true << "v";
    QTest::newRow("LF line ends") << QByteArray("[s]\nk=v\n") << true << "v";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[s]\r\nk=v\r\n") << true << "v";
    // The mark is on the second line here, after an empty one, so removing it just from the start
    // of the file would leave the section header unrecognised.
    QTest::newRow("byte-order mark before a later line")
        << QByteArray("\n\xEF\xBB\xBF[s]\nk=v\n") << true << "v";
    QTest::newRow("byte-order marks around a key line")
        << QByteArray("[s]\n\xEF\xBB\xBFk=v\xEF\xBB\xBF\n") << true << "v";
    // Trimming applies to the line and again to both sides of the equals sign, while the blank
    // inside "v w" stays.
    QTest::newRow("blanks around line, key and value")
        << QByteArray("  [s]  \r\n\t k \t=  v w  \r\n") << true << "v w";
    QTest::newRow("blank lines skipped")
        << QByteArray("\r\n[s]\r\n\r\n   \r\nk=v\r\n") << true << "v";
    QTest::newRow("section name case") << QByteArray("[S]\r\nk=v\r\n") << true << "v";
    QTest::newRow("key name case") << QByteArray("[s]\r\nK=v\r\n") << true << "v";
    QTest::newRow("split at the first equals sign")
        << QByteArray("[s]\r\nk=a=b\r\n") << true << "a=b";
    // An empty value still counts as found, unlike the last row, where a line with no equals sign
    // yields no key at all.
    QTest::newRow("empty value") << QByteArray("[s]\r\nk=\r\n") << true << "";
    QTest::newRow("comment line is no key") << QByteArray("[s]\r\n;k=v\r\n") << false << "";
    QTest::newRow("semicolon inside a value stays")
        << QByteArray("[s]\r\nk=a;b\\c,d\r\n") << true << "a;b\\c,d";
    QTest::newRow("double quotes removed") << QByteArray("[s]\r\nk=\"a b\"\r\n") << true << "a b";
    QTest::newRow("single quotes removed") << QByteArray("[s]\r\nk='a b'\r\n") << true << "a b";
    // Blanks go first and quotes second: the quotes are not at the ends of the raw text after the
    // equals sign, yet they are still removed as a pair.
    QTest::newRow("quotes inside blanks removed")
        << QByteArray("[s]\r\nk=  \"x\"  \r\n") << true << "x";
    QTest::newRow("only one pair removed")
        << QByteArray("[s]\r\nk=\"\"x\"\"\r\n") << true << "\"x\"";
    QTest::newRow("mixed quotes kept") << QByteArray("[s]\r\nk=\"x'\r\n") << true << "\"x'";
    // A single character is both first and last, so a check of the two ends alone would take it
    // for a pair; a pair needs two characters, as in the next row.
    QTest::newRow("lone quote kept") << QByteArray("[s]\r\nk=\"\r\n") << true << "\"";
    QTest::newRow("two quotes give empty") << QByteArray("[s]\r\nk=''\r\n") << true << "";
    QTest::newRow("quote only at start kept")
        << QByteArray("[s]\r\nk=\"a b\r\n") << true << "\"a b";
    QTest::newRow("UTF-8 value") << QByteArray("[s]\r\nk=\xD0\xA0\xD1\x83\xD1\x81\r\n") << true
                                 << QString::fromUtf8("\xD0\xA0\xD1\x83\xD1\x81");
    QTest::newRow("key in another section") << QByteArray("[t]\r\nk=v\r\n[s]\r\n") << false << "";
    QTest::newRow("key before any section") << QByteArray("k=v\r\n[s]\r\n") << false << "";
    QTest::newRow("line without equals sign") << QByteArray("[s]\r\nk\r\n") << false << "";
}

void TestIniFile::readRules()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, found);
    QFETCH(QString, value);
    const IniFile ini = IniFile::fromBytes(file);
    // The overload without a default returns an optional, which keeps a missing key apart from an
    // empty value; the final comparison relies on this too, so a missing key must stay missing
    // after a rewrite.
    const std::optional<QString> read = ini.value(QStringLiteral("s"), QStringLiteral("k"));
    QCOMPARE(read.has_value(), found);
    // Rows with found set to false have no value to compare, and the optional must not be
    // dereferenced when empty.
    if (found)
        QCOMPARE(*read, value);
    // What the program writes back reads the same.
    QCOMPARE(IniFile::fromBytes(ini.toBytes()).value(QStringLiteral("s"), QStringLiteral("k")),
             read);
}

void TestIniFile::firstSectionAndKeyWin()
{
    // [s] and [S] are the same section name, since case is ignored, so k has three candidates: 1,
    // 2 and 3. The first one in the file wins.
    IniFile ini = IniFile::fromText(QStringLiteral("[s]\nk=1\nk=2\n[S]\nk=3\nj=4\n"));
    QCOMPARE(ini.value(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    // A key only the second copy of the section has is not seen, as with the first-match rule.
    QVERIFY(!ini.hasKey(QStringLiteral("s"), QStringLiteral("j")));
    // Writing follows the same first match as reading. A change to k=2 or to the second section
    // would not be seen by the next read. The names given in capitals do not alter the file's own
    // spelling.
    ini.setValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("x"));
    QCOMPARE(ini.toText(), QStringLiteral("[s]\r\nk=x\r\nk=2\r\n\r\n[S]\r\nk=3\r\nj=4\r\n"));
}

void TestIniFile::writeReplacesInPlaceAndAppends()
{
    IniFile ini = IniFile::fromText(QStringLiteral("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"));
    ini.setValue(QStringLiteral("a"), QStringLiteral("X"),
                 QStringLiteral("10")); // in place, file's spelling kept
    ini.setValue(QStringLiteral("A"), QStringLiteral("w"),
                 QStringLiteral("4")); // end of its section
    ini.setValue(QStringLiteral("C"), QStringLiteral("v"),
                 QStringLiteral("5")); // new section at the end
    // The new key w goes directly after y=2, ahead of the blank line that separates the sections,
    // not after it.
    QCOMPARE(ini.toText(),
             QStringLiteral("[A]\r\nx=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nv=5\r\n"));
}

void TestIniFile::writesFromScratchInOrder()
{
    IniFile ini;
    ini.setValue(QStringLiteral("TApplication.fMain"), QStringLiteral("fMain_Height"),
                 QStringLiteral("240"));
    ini.setValue(QStringLiteral("TApplication.FormSettings"), QStringLiteral("ParameterCount"),
                 QStringLiteral("1"));
    // This returns to the first section after a second one exists: the key joins its own section,
    // and sections keep the order in which they were first set.
    ini.setValue(QStringLiteral("TApplication.fMain"), QStringLiteral("fMain_Left"),
                 QStringLiteral("0"));
    QCOMPARE(ini.toBytes(),
             QByteArray("[TApplication.fMain]\r\nfMain_Height=240\r\nfMain_Left=0\r\n\r\n"
                        "[TApplication.FormSettings]\r\nParameterCount=1\r\n"));
    QCOMPARE(ini.sections(), (QStringList{QStringLiteral("TApplication.fMain"),
                                          QStringLiteral("TApplication.FormSettings")}));
}

void TestIniFile::unknownKeysAndCommentsSurviveARewrite()
{
    const QString original =
        QStringLiteral("; written by hand\r\n[s]\r\nmine=1\r\n; note\r\n"
                       "theirs=keep me\r\nfree text line\r\n\r\n[other]\r\nq=r\r\n");
    // The text holds a comment before any section, one inside a section and a line without an
    // equals sign. None of them is a key, but all must be kept in place.
    IniFile ini = IniFile::fromText(original);
    ini.setValue(QStringLiteral("s"), QStringLiteral("mine"), QStringLiteral("2"));
    const IniFile again = IniFile::fromText(ini.toText());
    QCOMPARE(again.value(QStringLiteral("s"), QStringLiteral("theirs"), QString()),
             QStringLiteral("keep me"));
    QCOMPARE(again.value(QStringLiteral("other"), QStringLiteral("q"), QString()),
             QStringLiteral("r"));
    QCOMPARE(again.value(QStringLiteral("s"), QStringLiteral("mine"), QString()),
             QStringLiteral("2"));
    // Besides the changed value, the one difference is a blank line added before [s], because a
    // header is set off from whatever precedes it. [other] already had its blank line and gets no
    // second one.
    QCOMPARE(ini.toText(),
             QStringLiteral("; written by hand\r\n\r\n[s]\r\nmine=2\r\n; note\r\n"
                            "theirs=keep me\r\nfree text line\r\n\r\n[other]\r\nq=r\r\n"));
}

// Written, saved and read back: what comes back.
void TestIniFile::valueRoundTrip_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "Keywren.dat"
                           << "Keywren.dat";
    QTest::newRow("blanks inside") << "C:\\Program Files\\x y.dat"
                                   << "C:\\Program Files\\x y.dat";
    QTest::newRow("blanks around come back trimmed") << "  a b  "
                                                     << "a b";
    QTest::newRow("quote inside") << "say \"hi\" now"
                                  << "say \"hi\" now";
    // The value begins and ends with a double quote though these belong to different parts.
    // Written bare, it would read back as /opt/x/run" "my file, so it needs an outer pair for the
    // reader to remove.
    QTest::newRow("command with two quoted parts") << "\"/opt/x/run\" \"my file\""
                                                   << "\"/opt/x/run\" \"my file\"";
    QTest::newRow("value in double quotes") << "\"a\""
                                            << "\"a\"";
    QTest::newRow("value in single quotes") << "'a b'"
                                            << "'a b'";
    QTest::newRow("two double quotes") << "\"\""
                                       << "\"\"";
    // The blanks survive here, unlike in the row with plain blanks around: the extra pair that
    // protects the quotes encloses the blanks as well, so trimming does not reach them.
    QTest::newRow("quoted value with blanks around") << " \"a\" "
                                                     << " \"a\" ";
    QTest::newRow("lone quote") << "\""
                                << "\"";
    QTest::newRow("mixed quotes") << "'a\""
                                  << "'a\"";
    QTest::newRow("semicolon and equals") << "a;b=c"
                                          << "a;b=c";
    // CR LF counts as one break and gives one blank. Left as it was, the break would end the value
    // at "a" and turn the rest into lines of their own.
    QTest::newRow("line break becomes a blank") << "a\r\nb\nc"
                                                << "a b c";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unicode")
        << QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82")
        << QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
}

void TestIniFile::valueRoundTrip()
{
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    IniFile ini;
    ini.setValue(QStringLiteral("s"), QStringLiteral("k"), written);
    // This key follows the tested one so that a value spilling over its line would show up in the
    // list of keys below.
    ini.setValue(QStringLiteral("s"), QStringLiteral("after"), QStringLiteral("still here"));
    ini.save(path);
    const IniFile loaded = IniFile::load(path);
    // The default cannot be mistaken for a row's value, so a lost key fails even in the row that
    // expects an empty string.
    QCOMPARE(loaded.value(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("<missing>")),
             readBack);
    // A value can never cut the file: the next key is still where it was.
    QCOMPARE(loaded.keys(QStringLiteral("s")),
             (QStringList{QStringLiteral("k"), QStringLiteral("after")}));
}

void TestIniFile::filesOfOthersReadAsBefore()
{
    // Only values that would lose their quotes get the extra pair when written, so what a
    // plain file says reads the same whether or not this program rewrote it.
    const IniFile hand = IniFile::fromText(QStringLiteral("[s]\na=\"x y\"\nb=x y\n"));
    IniFile rewritten = IniFile::fromText(hand.toText());
    // The value read from a is x y, already without its quotes, and needs none to read back the
    // same. It is therefore written bare, and both keys end up alike.
    rewritten.setValue(QStringLiteral("s"), QStringLiteral("a"),
                       *hand.value(QStringLiteral("s"), QStringLiteral("a")));
    rewritten.setValue(QStringLiteral("s"), QStringLiteral("b"),
                       *hand.value(QStringLiteral("s"), QStringLiteral("b")));
    QCOMPARE(rewritten.toText(), QStringLiteral("[s]\r\na=x y\r\nb=x y\r\n"));
}

void TestIniFile::missingFileReadsEmptyAndSaveReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.ini"));
    // A path that does not exist is no error when loading; it gives an IniFile without sections.
    QVERIFY(IniFile::load(path).sections().isEmpty());
    QVERIFY(IniFile::load(dir.path()).sections().isEmpty()); // a folder is no profile

    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is far longer than the 10 bytes saved over it, so any remainder of it would
    // show in the comparison.
    old.write(QByteArray(4096, 'x'));
    old.close();
    IniFile ini;
    ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    ini.save(path);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("[s]\r\nk=v\r\n"));
    // Hidden files are listed too, so a helper file left behind by the save would fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("none.ini")});
}

void TestIniFile::saveToAnUnwritablePlaceThrows()
{
    QTemporaryDir dir;
    IniFile ini;
    ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    // The parent folders are missing, so the save fails whatever rights the user running the test
    // has, and it must report this as a KeywrenError.
    QVERIFY_THROWS_EXCEPTION(KeywrenError,
                             ini.save(dir.filePath(QStringLiteral("no/such/folder/p.ini"))));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_ini_file.moc"
