// Reading and writing a hostile profile: ParameterCount at its cap of 4096, every item present
// after tens of thousands of junk lines, 1 MiB in all. Each read or write looks up every item;
// a lookup that scanned the file would make this take seconds.
#include "settings/IniFile.h"
#include "settings/ProfileFormat.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

int main()
{
    using namespace ProfileFormat;
    QRandomGenerator random(42);
    QByteArray text = "[" + SettingsSection.toUtf8() + "]\r\nParameterCount=4096\r\n";
    QByteArray items;
    for (int i = 0; i < MaxParameterCount; ++i)
        items += ParameterItemKey(i).toUtf8() + "=value " + QByteArray::number(i) + "\r\n";
    int junk = 0;
    for (; text.size() + items.size() < (1 << 20); ++junk)
        text += "Junk" + QByteArray::number(random.generate()) + "=" +
                QByteArray(random.bounded(30), 'x') + "\r\n";
    text += items;
    std::printf("profile: %.2f MiB, %d parameter items, %d other keys\n", text.size() / 1048576.0,
                MaxParameterCount, junk);

    QElapsedTimer clock;
    clock.start();
    const IniFile ini = IniFile::fromBytes(text);
    const double parseMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    const QStringList values = ReadParameterList(ini);
    const double readMs = clock.nsecsElapsed() / 1e6;
    IniFile copy = ini;
    clock.restart();
    WriteParameterList(copy, values);
    const QByteArray written = copy.toBytes();
    const double writeMs = clock.nsecsElapsed() / 1e6;

    std::printf("load (parse + read the list): %.1f ms (parse %.1f, read %.1f)\n", parseMs + readMs,
                parseMs, readMs);
    std::printf("write the list and the file:  %.1f ms\n", writeMs);
    return values.size() == MaxParameterCount && values.last() == QStringLiteral("value 4095") &&
                   written.size() >= text.size()
               ? 0
               : 1;
}
