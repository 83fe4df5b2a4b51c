// keywren-cli as a user runs it: every command with good input, and the mistakes a user makes
// (missing options, unknown ones, files that are not there), each with its message and exit
// status. The program runs as a separate process, exactly as from a shell.
#include "sound/SoundFileReader.h"
#include "sound/ToneBuilder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the command-line program as a child process and compares its exit status, standard output
// and standard error with what a user should see. Tables of arguments and input pass through one
// helper, which returns the three results together. The decoding tests first make their own sound,
// by rendering text with the same program or by building a tone in memory, then feed it back as a
// file or through a pipe. Files go into temporary folders, and what the tests share is this
// dictionary path, set when the program is built, and a cache of rendered recordings.
const QString Dictionary = QStringLiteral(KEYWREN_TEST_DATA "/tst_morse_international.dat");

struct Run
{
    // Stays -1 when the program could not be started, and is set to -1 when it crashed. No test
    // expects that value, so either case fails the status check instead of passing for an error
    // the program reported.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Arguments reach the program without a shell, so nothing is quoted or expanded: an empty string
// arrives as an empty argument, which the row with an empty --wpm relies on. The call blocks until
// the program ends, for at most 60 s.
Run runCli(const QStringList &args, const QByteArray &input = {}, const QString &folder = {})
{
    QProcess process;
    // A working folder lets a test pass a bare file name, and so check messages that quote the
    // name as it was given.
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(QStringLiteral(KEYWREN_CLI), args);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Ends the program's standard input. A command that reads to the end of its input would
    // otherwise wait for more until the time limit.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // An exit code means something only after a normal exit, so a crash is turned into -1 here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// A rendered recording of `text` at 20 WPM and 700 Hz, made once a text.
QByteArray recording(const QByteArray &text)
{
    // Static, so the recording outlives the call and the rows of a table share one rendering for
    // each text.
    static QHash<QByteArray, QByteArray> made;
    if (!made.contains(text)) {
        QTemporaryDir dir;
        const QString wav = dir.filePath(QStringLiteral("rec.wav"));
        runCli({"render", "--dictionary", Dictionary, "--wpm", "20", "--parameters", "4=700",
                "--output", wav},
               text);
        QFile file(wav);
        // The bytes are read into memory here because the temporary folder, and the file with it,
        // is deleted at the end of this block.
        made[text] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return made[text];
}

// The same bytes with the data chunk's size replaced.
QByteArray withDataSize(QByteArray wav, quint32 size)
{
    // The search starts after the 12 bytes of the RIFF header: the tag, the size and "WAVE".
    const qsizetype data = wav.indexOf("data", 12);
    // The size follows the four letters of the tag, lowest byte first: 0x7FFFF000 is written as 00
    // F0 FF 7F. The array was passed by value, so the caller's recording keeps its true size.
    for (int i = 0; i < 4; ++i)
        wav[data + 4 + i] = char((size >> (8 * i)) & 0xFF);
    return wav;
}

// The bytes of a WAV file's data chunk, or empty when the bytes are not a PCM WAV file.
QByteArray wavData(const QByteArray &wav)
{
    if (!wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return {};
    const qsizetype data = wav.indexOf("data", 12);
    // Skips the tag and the size, 4 bytes each, and takes everything up to the end of the file.
    // The size field is not consulted, so what is measured is the sound really written.
    return data < 0 ? QByteArray() : wav.mid(data + 8);
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void toneIsTheProgramsImage();
    void renderWritesTheTimingOfItsParameters();
    void renderAtAStandardSpeed();
    void decodeTimingsFromAFileWithTheFistFigures();
    void decodeARecording();
    void decodeRefusesWhatItCannotRead_data();
    void decodeRefusesWhatItCannotRead();
    void decodeReadsWhatIsThere_data();
    void decodeReadsWhatIsThere();
    void everyCommandHasHelp();
};

void TestCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    // Null and empty differ here: QByteArray() leaves standard output unchecked, while
    // QByteArray("") demands that nothing was written. A row for a failing command should use the
    // second.
    QTest::addColumn<QByteArray>("out");  // expected standard output (null: not checked)
    QTest::addColumn<QString>("message"); // expected in standard error
    const QString dict = Dictionary;
    const QString missing = QStringLiteral("/nonexistent/keywren-cli-test");

    QTest::newRow("no command: usage, status 2")
        << QStringList() << QByteArray() << 2 << QByteArray("") << "Usage: keywren-cli";
    // The help text is left unchecked here; everyCommandHasHelp looks at its contents.
    QTest::newRow("--help: usage on stdout, status 0")
        << QStringList{"--help"} << QByteArray() << 0 << QByteArray() << "";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray() << 2
                                     << QByteArray("") << "unknown command \"frobnicate\"";
    QTest::newRow("--version: the program and its version on stdout")
        << QStringList{"--version"} << QByteArray() << 0
        << QByteArray("keywren-cli " KEYWREN_VERSION "\n") << "";
    // Help that was asked for is a success and goes to standard output. The same usage after a
    // missing command is an error and goes to standard error with status 2.
    QTest::newRow("help: the usage on stdout, status 0")
        << QStringList{"help"} << QByteArray() << 0 << QByteArray() << "";
    QTest::newRow("help on a command there is not")
        << QStringList{"help", "frobnicate"} << QByteArray() << 2 << QByteArray("")
        << "unknown command \"frobnicate\"";

    QTest::newRow("text-to-morse from stdin")
        << QStringList{"text-to-morse", "--dictionary", dict} << QByteArray("SOS") << 0
        << QByteArray("... --- ...") << "";
    QTest::newRow("morse-to-text from stdin")
        << QStringList{"morse-to-text", "--dictionary", dict} << QByteArray("... --- ...") << 0
        << QByteArray("SOS") << "";
    QTest::newRow("text-to-morse without --dictionary")
        << QStringList{"text-to-morse"} << QByteArray("SOS") << 2 << QByteArray("")
        << "--dictionary FILE is required";
    QTest::newRow("--dictionary without its value")
        << QStringList{"morse-to-text", "--dictionary"} << QByteArray() << 2 << QByteArray("")
        << "option --dictionary needs a value";
    QTest::newRow("dictionary that does not exist")
        << QStringList{"text-to-morse", "--dictionary", missing} << QByteArray("E") << 2
        << QByteArray("") << "no dictionary file";
    QTest::newRow("input file that does not exist")
        << QStringList{"text-to-morse", "--dictionary", dict, missing} << QByteArray() << 2
        << QByteArray("") << "cannot read";
    // Neither name has to exist: the complaint is about the second argument, not about a file that
    // cannot be read.
    QTest::newRow("two input files")
        << QStringList{"morse-to-text", "--dictionary", dict, "a", "b"} << QByteArray() << 2
        << QByteArray("") << "unexpected argument \"b\"";
    QTest::newRow("unknown option of a conversion")
        << QStringList{"text-to-morse", "--dictionary", dict, "--fast"} << QByteArray() << 2
        << QByteArray("") << "unexpected argument \"--fast\"";

    QTest::newRow("render without --output")
        << QStringList{"render", "--dictionary", dict} << QByteArray("E") << 2 << QByteArray("")
        << "--output FILE.wav are required";
    // The unknown option is reported although --dictionary and --output are missing too, so a
    // mistyped option is not hidden behind a message about the required ones.
    QTest::newRow("render with an unknown option")
        << QStringList{"render", "--speed", "9"} << QByteArray("E") << 2 << QByteArray("")
        << "unknown option \"--speed\"";
    // The one row with status 1: the command line and the input are fine, but the result cannot be
    // written. Mistakes in the arguments or the input give 2.
    QTest::newRow("render into a folder that does not exist")
        << QStringList{"render", "--dictionary", dict, "--output", missing + "/x.wav"}
        << QByteArray("E") << 1 << QByteArray("") << "cannot write";

    // 61 is one above the highest speed allowed. The bare name x.wav is used in rows that expect a
    // refusal; a row that succeeds would leave the file in the folder the tests run in.
    QTest::newRow("render at a speed out of range")
        << QStringList{"render", "--dictionary", dict, "--wpm", "61", "--output", "x.wav"}
        << QByteArray("E") << 2 << QByteArray("") << "--wpm takes a speed of 5 to 60";
    // The Farnsworth speed is the overall one, with the gaps stretched, so it cannot exceed the
    // speed of the characters: 25 against 20 is refused.
    QTest::newRow("Farnsworth faster than the characters")
        << QStringList{"render",       "--dictionary", dict,       "--wpm", "20",
                       "--farnsworth", "25",           "--output", "x.wav"}
        << QByteArray("E") << 2 << QByteArray("") << "--farnsworth takes an overall speed";
    // An option given with an empty value is a mistake, not the same as leaving the option out,
    // and must not fall back silently to a default speed.
    QTest::newRow("render with --wpm given empty")
        << QStringList{"render", "--dictionary", dict, "--wpm", "", "--output", "x.wav"}
        << QByteArray("E") << 2 << QByteArray("") << "--wpm takes a speed of 5 to 60";
    // With --morse the input is read as notation, and the letters SOS hold no dot or dash. An
    // error is better here than a silent recording.
    QTest::newRow("render --morse of plain text: nothing to render")
        << QStringList{"render", "--dictionary", dict, "--morse", "--output", "x.wav"}
        << QByteArray("SOS") << 2 << QByteArray("")
        << "nothing to render: the input holds no dots or dashes";
    QTest::newRow("render --morse of nothing")
        << QStringList{"render", "--dictionary", dict, "--morse", "--output", "x.wav"}
        << QByteArray() << 2 << QByteArray("") << "nothing to render";
    // Two characters of two UTF-8 bytes each, with a blank between them. The blank alone does not
    // count as something to render.
    QTest::newRow("render of text the dictionary lacks")
        << QStringList{"render", "--dictionary", dict, "--output", "x.wav"}
        << QByteArray("\xc2\xa7 \xc2\xa7") << 2 << QByteArray("")
        << "nothing to render: no character of the input is in the dictionary";
    // The message gives the item's place in the list, the item as typed and the range of the row,
    // so the wrong one can be found in a long list.
    QTest::newRow("render with a volume out of range")
        << QStringList{"render", "--dictionary", dict, "--parameters", "5=101", "--output", "x.wav"}
        << QByteArray("E") << 2 << QByteArray("")
        << "--parameters item 1 (\"5=101\"): row 5 takes a whole number from 0 to 100";
    QTest::newRow("Farnsworth without --wpm")
        << QStringList{"render", "--dictionary", dict, "--farnsworth", "10", "--output", "x.wav"}
        << QByteArray("E") << 2 << QByteArray("") << "--farnsworth takes an overall speed";

    // Lengths keyed: ".-" (A), "-." (N) and, after a word gap, "-" (T).
    const QByteArray an = "1000 -1250 1750 -3000 1750 -1250 1000 -4000 1750";
    // The same marks at 60 ms a unit: a dot of 1 unit, a dash of 3, gaps of 1 inside a character,
    // 3 between characters and 7, 420 ms, between words. Positive is key down, negative key up.
    const QByteArray anFast = "60 -60 180 -180 180 -60 60 -420 180";
    QTest::newRow("decode-timings with the default rows")
        << QStringList{"decode-timings", "--dictionary", dict} << an << 0 << QByteArray("AN T \n")
        << "";
    QTest::newRow("decode-timings with millisecond rows")
        << QStringList{"decode-timings", "--dictionary", dict, "--parameters",
                       "10=1&11=40&12=120&13=1000&14=120&15=300"}
        << anFast << 0 << QByteArray("AN T \n") << "";
    // 20 WPM means 1200 / 20 = 60 ms a unit, the unit of these lengths, so the tracking starts at
    // the right speed.
    QTest::newRow("decode-timings with speed tracking from 20 WPM")
        << QStringList{"decode-timings", "--dictionary", dict, "--parameters", "18=1&19=20"}
        << anFast << 0 << QByteArray("AN T \n") << "";
    // The lengths are valid, so the status is 0 even though no text comes out. The line end is
    // written all the same.
    QTest::newRow("decode-timings: the default rows are too slow for a fast hand")
        << QStringList{"decode-timings", "--dictionary", dict} << anFast << 0 << QByteArray("\n")
        << "";
    QTest::newRow("decode-timings from standard input named -")
        << QStringList{"decode-timings", "--dictionary", dict, "-"} << an << 0
        << QByteArray("AN T \n") << "";
    // Items are counted from 1. The line end still appears on standard output, because decoding
    // had begun when the bad length was met.
    QTest::newRow("decode-timings: a length that is not a number")
        << QStringList{"decode-timings", "--dictionary", dict} << QByteArray("60 -60x 180") << 2
        << QByteArray("\n") << "item 2 (\"-60x\") is not a key-down (positive) or key-up";
    // Zero is neither key down nor key up, so it is refused rather than skipped.
    QTest::newRow("decode-timings: a length of zero")
        << QStringList{"decode-timings", "--dictionary", dict} << QByteArray("0") << 2
        << QByteArray("\n") << "item 1 (\"0\")";
    // A day has 24 * 3600 * 1000 = 86400000 ms; this gap is one millisecond longer. The limit
    // holds for the length without its sign.
    QTest::newRow("decode-timings: a length over a day")
        << QStringList{"decode-timings", "--dictionary", dict} << QByteArray("60 -86400001") << 2
        << QByteArray("\n") << "item 2";
    // The fast lengths are nine items, so "12x" is the tenth. What was decoded before it must
    // still be written, with the error and status 2 to follow.
    QTest::newRow("decode-timings: a bad length keeps the text decoded before it")
        << QStringList{"decode-timings", "--dictionary", dict, "--parameters", "18=1&19=20"}
        << anFast + " 12x 60" << 2 << QByteArray("AN T \n") << "item 10 (\"12x\")";
    // The window skips or falls back from such items silently; a tool says which is wrong.
    const QList<std::pair<const char *, const char *>> badItems = {
        {"garbage", "item 1 (\"garbage\") is not ROW=VALUE"},
        {"999=5", "item 1 (\"999=5\"): there is no row 999"},
        {"18=1&19=abc", "item 2 (\"19=abc\"): row 19 takes a whole number from 5 to 60"},
        {"19=-5", "item 1 (\"19=-5\"): row 19 takes a whole number from 5 to 60"},
        {"19=100000", "item 1 (\"19=100000\"): row 19 takes a whole number from 5 to 60"}};
    // One row for each bad list, named after it. Standard output must be empty, without even a
    // line end: parameters are checked before decoding starts, unlike the lengths above.
    for (const auto &[items, message] : badItems)
        QTest::addRow("decode-timings --parameters %s", items)
            << QStringList{"decode-timings", "--dictionary", dict, "--parameters", items} << anFast
            << 2 << QByteArray("") << QString::fromUtf8(message);
    QTest::newRow("decode-timings without --dictionary")
        << QStringList{"decode-timings"} << anFast << 2 << QByteArray("")
        << "--dictionary FILE is required";
    QTest::newRow("decode-timings: --parameters without its value")
        << QStringList{"decode-timings", "--dictionary", dict, "--parameters"} << anFast << 2
        << QByteArray("") << "option --parameters needs a value";
    QTest::newRow("decode-timings: an unknown option")
        << QStringList{"decode-timings", "--dictionary", dict, "--fast"} << anFast << 2
        << QByteArray("") << "unexpected argument \"--fast\"";

    // A recording has to be named, if only as "-". The text conversions read standard input when
    // no file is given.
    QTest::newRow("decode without a recording")
        << QStringList{"decode", "--dictionary", dict} << QByteArray() << 2 << QByteArray("")
        << "INPUT is required";
    QTest::newRow("decode of a recording that does not exist")
        << QStringList{"decode", "--dictionary", dict, missing} << QByteArray() << 2
        << QByteArray("") << "cannot open";
    QTest::newRow("decode of standard input that is not a sound file")
        << QStringList{"decode", "--dictionary", dict, "-"} << QByteArray("CQ CQ") << 2
        << QByteArray("") << "standard input: not a sound file";
    QTest::newRow("decode with an unknown option")
        << QStringList{"decode", "--dictionary", dict, "--fast", "x.wav"} << QByteArray() << 2
        << QByteArray("") << "unexpected argument \"--fast\"";

    const QString sent = QStringLiteral(KEYWREN_TEST_DATA "/tst_practice_sent.txt");
    // The text sent has 15 characters with its two word spaces. One is wrong, so 14 / 15 gives
    // 93.3%. The caret stands under the wrong character, and the typed text is shown in capitals
    // like the sent one.
    QTest::newRow("score: a wrong character in place, and the confusion")
        << QStringList{"score", sent, "-"} << QByteArray("kmrs4 uapt kmrs\n") << 0
        << QByteArray("accuracy 93.3%\n\n"
                      "sent   KMRSV UAPT KMRS\n"
                      "typed  KMRS4 UAPT KMRS\n"
                      "           ^\n\n"
                      "V heard as 4: 1 time\n")
        << "";
    // Runs of blanks, tabs and line ends count as one word space, and blanks at the start are
    // dropped. With nothing wrong, no comparison is printed after the figure.
    QTest::newRow("score: copied right, blanks and case aside")
        << QStringList{"score", sent, "-"} << QByteArray("  KMRSV\tuapt\n\nKMRS") << 0
        << QByteArray("accuracy 100.0%\n") << "";
    // Here the input is the text sent and the file is what was typed. Of 18 characters the last
    // three, a word space, K and M, are missing: 15 / 18 gives 83.3%. Each missed character is
    // shown as an underscore and marked with a dash.
    QTest::newRow("score: the text sent from standard input, a missed group")
        << QStringList{"score", "-", sent} << QByteArray("KMRSV UAPT KMRS KM") << 0
        << QByteArray("accuracy 83.3%\n\n"
                      "sent   KMRSV UAPT KMRS KM\n"
                      "typed  KMRSV UAPT KMRS___\n"
                      "                      ---\n\n"
                      "word space missed: 1 time\n"
                      "K missed: 1 time\n"
                      "M missed: 1 time\n")
        << "";
    QTest::newRow("score: a file that does not exist")
        << QStringList{"score", sent, missing} << QByteArray() << 2 << QByteArray("")
        << "cannot read \"" + missing + "\"";
    // Standard input can be read only once, so the second text would come out empty and be scored
    // as all wrong.
    QTest::newRow("score: both texts from standard input")
        << QStringList{"score", "-", "-"} << QByteArray("E") << 2 << QByteArray("")
        << "only one of SENT_FILE and TYPED_FILE can be standard input";
    QTest::newRow("score: one file") << QStringList{"score", sent} << QByteArray() << 2
                                     << QByteArray("") << "SENT_FILE and TYPED_FILE are required";
    QTest::newRow("score: three files") << QStringList{"score", sent, sent, sent} << QByteArray()
                                        << 2 << QByteArray("") << "unexpected argument";
    QTest::newRow("score: an option") << QStringList{"score", "--fast", sent, sent} << QByteArray()
                                      << 2 << QByteArray("") << "unexpected argument \"--fast\"";
    // 5001 characters is one more than the limit.
    QTest::newRow("score: a text longer than an exercise")
        << QStringList{"score", sent, "-"} << QByteArray(5001, 'E') << 2 << QByteArray("")
        << "standard input holds more than 5000 characters";

    QTest::newRow("tone without --length")
        << QStringList{"tone", "--frequency", "900"} << QByteArray() << 2 << QByteArray("")
        << "--length MS is required";
    QTest::newRow("tone with a length that is not a number")
        << QStringList{"tone", "--length", "ten"} << QByteArray() << 2 << QByteArray("")
        << "\"ten\" is not a length in milliseconds";
}

void TestCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QString, message);
    const Run run = runCli(args, input);
    QCOMPARE(run.status, status);
    // A null value is the sign of a row that does not check standard output.
    if (!out.isNull())
        QCOMPARE(run.out, out);
    // An empty message is contained in any text, so the rows that expect success pass here. The
    // comparison below then makes sure they wrote no message at all. A successful decode prints
    // its summary to standard error, which is why its rows are kept in a table of their own.
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // Every failure says what went wrong; a success says nothing on standard error.
    QCOMPARE(run.err.isEmpty(), status == 0);
}

void TestCli::toneIsTheProgramsImage()
{
    const Run run = runCli({"tone", "--frequency", "700", "--volume", "80", "--length", "25"});
    QCOMPARE(run.status, 0);
    // Compared byte for byte, header included, with the image the library builds from the same
    // frequency, volume and length.
    QCOMPARE(run.out, MakeToneImage(QStringLiteral("700"), QStringLiteral("80"), 25));
}

void TestCli::renderWritesTheTimingOfItsParameters()
{
    QTemporaryDir dir;
    const QString slow = dir.filePath(QStringLiteral("slow.wav"));
    const QString fast = dir.filePath(QStringLiteral("fast.wav"));
    QCOMPARE(runCli({"render", "--dictionary", Dictionary, "--output", slow}, "EE").status, 0);
    // Row 11 is the dot time: a fifth of the default makes the same text five times shorter.
    QCOMPARE(
        runCli({"render", "--dictionary", Dictionary, "--parameters", "11=100", "--output", fast},
               "EE")
            .status,
        0);
    QFile slowFile(slow), fastFile(fast);
    QVERIFY(slowFile.open(QIODevice::ReadOnly) && fastFile.open(QIODevice::ReadOnly));
    const QByteArray slowData = wavData(slowFile.readAll());
    const QByteArray fastData = wavData(fastFile.readAll());
    QVERIFY(!slowData.isEmpty() && !fastData.isEmpty());
    // Only the sound is compared. The header has the same size in both files and would pull the
    // ratio below 5.
    QCOMPARE(double(slowData.size()) / double(fastData.size()), 5.0);
    // --morse reads notation: a dash lasts 1000 ms longer than a dot (3 dots of 500 ms against
    // one), 11025 one-byte samples.
    const QString dot = dir.filePath(QStringLiteral("dot.wav"));
    const QString dash = dir.filePath(QStringLiteral("dash.wav"));
    QCOMPARE(runCli({"render", "--dictionary", Dictionary, "--morse", "--output", dot}, ".").status,
             0);
    QCOMPARE(
        runCli({"render", "--dictionary", Dictionary, "--morse", "--output", dash}, "-").status, 0);
    QFile dotFile(dot), dashFile(dash);
    QVERIFY(dotFile.open(QIODevice::ReadOnly) && dashFile.open(QIODevice::ReadOnly));
    // The gap after the mark is the same in both files and cancels out, which leaves the extra
    // 1000 ms of the dash: 11025 samples of one byte.
    QCOMPARE(wavData(dashFile.readAll()).size() - wavData(dotFile.readAll()).size(), 11025);
}

void TestCli::renderAtAStandardSpeed()
{
    // --wpm 20: each "E" of "EE" is a dot and 3 units of 60 ms, 480 ms in all. Farnsworth
    // 20/10 stretches the character gap to 3/19 of (60 * 20 - 37.2 * 10) / (10 * 20) s:
    // 653.7 ms, so each "E" takes 60 + 60 + 594 ms.
    QTemporaryDir dir;
    const QString standard = dir.filePath(QStringLiteral("standard.wav"));
    const QString farnsworth = dir.filePath(QStringLiteral("farnsworth.wav"));
    QCOMPARE(
        runCli({"render", "--dictionary", Dictionary, "--wpm", "20", "--output", standard}, "EE")
            .status,
        0);
    QCOMPARE(runCli({"render", "--dictionary", Dictionary, "--wpm", "20", "--farnsworth", "10",
                     "--output", farnsworth},
                    "EE")
                 .status,
             0);
    QFile standardFile(standard), farnsworthFile(farnsworth);
    QVERIFY(standardFile.open(QIODevice::ReadOnly) && farnsworthFile.open(QIODevice::ReadOnly));
    // 480 * 11025 / 1000 is 5292 samples, exact to the byte.
    QCOMPARE(wavData(standardFile.readAll()).size(), 480 * 11025 / 1000);
    // The stretched gap of 653.7 ms is rounded to 654, written here as 60 + 594. Two times 714 ms
    // is 1428 ms, or 15743 samples once the integer division has dropped the fraction.
    QCOMPARE(wavData(farnsworthFile.readAll()).size(), 2 * (60 + 60 + 594) * 11025 / 1000);
}

void TestCli::decodeTimingsFromAFileWithTheFistFigures()
{
    // "PARIS" at 20 WPM (60 ms a unit) by a hand whose dots are 10% long and dashes 10% short.
    QTemporaryDir dir;
    QFile input(dir.filePath(QStringLiteral("paris.txt")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    // 66 is 60 ms plus 10%, and 162 is 180 ms less 10%. The gaps are exact at 1, 3 and 7 units, so
    // what deviates is the marks alone.
    input.write("66 -60 162 -60 162 -60 66 -180\n" // P
                "66 -60 162 -180\n"                // A
                "66 -60 162 -60 66 -180\n"         // R
                "66 -60 66 -180\n"                 // I
                "66 -60 66 -60 66 -420\n");        // S
    // Must come before the program is run: until then the lengths may still sit in this file's
    // buffer and the child would read too little.
    input.close();
    const Run run = runCli({"decode-timings", "--dictionary", Dictionary, "--parameters",
                            "18=1&19=20", "--stats", input.fileName()});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("PARIS \n"));
    // One figure a line, "name: number ...".
    QHash<QString, double> figures;
    for (const QString &line : QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QStringLiteral(": "));
        QVERIFY2(parts.size() == 2, qPrintable(line));
        // Takes the first word after the colon and drops a percent sign, so units and explanations
        // behind the number do not matter.
        figures[parts[0]] = parts[1].section(u' ', 0, 0).remove(u'%').toDouble();
    }
    QCOMPARE(figures.size(), 7);
    // P has 4 marks, A 2, R 3, I 2 and S 3, which makes 14.
    QCOMPARE(figures.value(QStringLiteral("marks")), 14.0);
    // The speed is estimated from marks that are off by 10%, so it is allowed to miss 20 WPM by 1.
    QVERIFY(qAbs(figures.value(QStringLiteral("speed")) - 20) <= 1);
    // The lengths of each moment divided by the unit of that moment: close to 162 / 66 ms,
    // and a steady hand shows little spread.
    QVERIFY(qAbs(figures.value(QStringLiteral("dash/dot ratio")) - 162.0 / 66) < 0.1);
    QVERIFY(figures.value(QStringLiteral("spread of dots")) < 5);
    QVERIFY(figures.value(QStringLiteral("spread of character gaps")) < 5);
}

void TestCli::decodeARecording()
{
    // A rendered recording decodes to its text, with nothing added; the summary, a status
    // line a second with --verbose, and the same text element by element with --elements.
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("cq.wav"));
    const QByteArray text = "CQ CQ DE KEYWREN K";
    QCOMPARE(runCli({"render", "--dictionary", Dictionary, "--wpm", "20", "--parameters", "4=700",
                     "--output", wav},
                    text)
                 .status,
             0);
    const Run plain = runCli({"decode", "--dictionary", Dictionary, wav});
    QCOMPARE(plain.status, 0);
    // Exact equality: no characters made up from the silence at either end, and no line end after
    // the text.
    QCOMPARE(plain.out, text);
    // The count leaves out blanks: CQ, CQ, DE, KEYWREN and K have 2 + 2 + 2 + 7 + 1 = 14
    // characters. The speed is measured from the sound, so 19.8 to 20.1 is accepted.
    QVERIFY2(QRegularExpression(QStringLiteral("^pitch 700 Hz, speed (19\\.[89]|20\\.[01]) WPM, "
                                               "14 characters\n$"))
                 .match(QString::fromUtf8(plain.err))
                 .hasMatch(),
             plain.err.constData());

    const Run verbose = runCli({"decode", "--dictionary", Dictionary, "--verbose", wav});
    // The status lines go to standard error, so --verbose must leave the text on standard output
    // as it was.
    QCOMPARE(verbose.out, text);
    const QStringList lines = QString::fromUtf8(verbose.err).split(u'\n', Qt::SkipEmptyParts);
    // About 10 s of sound: a line a second, the first ones while the tone is looked for,
    // then the estimates; the summary last.
    QVERIFY2(lines.size() >= 10, verbose.err.constData());
    QVERIFY(lines.first().endsWith(QStringLiteral("listening for a tone")));
    // The last line is the summary, so the one before it is the last status line. By then pitch,
    // levels and speed have been found and each must be shown.
    QVERIFY2(QRegularExpression(QStringLiteral("^ +[0-9]+ s  pitch 700\\.[0-9] Hz  level -?[0-9.]+ "
                                               "dB  noise -?[0-9.]+ dB  speed [0-9.]+ WPM$"))
                 .match(lines[lines.size() - 2])
                 .hasMatch(),
             qPrintable(lines[lines.size() - 2]));

    QCOMPARE(runCli({"decode", "--dictionary", Dictionary, "--elements", wav}).out, text);

    // Headerless sound from a pipe, as SDR tools write it, gives the same text; so does
    // deciding each character as soon as the search agrees on it (--live).
    QFile file(wav);
    QVERIFY(file.open(QIODevice::ReadOnly));
    SoundFileReader reader(&file);
    QVERIFY(reader.open());
    QByteArray raw;
    float sample = 0;
    // Reads one sample at a time until the reader has no more, which leaves the sound without its
    // header.
    while (reader.read(&sample, 1) == 1) {
        // Scales a sample from the range -1 to 1 to 16 bits, then stores it with the low byte
        // first, the layout the --raw run below is given.
        const qint16 value = qint16(std::lround(sample * 32767));
        raw.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    // Without a header the rate has to be told. It must be 11025, the rate the recording was made
    // with: any other would change both pitch and speed.
    const Run piped =
        runCli({"decode", "--dictionary", Dictionary, "--raw", "--rate", "11025", "-"}, raw);
    QCOMPARE(piped.status, 0);
    QCOMPARE(piped.out, text);
    QCOMPARE(runCli({"decode", "--dictionary", Dictionary, "--live", wav}).out, text);
    QCOMPARE(
        runCli({"decode", "--dictionary", Dictionary, "--raw", "--rate", "11025", "--live", "-"},
               raw)
            .out,
        text);
    // --raw and --rate need each other, so both halves are tried alone. The last two rows have the
    // pair complete but with a rate that is no number or is too low.
    const QList<std::pair<QStringList, QString>> refused = {
        {{"--raw", "-"}, "--raw and --rate N go together"},
        {{"--rate", "8000", "-"}, "--raw and --rate N go together"},
        {{"--raw", "--rate", "fast", "-"}, "is not a whole number"},
        {{"--raw", "--rate", "1000", "-"}, "unsupported sample rate: 1000 Hz"},
    };
    for (const auto &[options, message] : refused) {
        // The input is the good recording that decoded above, so a refusal can only come from the
        // options.
        const Run run = runCli(QStringList{"decode", "--dictionary", Dictionary} + options, raw);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    }
}

void TestCli::decodeRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray() << "the file is empty";
    QTest::newRow("text, not a sound file") << QByteArray("CQ CQ") << "not a sound file";
    // A file cut short: the header says 11025 samples, 100 follow.
    QByteArray cut = MakeToneImage(QStringLiteral("700"), QStringLiteral("60"), 1000);
    // Keeps the 46 bytes of the header and 100 samples of one byte. The header still promises a
    // full second, 11025 samples.
    cut.truncate(46 + 100);
    QTest::newRow("a file cut short") << cut << "truncated WAV file";
}

void TestCli::decodeRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile wav(dir.filePath(QStringLiteral("in.wav")));
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write(file);
    wav.close();
    const Run run = runCli({"decode", "--dictionary", Dictionary, wav.fileName()});
    QCOMPARE(run.status, 2);
    // A refused recording must give no text, not even a line end.
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
}

void TestCli::decodeReadsWhatIsThere_data()
{
    // Streams whose writer could not know the length, recordings never closed, files cut
    // short and a carrier: whatever sound there is decodes, and the status says whether the
    // file was whole. `path` "-" and "/dev/stdin" read standard input, a real pipe here;
    // without one the bytes are a file.
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // expected in standard error
    const QByteArray text = "CQ CQ DE KEYWREN K";
    const QByteArray wav = recording(text);
    const QString summary = QStringLiteral("14 characters");
    QTest::newRow("pipe (-), data size 0x7FFFF000 as sox writes it")
        << withDataSize(wav, 0x7FFFF000) << "-" << text << 0 << summary;
    QTest::newRow("pipe (/dev/stdin), data size 0x7FFFF000")
        << withDataSize(wav, 0x7FFFF000) << "/dev/stdin" << text << 0 << summary;
    QTest::newRow("pipe, data size 0") << withDataSize(wav, 0) << "-" << text << 0 << summary;
    QTest::newRow("pipe, data size 0xFFFFFFFF")
        << withDataSize(wav, 0xFFFFFFFF) << "-" << text << 0 << summary;
    // In a file a size of 0 is decoded in full too, but brings a warning, since a file's size can
    // normally be filled in when it is closed.
    QTest::newRow("file whose data size was never filled in: decoded, with a warning")
        << withDataSize(wav, 0) << "" << text << 0
        << "warning: in.wav: the size of the data chunk (0 bytes) was never filled in";
    // The header claims a second more than there is, after the whole text.
    const QByteArray cut = withDataSize(wav, quint32(wav.size() - 46 + 11025));
    QTest::newRow("file cut short: its text, then the error")
        << cut << "" << text << 2 << "in.wav: truncated WAV file";
    // A believable size that the stream does not reach is an error on a pipe as well, unlike the
    // placeholder sizes above. The text decoded before the end is kept.
    QTest::newRow("pipe cut short: its text, then the error")
        << cut << "-" << text << 2 << "standard input: truncated WAV file";
    // Ten seconds of unbroken tone: the pitch is found, but without keying there is no speed to
    // report and no character may be made up.
    QTest::newRow("steady carrier: no text")
        << MakeToneImage(QStringLiteral("700"), QStringLiteral("60"), 10000) << "" << QByteArray()
        << 0 << "pitch 700 Hz, carrier, no keying, 0 characters";
}

void TestCli::decodeReadsWhatIsThere()
{
    QFETCH(QByteArray, wav);
    QFETCH(QString, path);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Makes sure the input is a WAV file at all, so that a rendering that went wrong is not
    // reported as a fault of the decoder.
    QVERIFY(wav.startsWith("RIFF"));
    QTemporaryDir dir;
    Run run;
    if (path.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("in.wav")));
        // The size written is checked too, because a file cut short by a full disk would look like
        // the truncated files this table tests on purpose.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(wav) == wav.size());
        file.close();
        // Run inside the folder with a bare name, because the expected messages begin with
        // "in.wav" and not with a temporary path.
        run = runCli({"decode", "--dictionary", Dictionary, QStringLiteral("in.wav")}, {},
                     dir.path());
    } else {
        run = runCli({"decode", "--dictionary", Dictionary, path}, wav);
    }
    // The text is compared before the status: a file cut short has to give both its whole text and
    // status 2.
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
}

void TestCli::everyCommandHasHelp()
{
    // The general help lists the commands; each answers --help and "help COMMAND" alike with
    // its usage, what it does, its options and an example, in lines a terminal of 80 columns
    // shows whole, in words rather than row numbers.
    const Run general = runCli({"--help"});
    QCOMPARE(general.status, 0);
    QStringList names;
    const QStringList lines = QString::fromUtf8(general.out).split(u'\n');
    // When the heading is not found, indexOf gives -1 and i starts at 0, so the loop does not run
    // and the count below fails. Otherwise it reads to the end of the help, so the list of
    // commands has to be its last section.
    for (qsizetype i = lines.indexOf(QStringLiteral("Commands:")) + 1; i > 0 && i < lines.size();
         ++i)
        if (!lines[i].isEmpty())
            names << lines[i].section(u' ', 2, 2);
    // A new command changes this number. The loop below then covers it without further work, since
    // the names come from the help itself.
    QCOMPARE(names.size(), 9);
    QVERIFY(names.contains(QStringLiteral("listen")));
    // A failed check returns from this lambda and not from the test: the failure is recorded, and
    // the remaining commands are still looked at.
    auto check = [](const QString &name, const QByteArray &help) {
        for (const QString &line : QString::fromUtf8(help).split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(name + QStringLiteral(": ") + line));
        // Finds "row 11" or "rows 4" as whole words, so help that explains an option by its row
        // number fails.
        QVERIFY2(!QRegularExpression(QStringLiteral("\\brows? [0-9]"))
                      .match(QString::fromUtf8(help))
                      .hasMatch(),
                 help.constData());
    };
    check(QStringLiteral("--help"), general.out);
    for (const QString &name : names) {
        const Run help = runCli({name, "--help"});
        QCOMPARE(help.status, 0);
        QCOMPARE(help.err, QByteArray());
        // The blank after the name matters: without it the usage of decode-timings would pass for
        // that of decode.
        QVERIFY2(help.out.startsWith(("Usage: keywren-cli " + name + " ").toUtf8()),
                 help.out.constData());
        const QByteArray example = help.out.mid(help.out.indexOf("\nExample:\n"));
        QVERIFY2(example.contains(("keywren-cli " + name + " ").toUtf8()), help.out.constData());
        check(name, help.out);
        // Both ways of asking must give the same bytes, so the checks made on the first hold for
        // the second.
        QCOMPARE(runCli({"help", name}).out, help.out);
    }
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
