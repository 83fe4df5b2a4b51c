/*
 * Walks the bytes from the front, taking a whole validated sequence or a single byte each time, so
 * the pieces joined together give back the input unchanged.
 */
#include "morse/TextSteps.h"

namespace {

// Length of the well-formed UTF-8 sequence starting at i, or 1 for a stray byte.
qsizetype sequenceLength(const QByteArray &s, qsizetype i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    qsizetype len = 1;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        min = 0x10000;
    } else {
        return 1;
    }
    if (i + len > s.size())
        return 1;
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    char32_t cp = b0 & (0x7F >> len);
    for (qsizetype k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800) and surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 1;
    return len;
}

} // namespace

qsizetype CharacterLength(const QByteArray &text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]) < 0x80 ? 1 : sequenceLength(text, i);
}

QList<QByteArray> SplitCharacters(const QByteArray &text)
{
    QList<QByteArray> steps;
    // Upper bound: a character takes at least one byte.
    steps.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = CharacterLength(text, i);
        steps << text.mid(i, len);
        i += len;
    }
    return steps;
}
