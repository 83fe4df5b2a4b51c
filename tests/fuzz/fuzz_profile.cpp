// Profiles and their overrides: the parameter list read from any file is written back and read
// again unchanged, its length is the count the file gives (capped), and overrides never change
// the length of the list they patch.
#include "FuzzInput.h"
#include "settings/IniFile.h"
#include "settings/ProfileFormat.h"

using namespace ProfileFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(data, size, 3);
    const IniFile ini = IniFile::fromBytes(parts[0]);
    QStringList list = ReadParameterList(ini);
    FUZZ_CHECK(list.size() <= MaxParameterCount);

    IniFile copy = ini;
    WriteParameterList(copy, list);
    FUZZ_CHECK(ReadParameterList(IniFile::fromBytes(copy.toBytes())) == list);

    const QString overrides = QString::fromUtf8(parts[1]);
    const QString separators = QString::fromUtf8(parts[2]);
    const QChar item = separators.size() > 0 ? separators[0] : u'&';
    const QChar pair = separators.size() > 1 ? separators[1] : u'=';
    const qsizetype before = list.size();
    ApplyParameterOverrides(list, overrides, item, pair);
    FUZZ_CHECK(list.size() == before);
    // Pieces are never empty; outside quotes they hold neither the separator nor a line break.
    for (const QString &piece : SplitOverrideText(overrides, item)) {
        FUZZ_CHECK(!piece.isEmpty());
        if (!piece.contains(u'"') && !piece.contains(u'\''))
            FUZZ_CHECK(!piece.contains(item) && !piece.contains(u'\r') && !piece.contains(u'\n'));
    }
    return 0;
}
