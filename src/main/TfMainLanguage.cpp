// The Localization menu of the main window.
#include "main/TfMain.h"

void TfMain::miSetLanguageFileClick()
{
}

void TfMain::miSetEnglishClick()
{
}

void TfMain::miSetFrenchClick()
{
}

void TfMain::miSetRussianClick()
{
}

void TfMain::miDumpCurrentLanguageClick()
{
}
