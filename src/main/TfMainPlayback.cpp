// Playing the memo as Morse tones.
#include "main/TfMain.h"

void TfMain::miPlayTextAsMorseClick()
{
}

void TfMain::miPlayMorseAsMorseClick()
{
}

void TfMain::CancelPlayback()
{
}
