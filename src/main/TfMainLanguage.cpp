// The Localization menu of the main window.
#include "main/TfMain.h"

#include "localization/app/Language.h"

void TfMain::miSetLanguageFileClick()
{
    ChooseLanguageFile();
}

void TfMain::miSetEnglishClick()
{
    SetLanguage(QStringLiteral("Eng"));
}

void TfMain::miSetFrenchClick()
{
    SetLanguage(QStringLiteral("Fre"));
}

void TfMain::miSetRussianClick()
{
    SetLanguage(QStringLiteral("Rus"));
}

void TfMain::miDumpCurrentLanguageClick()
{
    DumpCurrentLanguage();
}
