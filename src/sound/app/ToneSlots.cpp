#include "sound/app/ToneSlots.h"

#include "settings/ParamTable.h"
#include "sound/ToneBuilder.h"

void ToneSlots::RebuildToneImages(ParamTable &params)
{
    // Each slot is replaced by a fresh image; a player or a playback that still holds the old
    // one keeps it alive until it lets go, so nothing sounding is ever freed.
    ToneImageSet set = BuildToneImageSet(params);
    KeyToneImage = std::move(set.key);
    DotToneImage = std::move(set.dot);
    DashToneImage = std::move(set.dash);
}
