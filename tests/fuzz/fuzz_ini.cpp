// Profile INI text: what the program writes back reads the same, section by section and key by
// key, and a value set is the value read.
#include "FuzzInput.h"
#include "settings/IniFile.h"

namespace {
void checkSameReading(const IniFile &a, const IniFile &b)
{
    for (const QString &section : a.sections()) {
        FUZZ_CHECK(b.hasSection(section));
        for (const QString &key : a.keys(section))
            FUZZ_CHECK(a.value(section, key) == b.value(section, key));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(data, size, 2);
    IniFile ini = IniFile::fromBytes(parts[0]);
    const IniFile again = IniFile::fromBytes(ini.toBytes());
    checkSameReading(ini, again);
    checkSameReading(again, ini);
    FUZZ_CHECK(again.toBytes() == ini.toBytes());

    // A value written under a plain key reads back as written (line breaks become blanks, and
    // the reading trims the ends).
    QString value = QString::fromUtf8(parts[1]);
    ini.setValue(QStringLiteral("Fuzz.Section"), QStringLiteral("FuzzKey"), value);
    const IniFile written = IniFile::fromBytes(ini.toBytes());
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const std::optional<QString> read =
        written.value(QStringLiteral("fuzz.section"), QStringLiteral("fuzzkey"));
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(*read == IniFile::decodeValue(IniFile::encodeValue(value)));
    return 0;
}
