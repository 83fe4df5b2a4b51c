#pragma once

class QWidget;

// A box that opens while a key is held (the telegraph key, typically Enter) must not be
// answered by that key: its auto-repeated presses would press the box's default button before
// the user has seen it. Until each key held at the opening is released, its presses to the box
// are dropped. The guard lives as long as the box. GUI thread only.
void GuardAgainstHeldKeys(QWidget *box);
