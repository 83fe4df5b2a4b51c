#pragma once

#include <QString>
#include <functional>

class ParamTable;
class ProfileStores;
class QWidget;
class TFormSettings;
struct ProfileActions;

// The profile commands, one set for the entries of both windows' menus: applying the table,
// loading, saving and resetting profiles. GUI thread only.
class ProfileCommands
{
public:
    // What the main window does for them: apply every parameter, save the current work.
    struct Hooks
    {
        std::function<void()> ApplySettings;
        std::function<void()> SaveCurrentWork;
    };

    ProfileCommands(ParamTable &params, ProfileStores &stores, TFormSettings &settingsWindow,
                    Hooks hooks);

    // The entries of a window's menu run these commands; a failure is reported over `window`.
    void serve(const ProfileActions &actions, QWidget *window);

    // Reads the profile (the current one for an empty name), patches it with the command
    // line's overrides, fills the table and, with `apply`, restores the windows and applies
    // every parameter. A missing or empty profile resets the settings instead.
    void LoadProfile(const QString &fileName, bool apply, const QString &overrides = {},
                     QChar itemSeparator = u'&', QChar pairSeparator = u'=');
    void ResetSettingsOnly();
    void ResetProfile();
    void ChooseAndLoadProfile(bool apply);
    void ChooseAndSaveProfile();

    void miSetCurrentProfileClick();
    void miLoadProfileClick();
    void miSaveProfileClick();
    void miLoadSettingsOnlyClick();
    void miResetSettingsOnlyClick();
    void miResetProfileClick();

private:
    // The settings window's shared open or save dialog, which the grid's file editors and the
    // language command use too: it starts on the file it last held. Returns the chosen file,
    // or empty.
    QString chooseProfileFile(bool save);

    ParamTable &m_params;
    ProfileStores &m_stores;
    TFormSettings &m_settingsWindow;
    Hooks m_hooks;
};
