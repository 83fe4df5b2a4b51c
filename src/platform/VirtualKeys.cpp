/*
 * Turns key events into Windows virtual-key codes, so that a stored key means the same on each
 * platform. An event's native code is used directly on Windows; otherwise the Qt key goes through
 * the keypad mapping, then the letter, digit and function-key ranges, and last a table of single
 * keys. Two further functions deal with Shift, Ctrl and Alt: one finds the code of the left or
 * right key, the other turns a generic or sided code into the Qt modifier it sets. The functions
 * keep no state apart from the constant table, and 0 means that a key has no code.
 */
#include "platform/VirtualKeys.h"

#include <QHash>

namespace {

// Keys whose code does not follow from a range.
const QHash<int, int> &fixedCodes()
{
    // Several Qt keys may share one code, because Qt reports the character a key gives while a
    // virtual key names the key itself: ';' and ':' are both 0xBA, and Shift+Tab arrives as
    // Backtab but is still 0x09. The table therefore cannot be read backwards to a single Qt key.
    static const QHash<int, int> codes = {
        {Qt::Key_Backspace, 0x08},
        {Qt::Key_Tab, 0x09},
        {Qt::Key_Backtab, 0x09},
        {Qt::Key_Clear, 0x0C},
        {Qt::Key_Return, 0x0D},
        {Qt::Key_Enter, 0x0D},
        {Qt::Key_Shift, 0x10},
        {Qt::Key_Control, 0x11},
        {Qt::Key_Alt, 0x12},
        {Qt::Key_AltGr, 0x12},
        {Qt::Key_Pause, 0x13},
        {Qt::Key_CapsLock, 0x14},
        {Qt::Key_Escape, 0x1B},
        {Qt::Key_Space, 0x20},
        {Qt::Key_PageUp, 0x21},
        {Qt::Key_PageDown, 0x22},
        {Qt::Key_End, 0x23},
        {Qt::Key_Home, 0x24},
        {Qt::Key_Left, 0x25},
        {Qt::Key_Up, 0x26},
        {Qt::Key_Right, 0x27},
        {Qt::Key_Down, 0x28},
        {Qt::Key_Select, 0x29},
        {Qt::Key_Printer, 0x2A},
        {Qt::Key_Execute, 0x2B},
        {Qt::Key_Print, 0x2C},
        {Qt::Key_Insert, 0x2D},
        {Qt::Key_Delete, 0x2E},
        {Qt::Key_Help, 0x2F},
        {Qt::Key_Meta, 0x5B},
        {Qt::Key_Super_L, 0x5B},
        {Qt::Key_Super_R, 0x5C},
        {Qt::Key_Menu, 0x5D},
        {Qt::Key_Sleep, 0x5F},
        {Qt::Key_NumLock, 0x90},
        {Qt::Key_ScrollLock, 0x91},
        {Qt::Key_Back, 0xA6},
        {Qt::Key_Forward, 0xA7},
        {Qt::Key_Refresh, 0xA8},
        {Qt::Key_Stop, 0xA9},
        {Qt::Key_Search, 0xAA},
        {Qt::Key_Favorites, 0xAB},
        {Qt::Key_HomePage, 0xAC},
        {Qt::Key_VolumeMute, 0xAD},
        {Qt::Key_VolumeDown, 0xAE},
        {Qt::Key_VolumeUp, 0xAF},
        {Qt::Key_MediaNext, 0xB0},
        {Qt::Key_MediaPrevious, 0xB1},
        {Qt::Key_MediaStop, 0xB2},
        {Qt::Key_MediaTogglePlayPause, 0xB3},
        {Qt::Key_LaunchMail, 0xB4},
        {Qt::Key_LaunchMedia, 0xB5},
        {Qt::Key_Launch0, 0xB6},
        {Qt::Key_Launch1, 0xB7},
        // The US-layout punctuation keys (VK_OEM_*).
        {Qt::Key_Semicolon, 0xBA},
        {Qt::Key_Colon, 0xBA},
        {Qt::Key_Equal, 0xBB},
        {Qt::Key_Plus, 0xBB},
        {Qt::Key_Comma, 0xBC},
        {Qt::Key_Less, 0xBC},
        {Qt::Key_Minus, 0xBD},
        {Qt::Key_Underscore, 0xBD},
        {Qt::Key_Period, 0xBE},
        {Qt::Key_Greater, 0xBE},
        {Qt::Key_Slash, 0xBF},
        {Qt::Key_Question, 0xBF},
        {Qt::Key_QuoteLeft, 0xC0},
        {Qt::Key_AsciiTilde, 0xC0},
        {Qt::Key_BracketLeft, 0xDB},
        {Qt::Key_BraceLeft, 0xDB},
        {Qt::Key_Backslash, 0xDC},
        {Qt::Key_Bar, 0xDC},
        {Qt::Key_BracketRight, 0xDD},
        {Qt::Key_BraceRight, 0xDD},
        {Qt::Key_Apostrophe, 0xDE},
        {Qt::Key_QuoteDbl, 0xDE},
        // Shifted digits of the US layout give the digit's code.
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_ParenRight, '0'},
    };
    return codes;
}

// Keypad keys arrive as ordinary keys with the keypad modifier.
int keypadCode(int qtKey)
{
    // Keypad digits have codes of their own: 5 gives 0x60 + 5 = 0x65 (101), while the 5 of the
    // main row stays 53.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x60 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 0x6A;
    case Qt::Key_Plus:
        return 0x6B;
    case Qt::Key_Minus:
        return 0x6D;
    // The decimal key gives a period or a comma depending on the layout; both are the same key.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 0x6E;
    case Qt::Key_Slash:
        return 0x6F;
    // Not a failure: the caller goes on with the ordinary mapping, which is how keypad Enter gets
    // 0x0D.
    default:
        return 0;
    }
}

} // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Must come before the other lookups, which would take a keypad key for its main-block
    // namesake: '*' would give '8' instead of 0x6A, and '+' 0xBB instead of 0x6B.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const int code = keypadCode(qtKey))
            return code;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // 'A'..'Z' are 65..90 in both
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey; // '0'..'9' are 48..57 in both
    // F1 is 0x70 and the rest follow in order: F5 gives 0x70 + 4 = 0x74 (116).
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    // Only keys outside the ranges above get here; one missing from the table gives 0.
    return fixedCodes().value(qtKey, 0);
}

int VirtualKeyFromKeyEvent(int qtKey, quint32 nativeVirtualKey, Qt::KeyboardModifiers modifiers)
{
#ifdef Q_OS_WIN
    // An event without a native code falls through to the Qt mapping below, on Windows too.
    if (nativeVirtualKey != 0)
        return static_cast<int>(nativeVirtualKey & 0xFFFF);
#else
    Q_UNUSED(nativeVirtualKey);
#endif
    return VirtualKeyFromQtKey(qtKey, modifiers);
}

int SidedVirtualKey(quint32 nativeVirtualKey, quint32 nativeScanCode)
{
#ifdef Q_OS_WIN
    Q_UNUSED(nativeVirtualKey);
    // Keeps the eight-bit scan code and the extended-key bit above it (0x100). Both Ctrl keys send
    // 0x1D and only that bit tells them apart: 0x1D is the left one, 0x11D the right one. The
    // Shift keys differ in the scan code itself.
    switch (nativeScanCode & 0x1FF) {
    case 0x2A:
        return 160; // left Shift
    case 0x36:
        return 161; // right Shift
    case 0x1D:
        return 162; // left Ctrl
    case 0x11D:
        return 163; // right Ctrl (extended)
    case 0x38:
        return 164; // left Alt
    case 0x138:
        return 165; // right Alt (extended)
    default:
        return 0;
    }
#else
    Q_UNUSED(nativeScanCode);
    // The native virtual key is an X11 key symbol here, which already names the side, so the scan
    // code is not needed.
    switch (nativeVirtualKey) {
    case 0xFFE1: // Shift_L
        return 160;
    case 0xFFE2: // Shift_R
        return 161;
    case 0xFFE3: // Control_L
        return 162;
    case 0xFFE4: // Control_R
        return 163;
    case 0xFFE9: // Alt_L
        return 164;
    case 0xFFEA: // Alt_R
    case 0xFE03: // ISO_Level3_Shift: the right Alt key of many layouts (AltGr)
        return 165;
    default:
        return 0;
    }
#endif
}

Qt::KeyboardModifiers ModifierOfVirtualKey(int code)
{
    // Each group holds the generic code first, then the left and the right one, so a key stored in
    // either form finds its modifier. AltGr, mapped to 18 or 165 above, counts as Alt here.
    switch (code) {
    case 16:
    case 160:
    case 161:
        return Qt::ShiftModifier;
    case 17:
    case 162:
    case 163:
        return Qt::ControlModifier;
    case 18:
    case 164:
    case 165:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}
