#pragma once

#include "sound/ToneImage.h"

class ParamTable;

// The three tone slots: the side tone and the playback tones. Empty until the settings are
// first applied. Written on the GUI thread only; a player or a playback that holds an image
// keeps it alive after the slot has moved on.
struct ToneSlots
{
    ToneImage KeyToneImage;
    ToneImage DotToneImage;
    ToneImage DashToneImage;

    // Rebuilds the three slots from the parameter table (the last step of applying settings).
    void RebuildToneImages(ParamTable &params);
};
