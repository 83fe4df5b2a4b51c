// Applying the parameters, the skin and the profile commands.
#include "main/TfMain.h"

#include "localization/UIStrings.h"
#include "localization/app/Language.h"
#include "morse/MorseDictionary.h"
#include "morse/app/TKeyerThread.h"
#include "platform/KeywrenError.h"
#include "platform/app/BusyCursor.h"
#include "settings/IniFile.h"
#include "settings/IntegerText.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "settings/ProfilePaths.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/SharedFileDialog.h"
#include "settings/app/SkinPicture.h"
#include "settings/app/TFormSettings.h"
#include "settings/app/WindowPropertyStore.h"
#include "sound/app/ToneSlots.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>
#include <climits>

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The settings window's shared open or save dialog, which the grid's file editors and the
// language command use too: it starts on the file it last held. Returns the chosen file, or
// empty.
QString chooseProfileFile(bool save)
{
    TFormSettings *settings = TFormSettings::instance();
    SharedFileDialog *dialog = !settings ? nullptr
                               : save    ? settings->SaveDialog1
                                         : settings->OpenDialog1;
    if (!dialog || !dialog->Execute())
        return {};
    return dialog->FileName;
}

} // namespace

void TfMain::ApplySettings()
{
    ParamTable::instance()->PinFixedParameters();
    LoadCurrentWork();
    LoadDictionaryFile(MorseCodes, GetParamStr(prmDictionaryPath));

    const qint32 autoStart = GetParamInt(prmAutoStart);
    bool toggled = false;
    if ((autoStart == 0 && keying.running()) || (autoStart == 1 && !keying.running())) {
        Click(miStart);
        toggled = true;
    }
    // A running decoder is restarted so that it takes over the current parameters.
    if (keying.running() && !toggled) {
        Click(miStart);
        Click(miStart);
    }

    // An interval of 0 or below switches autosave off (a zero-period timer would save without
    // pause); a product beyond 32 bits is clamped instead of wrapping to a tiny period.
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
    if (KeyerThread)
        KeyerThread->setTone(KeyToneImage);
}

void TfMain::ApplySkin()
{
    const QString path = GetParamStr(prmSkinPath);
    if (!isFile(path))
        return;
    // Whatever goes wrong below, the key pictures are shown again, as they now stand.
    Panel2->hide();
    try {
        const QImage skin = LoadSkinImage(path);
        if (!skin.isNull()) {
            const int corner = GetParamInt(prmSkinTransparentCorner);
            if (const std::optional<SkinPicture> picture = SplitSkinPicture(skin, corner)) {
                const QSize size = picture->keyUp.size();
                for (auto [label, image] : {std::pair{iKeyOpen, &picture->keyUp},
                                            std::pair{iKeyClose, &picture->keyDown}}) {
                    label->clear();
                    label->setScaledContents(true);
                    label->setPixmap(QPixmap::fromImage(*image));
                    label->setGeometry(QRect(QPoint(0, 0), size));
                }
                Panel2->resize(size);
            }
        }
    } catch (const std::exception &) {
    }
    Panel2->show();
}

void TfMain::LoadProfile(const QString &fileName, bool apply, const QString &overrides,
                         QChar itemSeparator, QChar pairSeparator)
{
    BusyCursor busy;
    WindowPropertyStore *settingsStore = SettingsWindowStore();
    const QString remembered = settingsStore ? settingsStore->fileName : QString();
    const QString name = fileName.isEmpty() ? CurrentProfilePath : fileName;
    SetProfileStores(name, StoreMode::Bind);

    if (isFile(name))
        LastParameterList() = ProfileFormat::ReadParameterList(IniFile::load(name));

    if (LastParameterList().isEmpty()) {
        ResetSettingsOnly();
    } else {
        if (!overrides.isEmpty())
            ProfileFormat::ApplyParameterOverrides(LastParameterList(), overrides, itemSeparator,
                                                   pairSeparator);
        ParamTable::instance()->Refill(LastParameterList());
        if (apply) {
            SetProfileStores(QString(), StoreMode::Restore);
            ApplySettings();
        }
        if (TFormSettings *settings = TFormSettings::instance())
            settings->FitLabelColumn();
    }

    // The store may have been bound to the default profile by a start or stop during the apply:
    // the width then comes from there.
    settingsStore = SettingsWindowStore();
    if (isFile(name) && settingsStore) {
        const std::optional<QString> text =
            settingsStore->ReadString(ProfileFormat::ColumnWidthKey);
        if (const std::optional<qint32> width = text ? ParseIntegerText(*text) : std::nullopt)
            TFormSettings::instance()->sg->setColumnWidth(ParamTable::ValueColumn, *width);
    }
    SetProfileStores(remembered, StoreMode::Bind);
}

void TfMain::SaveProfile(const QString &fileName)
{
    BusyCursor busy;
    const QString name = fileName.isEmpty() ? CurrentProfilePath : fileName;
    if (!name.isEmpty())
        SetProfileStores(name, StoreMode::Save);
}

void TfMain::ResetSettingsOnly()
{
    ParamTable *table = ParamTable::instance();
    // The labels as the active language has them, then the default values for 53 rows.
    table->SetLabels(table->CurrentLabelsList());
    table->Refill(ParamTable::DefaultValues());
    ApplySettings();
    if (TFormSettings *settings = TFormSettings::instance())
        settings->FitLabelColumn();
}

void TfMain::ResetProfile()
{
    const QString path = DefaultProfilePath();
    QSaveFile file(path);
    const QByteArray text = ProfileFormat::DefaultProfileText();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to write file \"%1\"").arg(path));
    LoadProfile(path, true);
}

void TfMain::ChooseAndLoadProfile(bool apply)
{
    const QString chosen = chooseProfileFile(false);
    if (chosen.isEmpty())
        return;
    SaveCurrentWork();
    LoadProfile(chosen, apply);
}

void TfMain::ChooseAndSaveProfile()
{
    const QString chosen = chooseProfileFile(true);
    if (chosen.isEmpty())
        return;
    SaveProfile(chosen);
    SaveCurrentWork();
}

void TfMain::miSetCurrentProfileClick()
{
    ApplySettings();
}

void TfMain::miLoadProfileClick()
{
    ChooseAndLoadProfile(true);
}

void TfMain::miSaveProfileClick()
{
    ChooseAndSaveProfile();
}

void TfMain::miLoadSettingsOnlyClick()
{
    ChooseAndLoadProfile(false);
}

void TfMain::miResetSettingsOnlyClick()
{
    ResetSettingsOnly();
}

void TfMain::miResetProfileClick()
{
    ResetProfile();
}
