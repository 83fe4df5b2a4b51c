// Work files and autosave names: well-formed UTF-8 comes back byte for byte with its line
// breaks written as CR LF; nothing in a file vanishes on loading; every autosave name step
// gives a new, longer name, and claiming a name always ends.
#include "FuzzInput.h"
#include "platform/KeywrenError.h"
#include "work/AutoSaveName.h"
#include "work/WorkFileText.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(data, size, 3);
    const QByteArray &bytes = parts[0];
    const QString text = DecodeWorkText(bytes);
    if (IsValidUtf8(bytes)) {
        QByteArray expected = bytes;
        expected.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        FUZZ_CHECK(EncodeWorkText(text) == expected);
    } else {
        FUZZ_CHECK(text.contains(QChar::ReplacementCharacter));
    }

    const QString pattern = QString::fromUtf8(parts[1]);
    const QString picture = QString::fromUtf8(parts[2]);
    const QDateTime now(QDate(2026, 12, 15), QTime(19, 34, 58, 123));
    AutoSaveName name(pattern, picture, now);
    for (int i = 0; i < 3; ++i) {
        const QString before = name.candidate();
        name.makeMoreUnique();
        FUZZ_CHECK(name.candidate().size() > before.size());
    }
    int offered = 0;
    try {
        ClaimAutoSaveName(pattern, picture, now,
                          [&offered](const QString &) { return ++offered == 3; });
    } catch (const KeywrenError &) {
        FUZZ_CHECK(false); // the third name is free
    }
    FUZZ_CHECK(offered == 3);
    return 0;
}
