// Language files: lines never hold a line break, normalising separators twice changes nothing
// more, and sections joined into a list (as the dump does) read back exactly.
#include "FuzzInput.h"
#include "localization/LanguageList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList lines = SplitLanguageLines(fuzzBytes(data, size));
    for (const QString &line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    for (int k = 0; k <= 6; ++k)
        GetLanguageSection(lines, k);

    NormalizeSeparatorLines(lines);
    QStringList twice = lines;
    NormalizeSeparatorLines(twice);
    FUZZ_CHECK(twice == lines);

    // The lines cut into sections at every fourth line, joined, and read back.
    QList<QStringList> sections;
    for (qsizetype i = 0; i < lines.size(); i += 4)
        sections << lines.mid(i, 4);
    const QStringList joined = JoinLanguageSections(sections);
    for (qsizetype k = 0; k < sections.size(); ++k)
        FUZZ_CHECK(GetLanguageSection(joined, int(k) + 1) == sections[k]);
    return 0;
}
