// Autosave file names: the "*" replacement, the extension rule, the uniqueness steps, and the
// time-stamp pictures they are built from.
#include "platform/KeywrenError.h"
#include "work/AutoSaveName.h"
#include "work/TimeStampPicture.h"

#include <QSet>
#include <QtTest>

// Pins down how an autosave name comes about: a moment is written out through a picture, the
// result goes into a pattern, and the name grows until a callback accepts it. The _data slots fill
// tables, and Qt Test runs the slot of the same name once for each row, which fetches its columns
// by name. The moment is fixed, so the expected names can be written out as plain text. The
// callback stands in for the disk, so no file is created.
class TestAutoSaveNames : public QObject
{
    Q_OBJECT
private slots:
    void timeStampPictures_data();
    void timeStampPictures();
    void names_data();
    void names();
    void extensionOf_data();
    void extensionOf();
    void uniquenessEndsEvenWhenEveryNameIsTaken();

private:
    // 3 March 2021, 09:05:07.042 local time.
    static QDateTime moment() { return QDateTime(QDate(2021, 3, 3), QTime(9, 5, 7, 42)); }
};

void TestAutoSaveNames::timeStampPictures_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");
    const QDateTime m = moment();
    // The stamp goes from the minutes, 05, straight to the milliseconds, 042. The seconds, 07,
    // must not appear.
    QTest::newRow("default picture has no seconds") << m << "YYYY_MM_DD_HH_NN_ZZZ"
                                                    << "2021_03_03_09_05_042";
    QTest::newRow("uniqueness picture") << m << "YYYYMMDDHHNNSSZZZ"
                                        << "20210303090507042";
    QTest::newRow("lower case fields") << m << "yyyy-mm-dd hh.nn.ss.zzz"
                                       << "2021-03-03 09.05.07.042";
    QTest::newRow("mixed case fields") << m << "Yyyy mM dD Hh nN Ss zZz"
                                       << "2021 03 03 09 05 07 042";
    // A year of three digits is filled up to four, 987 to 0987, and 4 milliseconds become 004.
    // Fixed widths keep names of the same picture equally long.
    QTest::newRow("zero padding") << QDateTime(QDate(987, 1, 5), QTime(1, 2, 3, 4))
                                  << "YYYY MM DD HH NN SS ZZZ"
                                  << "0987 01 05 01 02 03 004";
    QTest::newRow("afternoon in 24-hour clock")
        << QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58, 999)) << "HHNNSSZZZ"
        << "235958999";
    QTest::newRow("other characters copied") << m << "[YYYY] #1 @ /x"
                                             << "[2021] #1 @ /x";
    // A field counts in its full length: YYY, a single M or ZZ is one letter short and stays as
    // typed.
    QTest::newRow("letters that form no field copied") << m << "YYY M D H N S ZZ T"
                                                       << "YYY M D H N S ZZ T";
    // The first two letters of MMM make the month, 03, and the third is copied. YYYYY gives 2021
    // and a left-over Y in the same way.
    QTest::newRow("fields read left to right") << m << "MMM YYYYY"
                                               << "03M 2021Y";
    QTest::newRow("only the year") << m << "YYYY"
                                   << "2021";
    QTest::newRow("empty picture") << m << ""
                                   << "";
}

void TestAutoSaveNames::timeStampPictures()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    QCOMPARE(FormatTimeStamp(when, picture), expected);
}

void TestAutoSaveNames::names_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");
    const QString dflt = QStringLiteral("YYYY_MM_DD_HH_NN_ZZZ");
    // What one uniqueness step adds: an underscore and the fixed moment with its seconds, 2021 03
    // 03 09 05 07 042 run together.
    const QString u = QStringLiteral("_20210303090507042");

    QTest::newRow("default name") << "user_data_*.txt" << dflt << QStringList{}
                                  << "user_data_2021_03_03_09_05_042.txt";
    QTest::newRow("default name taken once")
        << "user_data_*.txt" << dflt << QStringList{"user_data_2021_03_03_09_05_042.txt"}
        << "user_data_2021_03_03_09_05_042" + u + ".txt";
    // Each refusal adds one more suffix to the name just refused. The moment does not change
    // between steps, so the second suffix equals the first.
    QTest::newRow("default name taken twice")
        << "user_data_*.txt" << dflt
        << QStringList{"user_data_2021_03_03_09_05_042.txt",
                       "user_data_2021_03_03_09_05_042" + u + ".txt"}
        << "user_data_2021_03_03_09_05_042" + u + u + ".txt";
    QTest::newRow("two stars get the same stamp")
        << "log_*/day_*.txt"
        << "YYYYMMDD" << QStringList{} << "log_20210303/day_20210303.txt";
    // Without a star the stamp is still put in, after an underscore, so a fixed pattern does not
    // give the same name each time.
    QTest::newRow("no star: stamp before the extension")
        << "notes.txt" << dflt << QStringList{} << "notes_2021_03_03_09_05_042.txt";
    QTest::newRow("no star, folder with a dot, no extension")
        << "my.folder/notes"
        << "YYYY" << QStringList{} << "my.folder/notes_2021";
    // The suffix has to go into the file name. A search for ".txt" over the whole path would stop
    // at the folder and rename that instead.
    QTest::newRow("extension text in the folder name, name taken")
        << "data.txt/notes.txt"
        << "YYYY" << QStringList{"data.txt/notes_2021.txt"} << "data.txt/notes_2021" + u + ".txt";
    // Within the file name the first match of the extension counts, whatever its case: ".TXT"
    // after "Report" comes before the real ".txt", so the suffix lands there.
    QTest::newRow("extension text earlier in the file name, other case")
        << "Report.TXT_*.txt"
        << "YYYY" << QStringList{"Report.TXT_2021.txt"} << "Report" + u + ".TXT_2021.txt";
    QTest::newRow("picture of only the year, first of the year")
        << "user_data_*.txt"
        << "YYYY" << QStringList{} << "user_data_2021.txt";
    QTest::newRow("picture of only the year, later in the year")
        << "user_data_*.txt"
        << "YYYY" << QStringList{"user_data_2021.txt"} << "user_data_2021" + u + ".txt";
    QTest::newRow("no extension, taken") << "notes"
                                         << "YYYY" << QStringList{"notes_2021"} << "notes_2021" + u;
    QTest::newRow("no extension, taken twice")
        << "notes"
        << "YYYY" << QStringList{"notes_2021", "notes_2021" + u} << "notes_2021" + u + u;
    QTest::newRow("star in the extension") << "notes.*"
                                           << "YYYY" << QStringList{} << "notes.2021";
    // The suffix goes to the end, not before ".2021": what the star turned into is not treated as
    // an extension.
    QTest::newRow("star in the extension, taken")
        << "notes.*"
        << "YYYY" << QStringList{"notes.2021"} << "notes.2021" + u;
    QTest::newRow("name that is only a star, taken") << "*"
                                                     << "YYYY" << QStringList{"2021"} << "2021" + u;
}

void TestAutoSaveNames::names()
{
    QFETCH(QString, pattern);
    QFETCH(QString, picture);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    const QSet<QString> takenSet(taken.cbegin(), taken.cend());
    // Keeps each candidate in the order offered, so the test can tell how many steps were taken
    // and not just where they ended.
    QStringList asked;
    const QString name =
        ClaimAutoSaveName(pattern, picture, moment(), [&](const QString &candidate) {
            asked << candidate;
            // True claims the candidate and ends the search; false asks for the next one.
            return !takenSet.contains(candidate);
        });
    QCOMPARE(name, expected);
    // Every taken name on the way was offered, then the free one.
    QCOMPARE(asked.size(), taken.size() + 1);
}

void TestAutoSaveNames::extensionOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    QTest::newRow("plain") << "notes.txt"
                           << ".txt";
    // The extension is the text from the last dot on, with the dot, so "a.tar.gz" has ".gz" and
    // not ".tar.gz".
    QTest::newRow("last dot wins") << "a.tar.gz"
                                   << ".gz";
    QTest::newRow("none") << "notes"
                          << "";
    QTest::newRow("dot only in the folder") << "dir.d/notes"
                                            << "";
    QTest::newRow("dot in folder and file") << "dir.d/notes.log"
                                            << ".log";
    // A dot at the end is an extension of its own, ".", and not the empty text that "notes" gives.
    QTest::newRow("trailing dot") << "notes."
                                  << ".";
}

void TestAutoSaveNames::extensionOf()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QCOMPARE(AutoSaveName::extensionOf(name), ext);
}

void TestAutoSaveNames::uniquenessEndsEvenWhenEveryNameIsTaken()
{
    // The callback refuses everything, as a folder that cannot be written to might. The search has
    // to give up with a KeywrenError; without a limit this test would never return.
    QVERIFY_THROWS_EXCEPTION(
        KeywrenError, ClaimAutoSaveName(QStringLiteral("user_data_*.txt"), QStringLiteral("YYYY"),
                                        moment(), [](const QString &) { return false; }));
}

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestAutoSaveNames)
#include "tst_autosave_names.moc"
