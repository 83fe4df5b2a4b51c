#pragma once

// Asks the X server for detectable auto-repeat: while a key is held the server sends repeated
// presses only, never the release+press pairs that would split one long press (about one pair
// in twenty arrives without the auto-repeat mark). Does nothing off X11.
// Returns true when the server granted it. GUI thread, after the application exists.
bool EnableDetectableAutoRepeat();
