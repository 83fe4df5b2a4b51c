#pragma once

#include "sound/ToneImage.h"

// The three process-wide slots: the side tone and the playback tones. Empty until the settings
// are first applied; written on the GUI thread only.
extern ToneImage KeyToneImage;
extern ToneImage DotToneImage;
extern ToneImage DashToneImage;

// Rebuilds the three slots from the process-wide parameter table (the last step of applying
// settings).
void RebuildToneImages();
