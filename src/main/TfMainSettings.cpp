// Applying the parameters, the skin and the profile commands.
#include "main/TfMain.h"

#include "localization/app/Language.h"
#include "morse/MorseDictionary.h"
#include "settings/IntegerText.h"
#include "settings/ParamTable.h"
#include "sound/ToneImage.h"

#include <QTimer>

void TfMain::ApplySettings()
{
    ParamTable *table = ParamTable::instance();
    table->PinFixedParameters();
    LoadCurrentWork();
    LoadDictionary();

    const qint32 autoStart = GetParamInt(prmAutoStart);
    bool toggled = false;
    if ((autoStart == 0 && keying.running()) || (autoStart == 1 && !keying.running())) {
        Click(miStart);
        toggled = true;
    }
    if (keying.running() && !toggled) {
        Click(miStart);
        Click(miStart);
    }

    if (tAutoSaveFile->isActive())
        tAutoSaveFile->stop();
    const qint64 interval = qint64(GetParamInt(prmAutoSaveInterval)) * 1000;
    if (interval > 0) {
        tAutoSaveFile->setInterval(static_cast<int>(qMin<qint64>(interval, INT_MAX)));
        tAutoSaveFile->start();
    }

    SetLanguage(GetParamStr(prmLanguageFile));
    ApplySkin();
    if (const auto height = ParseIntegerText(GetParamStr(prmPanelHeight)))
        Panel1->setFixedHeight(*height);
    RebuildToneImages();
}

void TfMain::ApplySkin()
{
}

void TfMain::LoadProfile(const QString &fileName, bool apply, const QString &overrides, QChar itemSeparator,
                         QChar pairSeparator)
{
    Q_UNUSED(fileName);
    Q_UNUSED(overrides);
    Q_UNUSED(itemSeparator);
    Q_UNUSED(pairSeparator);
    ParamTable::instance()->Refill(ParamTable::DefaultValues());
    if (apply)
        ApplySettings();
}

void TfMain::SaveProfile(const QString &fileName)
{
    Q_UNUSED(fileName);
}

void TfMain::miSetCurrentProfileClick()
{
    ApplySettings();
}

void TfMain::miLoadProfileClick()
{
}

void TfMain::miSaveProfileClick()
{
}

void TfMain::miLoadSettingsOnlyClick()
{
}

void TfMain::miResetSettingsOnlyClick()
{
}

void TfMain::miResetProfileClick()
{
}
