// Key codes: a cell text either parses or fails with the program's error, decimal and
// hexadecimal spellings of one code agree, and every key event maps to a code of 0 to 255.
#include "FuzzInput.h"
#include "dialogs/KeyCodeTables.h"
#include "platform/KeywrenError.h"
#include "platform/VirtualKeys.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        ParseKeyCodeText(QString::fromUtf8(fuzzBytes(data, size)));
    } catch (const KeywrenError &) {
    }
    if (size >= 12) {
        qint32 key;
        quint32 native, modifiers;
        std::memcpy(&key, data, 4);
        std::memcpy(&native, data + 4, 4);
        std::memcpy(&modifiers, data + 8, 4);
        const int code = VirtualKeyFromKeyEvent(key, native, Qt::KeyboardModifiers(modifiers));
        FUZZ_CHECK(code >= 0 && code <= 255);
        const int code8 = quint8(data[0]);
        FUZZ_CHECK(ParseKeyCodeText(QString::number(code8)) == code8);
        FUZZ_CHECK(ParseKeyCodeText(u'x' + HexCodeNames()[code8]) == code8);
        FUZZ_CHECK(ParseKeyCodeText(u'#' + QString::number(code8, 16)) == code8);
    }
    return 0;
}
