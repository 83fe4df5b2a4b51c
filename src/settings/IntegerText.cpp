/*
 * Converts a text to a 32-bit signed integer in one pass from left to right: blanks, sign, base
 * prefix, digits. Any character left over or any value out of range gives no result rather than a
 * partial one.
 */
#include "settings/IntegerText.h"

namespace {

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    // Larger than every base used here, so the caller's digit check rejects the character.
    return 99;
}

} // namespace

std::optional<qint32> ParseIntegerText(const QString &text)
{
    if (text.size() >= 256)
        return std::nullopt;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n) {
        const QChar c = text[i];
        // The sign has been taken already, so "-$10" reads as -16, while "$-10" fails at the "-".
        if (c == u'$' || c == u'x' || c == u'X') {
            base = 16;
            ++i;
        } else if (c == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
            base = 16;
            i += 2;
        } else if (c == u'%') {
            base = 2;
            ++i;
        } else if (c == u'&') {
            base = 8;
            ++i;
        }
    }
    // Catches an empty text and a sign or prefix with no digits after it.
    if (i >= n)
        return std::nullopt;
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const qint64 limit = negative ? 2147483648LL : 2147483647LL;
    qint64 value = 0;
    for (; i < n; ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so the 64-bit value cannot overflow however many digits
        // follow. "$FFFFFFFF" is refused, not read as -1.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<qint32>(negative ? -value : value);
}
