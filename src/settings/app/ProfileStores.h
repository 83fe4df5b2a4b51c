#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;
class WindowPropertyStore;

// How SetProfileStores acts on the window property stores (main window, about box, settings
// window, in that order).
enum class StoreMode
{
    Bind,
    Restore,
    Save
};

// The stores the profile operations act on, made on first use: main window, about box,
// settings window (windows that do not exist are left out). GUI thread only.
QList<WindowPropertyStore *> GetProfileStores();
// The settings window's store (null without a settings window).
WindowPropertyStore *SettingsWindowStore();

// Bind: every store's file name := name. Restore: when a file named name exists the stores are
// bound to it; then each store restores (an empty name keeps the bindings). Save: every store is
// bound to name and saves.
void SetProfileStores(const QString &fileName, StoreMode mode);
// Saves the settings window's store alone (its saving hook writes the parameter list when the
// store is bound to a profile file).
void SaveSettingsWindowStore();

// The parameter values last read from a profile by LoadProfile or last written by
// ipsSavingProperties; empty at start.
QStringList &LastParameterList();

// The settings window store's saving hook: with a bound file name, writes the table's value
// column as the parameter list and the value column's width. A store bound to the default
// profile without an explicit name writes geometry only.
void ipsSavingProperties(WindowPropertyStore &store, IniFile &ini);
