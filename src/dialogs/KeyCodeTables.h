#pragma once

#include <QString>
#include <QStringList>

// The four notations of a key code (0 to 255) shown side by side by the key-code dialog; in
// every list the entry with index k stands for code k.

// "000" to "255".
const QStringList &DecimalCodeNames();
// "00" to "FF", upper-case.
const QStringList &HexCodeNames();
// ASCII control names for 0-32 and 127 ("NUL" ... "US", "SP", "DEL"), the printable ASCII
// character for 33-126, and the Windows-1251 character of the byte for 128-255 (byte 152,
// undefined there, is shown as U+0098).
const QStringList &CharacterCodeNames();
// The Windows virtual-key name of each code ("VK_RETURN", "VK_A", ...), "n/a" for the 64
// codes that have none.
const QStringList &VirtualKeyCodeNames();

// Reads a key code from a cell text. A text starting with "x", "h" or "#" is hexadecimal after
// that character ("$" is put in front unless the rest holds one); any other text goes through
// the program's integer conversion. Throws KeywrenError with ""%s" is an invalid integer"
// (the converted text in place of %s) when the text is not a number.
qint32 ParseKeyCodeText(const QString &text);
