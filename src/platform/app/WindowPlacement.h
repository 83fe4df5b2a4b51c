#pragma once

class QWidget;

// Moves a top-level window into the free area of its screen (the screen under its centre, or
// the primary one), shrinking it first where it is larger than that area: a default position
// made for a wider screen, or one stored under another monitor layout, must not leave part of
// the window out of reach. A window that fits where it is stays where it is. GUI thread.
void KeepOnScreen(QWidget &window);
