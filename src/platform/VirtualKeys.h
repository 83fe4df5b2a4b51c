#pragma once

#include <QtCore/qnamespace.h>

// The input key is stored as a Windows virtual-key code on every platform, so profiles move
// between systems. On Windows the native virtual key of a key event is that code already;
// elsewhere it is derived from the Qt key: letters and digits are their own code, F1-F24 are
// 112 + n - 1, Return and keypad Enter 13, Shift 16, Control 17, Alt 18, Esc 27, Space 32 ...
// Returns 0 for a key with no virtual-key code.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers = {});

// The virtual-key code of a key event: `nativeVirtualKey` on Windows (when not 0), the
// mapping of the Qt key elsewhere.
int VirtualKeyFromKeyEvent(int qtKey, quint32 nativeVirtualKey,
                           Qt::KeyboardModifiers modifiers = {});

// The side-specific code of a left or right Shift, Ctrl or Alt key (VK_LSHIFT 160, VK_RSHIFT,
// VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU 165), or 0 for any other key: keyboard paddle
// adapters often send the two Ctrl keys. The side comes from the X11 key symbol (the native
// virtual key there) or, on Windows, from the scan code with its extended-key bit.
int SidedVirtualKey(quint32 nativeVirtualKey, quint32 nativeScanCode);

// The modifier a Shift, Ctrl or Alt key sets while it is held, either side or one side (16-18,
// 160-165); no modifier for any other key.
Qt::KeyboardModifiers ModifierOfVirtualKey(int code);

// Whether a key with the generic code `code` and the side-specific code `sidedCode` (0 when it
// has none) is the key chosen as `chosen`: 17 answers to either Ctrl key, 163 to the right one.
inline bool KeyCodeMatches(int chosen, int code, int sidedCode)
{
    return chosen == code || (sidedCode != 0 && chosen == sidedCode);
}
