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
