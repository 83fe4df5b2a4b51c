#pragma once

#include <QList>

class QWidget;

// The keys held down now (virtual-key codes, a side-specific code for a left or right
// modifier), as the main window's key preview sees them: the keyboard's own state, which
// Qt keeps for the modifiers only. GUI thread only.
void SetHeldKeys(const QList<int> &keys);

// A box that opens while a key is held (the telegraph key, typically Enter) must not be
// answered by that key: its auto-repeated presses would press the box's default button before
// the user has seen it. Until each key held at the opening is released, its presses to the box
// are dropped. The guard lives as long as the box. GUI thread only.
void GuardAgainstHeldKeys(QWidget *box);
