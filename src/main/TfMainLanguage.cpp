// The Localization menu of the main window.
#include "main/TfMain.h"

#include "localization/app/Language.h"
#include "settings/app/TFormSettings.h"

// The handlers hand over to the shared Language object: a file choice borrows the settings
// window's open dialog, while the fixed languages are picked by a three-letter code.
void TfMain::miSetLanguageFileClick()
{
    m_language.ChooseLanguageFile(*m_settingsWindow.OpenDialog1);
}

void TfMain::miSetEnglishClick()
{
    m_language.SetLanguage(QStringLiteral("Eng"));
}

void TfMain::miSetFrenchClick()
{
    m_language.SetLanguage(QStringLiteral("Fre"));
}

void TfMain::miSetRussianClick()
{
    m_language.SetLanguage(QStringLiteral("Rus"));
}

void TfMain::miDumpCurrentLanguageClick()
{
    m_language.DumpCurrentLanguage();
}
