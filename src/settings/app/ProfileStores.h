#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class WindowPropertyStore;

// How SetProfileStores acts on the window property stores.
enum class StoreMode
{
    Bind,
    Restore,
    Save
};

// The window property stores the profile operations act on (main window, about box, settings
// window, in that order), the current profile and the parameter list last read or written.
// Made at start-up before the windows, which start-up then hands in. GUI thread only.
class ProfileStores
{
public:
    // Saves every store at program end.
    ProfileStores();
    ~ProfileStores();
    ProfileStores(const ProfileStores &) = delete;
    ProfileStores &operator=(const ProfileStores &) = delete;

    // The stores of the three windows (each window makes its own); the last is the settings
    // window's, whose saving hook writes the parameter list.
    void setWindows(QWidget *mainWindow, QWidget *aboutBox, QWidget *settingsWindow);

    // The stores in order (windows that have gone are left out).
    QList<WindowPropertyStore *> GetProfileStores() const;
    // The settings window's store, or null.
    WindowPropertyStore *SettingsWindowStore() const;

    // Bind: every store's file name := name. Restore: when a file named name exists the stores
    // are bound to it; then each store restores (an empty name keeps the bindings). Save: every
    // store is bound to name and saves.
    void SetProfileStores(const QString &fileName, StoreMode mode);
    // Saves the settings window's store alone (its saving hook writes the parameter list when
    // the store is bound to a profile file).
    void SaveSettingsWindowStore();
    // Saves every store to `fileName`, or to the current profile for an empty name (nothing
    // without a current profile).
    void SaveProfile(const QString &fileName);

    // The profile the command line chose (or the default profile).
    QString CurrentProfilePath;
    // The parameter values last read from a profile or last written to one; empty at start.
    QStringList LastParameterList;

private:
    QList<QPointer<QWidget>> m_windows;
    QMetaObject::Connection m_saveAtEnd;
};
