#include "sound/ToneImage.h"

ToneImage KeyToneImage;
ToneImage DotToneImage;
ToneImage DashToneImage;

void RebuildToneImages()
{
}
