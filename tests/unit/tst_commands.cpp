// The command-line quoting rule, its split into program and arguments, and overload matching.
#include "morse/ExtCommands.h"

#include <QtTest>

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void overloads_data();
    void overloads();
};

// A text with a space and no quote is wrapped in quotes as a whole; a text with a quote, or
// without a space, passes unchanged.
void TestCommands::commandLine_data()
{
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("programAndArguments");

    QTest::newRow("bare program name unchanged") << "notepad"
                                                 << "notepad" << QStringList{"notepad"};
    QTest::newRow("path without spaces unchanged")
        << "/usr/bin/true"
        << "/usr/bin/true" << QStringList{"/usr/bin/true"};
    QTest::newRow("space and no quote: one program named by the whole text")
        << "/usr/bin/touch /tmp/x"
        << "\"/usr/bin/touch /tmp/x\"" << QStringList{"/usr/bin/touch /tmp/x"};
    QTest::newRow("quoted program with arguments as written")
        << "\"/opt/my tools/run\" -a b"
        << "\"/opt/my tools/run\" -a b" << QStringList{"/opt/my tools/run", "-a", "b"};
    QTest::newRow("quote anywhere keeps the text as written")
        << "echo \"a b\" c"
        << "echo \"a b\" c" << QStringList{"echo", "a b", "c"};
    // The two steps differ on tabs: quoting ignores them, while splitting separates at them, so
    // this text still yields an argument.
    QTest::newRow("tab is no space for the rule") << "prog\targ"
                                                  << "prog\targ" << QStringList{"prog", "arg"};
    QTest::newRow("leading and trailing spaces are quoted with the rest")
        << " prog "
        << "\" prog \"" << QStringList{" prog "};
    QTest::newRow("empty text runs nothing") << ""
                                             << "" << QStringList{};
}

void TestCommands::commandLine()
{
    QFETCH(QString, commandText);
    QFETCH(QString, commandLine);
    QFETCH(QStringList, programAndArguments);
    QCOMPARE(QuoteCommandLine(commandText), commandLine);
    // The splitter gets the quoted form, not the raw text. Splitting /usr/bin/touch /tmp/x
    // directly would give two parts where the rule wants one program name.
    QCOMPARE(SplitCommandLine(QuoteCommandLine(commandText)), programAndArguments);
}

void TestCommands::overloads_data()
{
    QTest::addColumn<QStringList>("overloadList");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("commands");

    // Ten empty entries make five pairs laid flat: a code at each even index and its command at
    // the next.
    const QStringList none(10);
    QTest::newRow("no pairs set") << none << "..." << QStringList{};
    QStringList first = none;
    first[0] = "...---...";
    first[1] = "alarm";
    QTest::newRow("first pair matches") << first << "...---..." << QStringList{"alarm"};
    QTest::newRow("exact match only: prefix") << first << "...---.." << QStringList{};
    QTest::newRow("exact match only: longer") << first << "...---...." << QStringList{};
    QStringList emptyCommand = none;
    emptyCommand[0] = ".-";
    QTest::newRow("pair with empty command is skipped") << emptyCommand << ".-" << QStringList{};
    QStringList twice = none;
    twice[2] = "-.-";
    twice[3] = "second";
    twice[8] = "-.-";
    twice[9] = "fifth";
    // The command of this pair, at index 5, stays empty, so it adds nothing between second and
    // fifth. The result follows the index, not the order of assignment here.
    twice[4] = "-.-";
    QTest::newRow("every matching pair runs, lower rows first")
        << twice << "-.-" << QStringList{"second", "fifth"};
    // The code at index 2 is the last entry, so looking for its command must not read past the end
    // of the list.
    QStringList odd = {".-", "one", "-..."};
    QTest::newRow("a code without its command is ignored") << odd << "-..." << QStringList{};
    QTest::newRow("command text is never compared as a code") << first << "alarm" << QStringList{};
}

void TestCommands::overloads()
{
    QFETCH(QStringList, overloadList);
    QFETCH(QString, code);
    QFETCH(QStringList, commands);
    // Lists are compared element by element, so the order of the commands and any repeats count as
    // well as their texts.
    QCOMPARE(MatchOverloads(overloadList, code), commands);
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
