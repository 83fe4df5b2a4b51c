#include "platform/app/ProcessLauncher.h"

#include "morse/ExtCommands.h"
#include "platform/KeywrenError.h"

#include <QProcess>

namespace {
[[noreturn]] void fail(const QString &commandText, const QString &reason)
{
    throw KeywrenError(QStringLiteral("Failed to execute %1 : %2").arg(commandText, reason));
}
} // namespace

void LaunchCommand(const QString &commandText, bool wait)
{
    QStringList parts = SplitCommandLine(QuoteCommandLine(commandText));
    if (parts.isEmpty())
        fail(commandText, QStringLiteral("no program named"));
    const QString program = parts.takeFirst();

    QProcess process;
    process.setProgram(program);
    process.setArguments(parts);
    // The program writes where this one writes; nothing is captured, so a chatty program can
    // never block on a full pipe while we wait for it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!wait) {
        if (!process.startDetached())
            fail(commandText, process.errorString());
        return;
    }
    process.start();
    if (!process.waitForStarted(-1))
        fail(commandText, process.errorString());
    process.waitForFinished(-1);
}
