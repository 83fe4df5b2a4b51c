#include "sound/app/ToneSlots.h"

#include "settings/ParamTable.h"
#include "sound/ToneBuilder.h"

ToneImage KeyToneImage;
ToneImage DotToneImage;
ToneImage DashToneImage;

void RebuildToneImages()
{
    // Each slot is replaced by a fresh image; a player or a playback that still holds the old
    // one keeps it alive until it lets go, so nothing sounding is ever freed.
    ToneImageSet set = BuildToneImageSet(*ParamTable::instance());
    KeyToneImage = std::move(set.key);
    DotToneImage = std::move(set.dot);
    DashToneImage = std::move(set.dash);
}
