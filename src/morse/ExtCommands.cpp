/*
 * Stateless helpers on the way from a configured command text to a program with arguments.
 */
#include "morse/ExtCommands.h"

#include <QProcess>

QString QuoteCommandLine(const QString &commandText)
{
    if (commandText.contains(u' ') && !commandText.contains(u'"'))
        return u'"' + commandText + u'"';
    return commandText;
}

QStringList SplitCommandLine(const QString &commandLine)
{
    return QProcess::splitCommand(commandLine);
}

QStringList MatchOverloads(const QStringList &overloadList, const QString &code)
{
    QStringList commands;
    // Stepping by pairs with i + 1 in bounds skips a last code that has no command.
    for (qsizetype i = 0; i + 1 < overloadList.size(); i += 2) {
        if (overloadList[i] == code && !overloadList[i + 1].isEmpty())
            commands << overloadList[i + 1];
    }
    return commands;
}
