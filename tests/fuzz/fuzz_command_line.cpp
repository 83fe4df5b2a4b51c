// The program's command line: any arguments parse; a profile is taken only where a file is
// said to exist, inside the program's folder; separators come from -delimiters= only with
// parameters.
#include "FuzzInput.h"
#include "settings/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments;
    for (const QByteArray &part : fuzzBytes(data, size).split('\0'))
        arguments << QString::fromUtf8(part);
    const QString folder = QStringLiteral("/opt/keywren");
    for (const bool exists : {false, true}) {
        const CommandLine::Result r =
            CommandLine::Parse(arguments, folder, [exists](const QString &) { return exists; });
        if (!exists || r.dumpLanguage)
            FUZZ_CHECK(r.profilePath.isEmpty());
        if (!r.profilePath.isEmpty())
            FUZZ_CHECK(r.profilePath.startsWith(folder + u'/'));
        if (r.parameters.isEmpty())
            FUZZ_CHECK(r.itemSeparator == u'&' && r.pairSeparator == u'=');
    }
    return 0;
}
