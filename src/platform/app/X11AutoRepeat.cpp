/*
 * Sets the XKB auto-repeat mode on Qt's own X connection, and reports false when there is no such
 * connection.
 */
#include "platform/app/X11AutoRepeat.h"

#include <QGuiApplication>

#ifdef KEYWREN_HAVE_X11
#include <X11/XKBlib.h>
#endif

bool EnableDetectableAutoRepeat()
{
#ifdef KEYWREN_HAVE_X11
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    Bool supported = False;
    const Bool granted = XkbSetDetectableAutoRepeat(display, True, &supported);
    // Xlib buffers requests; the flush sends them now.
    XFlush(display);
    return granted && supported;
#else
    return false;
#endif
}
