#pragma once

#include <QString>
#include <optional>

// The program's integer conversion: optional leading blanks (space or tab), an optional sign,
// an optional base prefix ("$", "x", "X", "0x", "0X" hexadecimal, "%" binary, "&" octal), then
// one or more digits of that base and nothing else. The value must fit a 32-bit signed integer
// and the text must be shorter than 256 characters.
std::optional<qint32> ParseIntegerText(const QString &text);

// The value that a failed conversion reads as in the parameter accessors.
inline constexpr qint32 InvalidIntegerSentinel = -189234554;
