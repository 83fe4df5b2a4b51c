#include "sound/ToneBuilder.h"
#include "sound/ToneImage.h"

ToneImage KeyToneImage;
ToneImage DotToneImage;
ToneImage DashToneImage;

void RebuildToneImages()
{
    // Each slot is replaced by a fresh image; a player or a playback that still holds the old
    // one keeps it alive until it lets go, so nothing sounding is ever freed.
    ToneImageSet set = BuildToneImageSet();
    KeyToneImage = std::move(set.key);
    DotToneImage = std::move(set.dot);
    DashToneImage = std::move(set.dash);
}
