/*
 * Provides display names for the codes 0 to 255 in four notations (decimal, hexadecimal,
 * Windows-1251 character, Windows virtual key) and turns a typed key code into a number. In each
 * list the index is the code itself, so a name is found by plain indexing. The lists are built
 * from the constant tables on first request and then shared by reference for the rest of the run.
 * Parsing uses none of the lists and reports unreadable text by throwing KeywrenError.
 */
#include "dialogs/KeyCodeTables.h"

#include "platform/KeywrenError.h"
#include "settings/IntegerText.h"

#include <array>

namespace {

// The length of all four lists. Codes in kVirtualKeys must stay below it, because they are used as
// indexes without a check.
constexpr int CodeCount = 256;

// The position is the code, 0 to 32, so 10 gives "LF" and the space shows as "SP".
// buildCharacterNames takes its first boundary from this array's size.
constexpr std::array<const char *, 33> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP"};

// Unicode of the Windows-1251 bytes 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F in order.
// 0x98 is undefined in that code page and stays the C1 control U+0098.
constexpr std::array<char16_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

struct NamedKey
{
    // Index into the finished list, so it must lie in 0 to 255.
    int code;
    const char *name;
};

// Named codes outside the digit, letter, keypad-digit and function-key runs.
constexpr NamedKey kVirtualKeys[] = {
    {1, "VK_LBUTTON"},
    {2, "VK_RBUTTON"},
    {3, "VK_CANCEL"},
    {4, "VK_MBUTTON"},
    {5, "VK_XBUTTON1"},
    {6, "VK_XBUTTON2"},
    {8, "VK_BACK"},
    {9, "VK_TAB"},
    {12, "VK_CLEAR"},
    {13, "VK_RETURN"},
    {16, "VK_SHIFT"},
    {17, "VK_CONTROL"},
    {18, "VK_MENU"},
    {19, "VK_PAUSE"},
    {20, "VK_CAPITAL"},
    {21, "VK_KANA"},
    {23, "VK_JUNJA"},
    {24, "VK_FINAL"},
    {25, "VK_HANJA"},
    {27, "VK_ESCAPE"},
    {28, "VK_CONVERT"},
    {29, "VK_NONCONVERT"},
    {30, "VK_ACCEPT"},
    {31, "VK_MODECHANGE"},
    {32, "VK_SPACE"},
    {33, "VK_PRIOR"},
    {34, "VK_NEXT"},
    {35, "VK_END"},
    {36, "VK_HOME"},
    {37, "VK_LEFT"},
    {38, "VK_UP"},
    {39, "VK_RIGHT"},
    {40, "VK_DOWN"},
    {41, "VK_SELECT"},
    {42, "VK_PRINT"},
    {43, "VK_EXECUTE"},
    {44, "VK_SNAPSHOT"},
    {45, "VK_INSERT"},
    {46, "VK_DELETE"},
    {47, "VK_HELP"},
    {91, "VK_LWIN"},
    {92, "VK_RWIN"},
    {93, "VK_APPS"},
    {95, "VK_SLEEP"},
    {106, "VK_MULTIPLY"},
    {107, "VK_ADD"},
    {108, "VK_SEPARATOR"},
    {109, "VK_SUBTRACT"},
    {110, "VK_DECIMAL"},
    {111, "VK_DIVIDE"},
    {144, "VK_NUMLOCK"},
    {145, "VK_SCROLL"},
    {146, "VK_OEM_NEC_EQUAL"},
    {147, "VK_OEM_FJ_MASSHOU"},
    {148, "VK_OEM_FJ_TOUROKU"},
    {149, "VK_OEM_FJ_LOYA"},
    {150, "VK_OEM_FJ_ROYA"},
    {160, "VK_LSHIFT"},
    {161, "VK_RSHIFT"},
    {162, "VK_LCONTROL"},
    {163, "VK_RCONTROL"},
    {164, "VK_LMENU"},
    {165, "VK_RMENU"},
    {166, "VK_BROWSER_BACK"},
    {167, "VK_BROWSER_FORWARD"},
    {168, "VK_BROWSER_REFRESH"},
    {169, "VK_BROWSER_STOP"},
    {170, "VK_BROWSER_SEARCH"},
    {171, "VK_BROWSER_FAVORITES"},
    {172, "VK_BROWSER_HOME"},
    {173, "VK_VOLUME_MUTE"},
    {174, "VK_VOLUME_DOWN"},
    {175, "VK_VOLUME_UP"},
    {176, "VK_MEDIA_NEXT_TRACK"},
    {177, "VK_MEDIA_PREV_TRACK"},
    {178, "VK_MEDIA_STOP"},
    {179, "VK_MEDIA_PLAY_PAUSE"},
    {180, "VK_LAUNCH_MAIL"},
    {181, "VK_LAUNCH_MEDIA_SELECT"},
    {182, "VK_LAUNCH_APP1"},
    {183, "VK_LAUNCH_APP2"},
    {186, "VK_OEM_1"},
    {187, "VK_OEM_PLUS"},
    {188, "VK_OEM_COMMA"},
    {189, "VK_OEM_MINUS"},
    {190, "VK_OEM_PERIOD"},
    {191, "VK_OEM_2"},
    {192, "VK_OEM_3"},
    {219, "VK_OEM_4"},
    {220, "VK_OEM_5"},
    {221, "VK_OEM_6"},
    {222, "VK_OEM_7"},
    {223, "VK_OEM_8"},
    {225, "VK_OEM_AX"},
    {226, "VK_OEM_102"},
    {227, "VK_ICO_HELP"},
    {228, "VK_ICO_00"},
    {229, "VK_PROCESSKEY"},
    {230, "VK_ICO_CLEAR"},
    {231, "VK_PACKET"},
    {233, "VK_OEM_RESET"},
    {234, "VK_OEM_JUMP"},
    {235, "VK_OEM_PA1"},
    {236, "VK_OEM_PA2"},
    {237, "VK_OEM_PA3"},
    {238, "VK_OEM_WSCTRL"},
    {239, "VK_OEM_CUSEL"},
    {240, "VK_OEM_ATTN"},
    {241, "VK_OEM_FINISH"},
    {242, "VK_OEM_COPY"},
    {243, "VK_OEM_AUTO"},
    {244, "VK_OEM_ENLW"},
    {245, "VK_OEM_BACKTAB"},
    {246, "VK_ATTN"},
    {247, "VK_CRSEL"},
    {248, "VK_EXSEL"},
    {249, "VK_EREOF"},
    {250, "VK_PLAY"},
    {251, "VK_ZOOM"},
    {252, "VK_NONAME"},
    {253, "VK_PA1"},
    {254, "VK_OEM_CLEAR"},
};

// Starts with a placeholder for every code, then overwrites the named ones. The runs are written
// after the table and would replace a table entry with the same code; at present none overlap.
QStringList buildVirtualKeyNames()
{
    // Filling to full length first makes every later assignment by index valid. Codes that nothing
    // names, such as 0 and 7, keep "n/a".
    QStringList names(CodeCount, QStringLiteral("n/a"));
    for (const NamedKey &key : kVirtualKeys)
        names[key.code] = QString::fromLatin1(key.name);
    // Both digit runs are ten codes long, so one loop serves them: 5 names code 53 "VK_5" and code
    // 101 "VK_NUMPAD5".
    for (int d = 0; d <= 9; ++d) {
        names[48 + d] = QStringLiteral("VK_%1").arg(d);
        names[96 + d] = QStringLiteral("VK_NUMPAD%1").arg(d);
    }
    // The letter keys' codes equal the upper-case ASCII letters, so 65 becomes "VK_A".
    for (int c = 'A'; c <= 'Z'; ++c)
        names[c] = QStringLiteral("VK_") + QChar(c);
    // F1 is 112 and F24 is 135; 111 itself is "VK_DIVIDE" from the table.
    for (int f = 1; f <= 24; ++f)
        names[111 + f] = QStringLiteral("VK_F%1").arg(f);
    return names;
}

// Names are appended, not assigned by index, so each pass must add exactly one or all later codes
// shift.
QStringList buildCharacterNames()
{
    QStringList names;
    names.reserve(CodeCount);
    for (int k = 0; k < CodeCount; ++k) {
        // The tests run in ascending order and each relies on those before it. Codes 33 to 126 are
        // the same in ASCII and Unicode. For the upper half, 0x80 reads table entry 0, 0xBF entry
        // 63, and 0xE0 is computed as U+0430.
        if (k < int(kControlNames.size()))
            names << QString::fromLatin1(kControlNames[k]);
        else if (k < 127)
            names << QString(QChar(k));
        else if (k == 127)
            names << QStringLiteral("DEL");
        else if (k < 0xC0)
            names << QString(QChar(kCp1251High[k - 0x80]));
        else
            names << QString(QChar(0x0410 + (k - 0xC0)));
    }
    return names;
}

// Being noreturn, it lets the caller dereference its optional straight after the check.
[[noreturn]] void invalidInteger(const QString &text)
{
    throw KeywrenError(QStringLiteral("\"%1\" is an invalid integer").arg(text));
}

} // namespace

const QStringList &DecimalCodeNames()
{
    static const QStringList names = [] {
        QStringList list;
        // Zero-padded to three digits, so 7 becomes "007".
        for (int k = 0; k < CodeCount; ++k)
            list << QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
        return list;
    }();
    return names;
}

const QStringList &HexCodeNames()
{
    static const QStringList names = [] {
        QStringList list;
        // Qt writes hexadecimal digits in lower case, hence the conversion: 10 gives "0a", then
        // "0A".
        for (int k = 0; k < CodeCount; ++k)
            list << QStringLiteral("%1").arg(k, 2, 16, QLatin1Char('0')).toUpper();
        return list;
    }();
    return names;
}

const QStringList &CharacterCodeNames()
{
    static const QStringList names = buildCharacterNames();
    return names;
}

const QStringList &VirtualKeyCodeNames()
{
    static const QStringList names = buildVirtualKeyNames();
    return names;
}

// Rewrites a leading x, h or # to the $ prefix and leaves the number itself to ParseIntegerText.
// Only the first character is tested, and only in lower case; other text goes through unchanged.
// The result is not limited to 0 to 255, so check it before indexing a name list.
qint32 ParseKeyCodeText(const QString &text)
{
    QString converted = text;
    if (text.startsWith(u'x') || text.startsWith(u'h') || text.startsWith(u'#')) {
        converted = text.mid(1);
        // Avoids a doubled prefix: "x1F" and "x$1F" both become "$1F".
        if (!converted.contains(u'$'))
            converted.prepend(u'$');
    }
    const std::optional<qint32> code = ParseIntegerText(converted);
    // The message quotes the rewritten text, so a refused "xZZ" is reported as "$ZZ".
    if (!code)
        invalidInteger(converted);
    return *code;
}
