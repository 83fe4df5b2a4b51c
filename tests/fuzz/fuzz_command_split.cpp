// Commands of long intervals and overloads: a quoted text with a space names one program,
// splitting never yields an empty program, and an overload runs exactly where its code matches.
#include "FuzzInput.h"
#include "morse/ExtCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(data, size, 2);
    const QString text = QString::fromUtf8(parts[0]);
    const QString line = QuoteCommandLine(text);
    const QStringList split = SplitCommandLine(line);
    if (!split.isEmpty())
        FUZZ_CHECK(!split.first().isEmpty());
    if (text.contains(u' ') && !text.contains(u'"'))
        FUZZ_CHECK(split == QStringList{text});

    QStringList overloads;
    for (const QByteArray &piece : parts[1].split('\n'))
        overloads << QString::fromUtf8(piece);
    const QString code = overloads.value(0);
    const QStringList commands = MatchOverloads(overloads, code);
    qsizetype expected = 0;
    for (qsizetype i = 0; i + 1 < overloads.size(); i += 2)
        expected += overloads[i] == code && !overloads[i + 1].isEmpty();
    FUZZ_CHECK(commands.size() == expected);
    return 0;
}
