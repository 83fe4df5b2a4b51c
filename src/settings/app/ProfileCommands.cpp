/*
 * Runs the profile commands on the parameter table, the window stores and the settings window,
 * which are borrowed and must outlive this object. A load binds the stores to a profile, reads its
 * parameter list, fills the table, then restores the windows and calls the ApplySettings hook, in
 * that order. Commands that need a file ask the settings window's dialogs for it first, and an
 * empty answer ends them before anything is saved or loaded.
 */
#include "settings/app/ProfileCommands.h"

#include "main/CommandGuard.h"
#include "platform/KeywrenError.h"
#include "platform/app/BusyCursor.h"
#include "settings/IniFile.h"
#include "settings/IntegerText.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "settings/ProfilePaths.h"
#include "settings/app/ProfileActions.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/SharedFileDialog.h"
#include "settings/app/TFormSettings.h"
#include "settings/app/WindowPropertyStore.h"

#include <QAction>
#include <QFileInfo>
#include <QSaveFile>
#include <QTableView>

namespace {

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

ProfileCommands::ProfileCommands(ParamTable &params, ProfileStores &stores,
                                 TFormSettings &settingsWindow, Hooks hooks)
    : m_params(params), m_stores(stores), m_settingsWindow(settingsWindow),
      m_hooks(std::move(hooks))
{
}

// The window is the context of each connection, so the entries go dead when it is destroyed. Call
// this once per menu: a second call on the same actions would run each command twice per click.
void ProfileCommands::serve(const ProfileActions &actions, QWidget *window)
{
    const auto run = [this, window](QAction *action, void (ProfileCommands::*handler)()) {
        QObject::connect(action, &QAction::triggered, window, [this, window, handler] {
            RunGuarded(window, [this, handler] { (this->*handler)(); });
        });
    };
    run(actions.miSetCurrentProfile, &ProfileCommands::miSetCurrentProfileClick);
    run(actions.miLoadProfile, &ProfileCommands::miLoadProfileClick);
    run(actions.miSaveProfile, &ProfileCommands::miSaveProfileClick);
    run(actions.miLoadSettingsOnly, &ProfileCommands::miLoadSettingsOnlyClick);
    run(actions.miResetSettingsOnly, &ProfileCommands::miResetSettingsOnlyClick);
    run(actions.miResetProfile, &ProfileCommands::miResetProfileClick);
}

QString ProfileCommands::chooseProfileFile(bool save)
{
    SharedFileDialog *dialog = save ? m_settingsWindow.SaveDialog1 : m_settingsWindow.OpenDialog1;
    if (!dialog->Execute())
        return {};
    return dialog->FileName;
}

void ProfileCommands::LoadProfile(const QString &fileName, bool apply, const QString &overrides,
                                  QChar itemSeparator, QChar pairSeparator)
{
    BusyCursor busy;
    // The load borrows the stores: the settings window's binding is noted here and given back to
    // all of them by the last line, so later saves go to that file and not to the profile just
    // read.
    WindowPropertyStore *settingsStore = m_stores.SettingsWindowStore();
    const QString remembered = settingsStore ? settingsStore->fileName : QString();
    const QString name = fileName.isEmpty() ? m_stores.CurrentProfilePath : fileName;
    m_stores.SetProfileStores(name, StoreMode::Bind);

    if (isFile(name))
        m_stores.LastParameterList = ProfileFormat::ReadParameterList(IniFile::load(name));

    if (m_stores.LastParameterList.isEmpty()) {
        ResetSettingsOnly();
    } else {
        // The overrides change the list in memory before the refill, so they reach the table while
        // the profile file keeps its own values.
        if (!overrides.isEmpty())
            ProfileFormat::ApplyParameterOverrides(m_stores.LastParameterList, overrides,
                                                   itemSeparator, pairSeparator);
        m_params.Refill(m_stores.LastParameterList);
        if (apply) {
            // The empty name leaves the stores on the profile bound above, so each window restores
            // from it.
            m_stores.SetProfileStores(QString(), StoreMode::Restore);
            m_hooks.ApplySettings();
        }
        m_settingsWindow.FitLabelColumn();
    }

    // The store may have been bound to the default profile by a start or stop during the apply:
    // the width then comes from there.
    settingsStore = m_stores.SettingsWindowStore();
    if (isFile(name) && settingsStore) {
        const std::optional<QString> text =
            settingsStore->ReadString(ProfileFormat::ColumnWidthKey);
        // A missing key or a text that is no integer leaves the column as wide as it is.
        if (const std::optional<qint32> width = text ? ParseIntegerText(*text) : std::nullopt)
            m_settingsWindow.sg->setColumnWidth(ParamTable::ValueColumn, *width);
    }
    m_stores.SetProfileStores(remembered, StoreMode::Bind);
}

// Calls the ApplySettings hook unconditionally, so a load that ends up here applies the defaults
// even when its apply argument is false.
void ProfileCommands::ResetSettingsOnly()
{
    // The labels as the active language has them, then the default values for 53 rows.
    m_params.SetLabels(m_params.CurrentLabelsList());
    m_params.Refill(ParamTable::DefaultValues());
    m_hooks.ApplySettings();
    m_settingsWindow.FitLabelColumn();
}

void ProfileCommands::ResetProfile()
{
    const QString path = DefaultProfilePath();
    QSaveFile file(path);
    const QByteArray text = ProfileFormat::DefaultProfileText();
    // The steps run in order and stop at the first failure. QSaveFile replaces the old file only
    // in commit, so an error before that leaves the former default profile intact, and the throw
    // keeps it from being loaded.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to write file \"%1\"").arg(path));
    LoadProfile(path, true);
}

void ProfileCommands::ChooseAndLoadProfile(bool apply)
{
    const QString chosen = chooseProfileFile(false);
    if (chosen.isEmpty())
        return;
    // Saved after the choice, so a cancel saves nothing, and before the load can change the
    // settings.
    m_hooks.SaveCurrentWork();
    LoadProfile(chosen, apply);
}

void ProfileCommands::ChooseAndSaveProfile()
{
    const QString chosen = chooseProfileFile(true);
    if (chosen.isEmpty())
        return;
    // This leaves the stores bound to the chosen file, while CurrentProfilePath stays as it was.
    m_stores.SaveProfile(chosen);
    m_hooks.SaveCurrentWork();
}

void ProfileCommands::miSetCurrentProfileClick()
{
    // Reads no profile: the hook applies the parameters as they stand in the table, edits
    // included.
    m_hooks.ApplySettings();
}

void ProfileCommands::miLoadProfileClick()
{
    ChooseAndLoadProfile(true);
}

void ProfileCommands::miSaveProfileClick()
{
    ChooseAndSaveProfile();
}

void ProfileCommands::miLoadSettingsOnlyClick()
{
    ChooseAndLoadProfile(false);
}

void ProfileCommands::miResetSettingsOnlyClick()
{
    ResetSettingsOnly();
}

void ProfileCommands::miResetProfileClick()
{
    ResetProfile();
}
