/*
 * Passes bind, restore and save requests on to the property stores of the program's windows.
 * Windows are held through QPointer and their stores looked up anew for each request, so a
 * destroyed window simply drops out. Until setWindows is called the list is empty and requests do
 * nothing.
 */
#include "settings/app/ProfileStores.h"

#include "platform/app/BusyCursor.h"
#include "settings/app/WindowPropertyStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

ProfileStores::ProfileStores()
{
    // Needs an existing application object. The connection has no context object, so the
    // destructor must cut it, or a later quit would call the lambda with a dangling this.
    m_saveAtEnd = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] {
        for (WindowPropertyStore *store : GetProfileStores())
            store->SaveAtProgramEnd();
    });
}

ProfileStores::~ProfileStores()
{
    QObject::disconnect(m_saveAtEnd);
}

void ProfileStores::setWindows(QWidget *mainWindow, QWidget *aboutBox, QWidget *settingsWindow)
{
    m_windows = {mainWindow, aboutBox, settingsWindow};
}

QList<WindowPropertyStore *> ProfileStores::GetProfileStores() const
{
    QList<WindowPropertyStore *> stores;
    for (const QPointer<QWidget> &window : m_windows)
        if (WindowPropertyStore *store = WindowPropertyStore::of(window))
            stores << store;
    return stores;
}

WindowPropertyStore *ProfileStores::SettingsWindowStore() const
{
    // Relies on the argument order of setWindows, where the settings window comes last.
    return m_windows.isEmpty() ? nullptr : WindowPropertyStore::of(m_windows.constLast());
}

void ProfileStores::SetProfileStores(const QString &fileName, StoreMode mode)
{
    // False for an empty name and for a folder, in which case Restore reads from each store's
    // present file.
    const bool exists = QFileInfo(fileName).isFile();
    for (WindowPropertyStore *store : GetProfileStores()) {
        switch (mode) {
        case StoreMode::Bind:
            store->fileName = fileName;
            break;
        case StoreMode::Restore:
            if (exists)
                store->fileName = fileName;
            store->Restore();
            break;
        case StoreMode::Save:
            store->fileName = fileName;
            store->Save();
            break;
        }
    }
}

void ProfileStores::SaveSettingsWindowStore()
{
    if (WindowPropertyStore *store = SettingsWindowStore())
        store->Save();
}

void ProfileStores::SaveProfile(const QString &fileName)
{
    BusyCursor busy;
    const QString name = fileName.isEmpty() ? CurrentProfilePath : fileName;
    if (!name.isEmpty())
        SetProfileStores(name, StoreMode::Save);
}
