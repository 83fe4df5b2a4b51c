/*
 * Works out the size first and the position second, because the position clamp needs a frame no
 * larger than the free area.
 */
#include "platform/app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void KeepOnScreen(QWidget &window)
{
    QScreen *screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    // The frame (title bar, borders) around the client area the size applies to.
    const QSize decoration = frame.size() - window.size();
    const QSize size(std::min(window.width(), area.width() - decoration.width()),
                     std::min(window.height(), area.height() - decoration.height()));
    // The frame rectangle is updated by hand, so the clamp below works with the size just
    // requested.
    if (size != window.size()) {
        window.resize(size);
        frame.setSize(size + decoration);
    }
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, an 800 wide
    // frame may start at 1120 at most.
    const QPoint topLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()),
                         std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
    if (topLeft != frame.topLeft())
        window.move(topLeft);
}
