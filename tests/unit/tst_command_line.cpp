/*
 * Checks how program arguments become a profile path, a parameter text, two separators and a dump
 * flag. Each table row passes its arguments to CommandLine::Parse together with a program folder
 * and a predicate that answers whether a path is a file, so the tests need nothing on disk. The
 * row's expected values are then compared with the result, except after a dump, where only the
 * flag counts. A separate test calls the matching and value-cutting helpers directly and tries a
 * folder that already ends in a separator.
 */
#include "settings/CommandLine.h"

#include <QDir>
#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void optionValueKeepsCase();
};

namespace {
const QString Folder = QStringLiteral("/prog");
// Expected paths are built with the platform's own separator, because the result of Parse is
// compared with them character by character.
QString inFolder(const QString &name)
{
    return Folder + QDir::separator() + name;
}
} // namespace

// The program's folder holds a.ini, b.ini and Other.ini; "sub" is a folder.
void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("dump");
    QTest::addColumn<QString>("profile"); // file name in the program's folder, empty for default
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("separators"); // item then pair

    QTest::newRow("no arguments") << QStringList{} << false << ""
                                  << ""
                                  << "&=";
    QTest::newRow("existing profile") << QStringList{"-profile=a.ini"} << false << "a.ini"
                                      << ""
                                      << "&=";
    QTest::newRow("missing profile ignored") << QStringList{"-profile=none.ini"} << false << ""
                                             << ""
                                             << "&=";
    QTest::newRow("folder is no profile") << QStringList{"-profile=sub"} << false << ""
                                          << ""
                                          << "&=";
    // With a slash as separator, joining gives /prog//prog/a.ini, which is not among the files,
    // although the path as typed would be.
    QTest::newRow("absolute path is joined and names nothing")
        << QStringList{"-profile=/prog/a.ini"} << false << ""
        << ""
        << "&=";
    QTest::newRow("upper-case option, value keeps its case")
        << QStringList{"-PROFILE=Other.ini"} << false << "Other.ini"
        << ""
        << "&=";
    QTest::newRow("value case matters") << QStringList{"-profile=other.ini"} << false << ""
                                        << ""
                                        << "&=";
    // The option is recognised at index 2, but the value is cut by the option's length from the
    // start: dropping the nine characters xx-profil leaves e=a.ini, which names no file.
    QTest::newRow("option found anywhere in the argument")
        << QStringList{"xx-profile=a.ini"} << false << ""
        << ""
        << "&=";
    QTest::newRow("later existing profile wins")
        << QStringList{"-profile=a.ini", "-profile=b.ini"} << false << "b.ini"
        << ""
        << "&=";
    QTest::newRow("later missing profile keeps the earlier")
        << QStringList{"-profile=a.ini", "-profile=none.ini"} << false << "a.ini"
        << ""
        << "&=";
    // Only the first equals sign belongs to the option. The rest arrives whole, as Parse hands the
    // parameters on without splitting them into items.
    QTest::newRow("parameters with default separators")
        << QStringList{"-parameters=4=1000&5=80"} << false << ""
        << "4=1000&5=80"
        << "&=";
    QTest::newRow("mixed-case parameters option") << QStringList{"-Parameters=7=X"} << false << ""
                                                  << "7=X"
                                                  << "&=";
    QTest::newRow("two delimiters")
        << QStringList{"-delimiters=;:", "-parameters=4:1000;5:80"} << false << ""
        << "4:1000;5:80"
        << ";:";
    // The pair separator stays at its default = unless exactly two characters are given.
    QTest::newRow("one delimiter sets the item separator only")
        << QStringList{"-delimiters=;", "-parameters=4=1000;5=80"} << false << ""
        << "4=1000;5=80"
        << ";=";
    QTest::newRow("three delimiters set the item separator only")
        << QStringList{"-delimiters=;:!", "-parameters=4:1"} << false << ""
        << "4:1"
        << ";=";
    QTest::newRow("delimiters without parameters unused")
        << QStringList{"-delimiters=;:"} << false << ""
        << ""
        << "&=";
    // No -delimiters argument occurs, so the three options are not all met and the pass goes on to
    // the last argument, where b.ini replaces a.ini.
    QTest::newRow("unknown arguments skipped before all three were met")
        << QStringList{"extra", "-profile=a.ini", "junk", "-parameters=4=1", "-profile=b.ini"}
        << false << "b.ini"
        << "4=1"
        << "&=";
    // The third argument completes the set, extra then stops the pass, and neither b.ini nor 5:1
    // is reached.
    QTest::newRow("pass ends at the first unknown argument after all three")
        << QStringList{"-profile=a.ini", "-delimiters=;:", "-parameters=4:1000",
                       "extra",          "-profile=b.ini", "-parameters=5:1"}
        << false << "a.ini"
        << "4:1000"
        << ";:";
    QTest::newRow("repeated options do not end the pass")
        << QStringList{"-profile=a.ini", "-delimiters=;:", "-parameters=4:1", "-parameters=5:2",
                       "-profile=b.ini"}
        << false << "b.ini"
        << "5:2"
        << ";:";
    // In the dump rows the values after the flag are mere fillers, since parse() returns before
    // comparing them.
    QTest::newRow("dump anywhere")
        << QStringList{"-profile=a.ini", "-DUMP_Default_Language"} << true << ""
        << ""
        << "&=";
    // Here x ends the option pass, so the dump argument has to be looked for independently of that
    // pass.
    QTest::newRow("dump after the end of the option pass")
        << QStringList{"-profile=a.ini", "-delimiters=;", "-parameters=4=1", "x",
                       "-dump_default_language"}
        << true << ""
        << ""
        << "&=";
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, dump);
    QFETCH(QString, profile);
    QFETCH(QString, parameters);
    QFETCH(QString, separators);
    const QStringList files{inFolder(QStringLiteral("a.ini")), inFolder(QStringLiteral("b.ini")),
                            inFolder(QStringLiteral("Other.ini"))};
    const auto isFile = [&files](const QString &path) { return files.contains(path); };

    const CommandLine::Result result = CommandLine::Parse(arguments, Folder, isFile);
    QCOMPARE(result.dumpLanguage, dump);
    if (dump)
        return; // the program ends after the dump: nothing else is read
    QCOMPARE(result.profilePath, profile.isEmpty() ? QString() : inFolder(profile));
    QCOMPARE(result.parameters, parameters);
    // Every row must supply two characters in this column, since at() requires an index within the
    // string.
    QCOMPARE(result.itemSeparator, separators.at(0));
    QCOMPARE(result.pairSeparator, separators.at(1));
}

void TestCommandLine::optionValueKeepsCase()
{
    QCOMPARE(CommandLine::OptionValue(CommandLine::ProfileOption,
                                      QStringLiteral("-PROFILE=My Work.INI")),
             QStringLiteral("My Work.INI"));
    // The value is what follows the option's length from the start, wherever the name was found.
    QVERIFY(CommandLine::Matches(QStringLiteral("ab-profile=x"), CommandLine::ProfileOption));
    QCOMPARE(CommandLine::OptionValue(CommandLine::ProfileOption, QStringLiteral("ab-profile=x")),
             QStringLiteral("e=x"));
    // A trailing separator of the program's folder is not doubled.
    const auto isFile = [](const QString &path) {
        // A doubled separator would make a path this predicate rejects, and the profile path would
        // come back empty.
        return path == inFolder(QStringLiteral("a.ini"));
    };
    QCOMPARE(
        CommandLine::Parse({QStringLiteral("-profile=a.ini")}, Folder + QDir::separator(), isFile)
            .profilePath,
        inFolder(QStringLiteral("a.ini")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
