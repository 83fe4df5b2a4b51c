#include "settings/app/ProfileStores.h"

#include "dialogs/app/TfmAbout.h"
#include "main/TfMain.h"
#include "settings/IniFile.h"
#include "settings/ParamTable.h"
#include "settings/ProfileFormat.h"
#include "settings/app/TFormSettings.h"
#include "settings/app/WindowPropertyStore.h"

#include <QFileInfo>
#include <QTableView>

namespace {

const QStringList GeometryProperties{QStringLiteral("Height"), QStringLiteral("Left"),
                                     QStringLiteral("Top"), QStringLiteral("Width")};

WindowPropertyStore *storeOf(QWidget *window, const QStringList &properties, bool savingHook)
{
    if (!window)
        return nullptr;
    if (WindowPropertyStore *store = WindowPropertyStore::of(window))
        return store;
    auto *store = new WindowPropertyStore(window, properties);
    if (savingHook)
        store->onSavingProperties = ipsSavingProperties;
    return store;
}

} // namespace

QList<WindowPropertyStore *> GetProfileStores()
{
    QList<WindowPropertyStore *> stores;
    if (auto *store = storeOf(TfMain::instance(), GeometryProperties, false))
        stores << store;
    if (auto *store = storeOf(TfmAbout::instance(), {}, false))
        stores << store;
    if (auto *store = SettingsWindowStore())
        stores << store;
    return stores;
}

WindowPropertyStore *SettingsWindowStore()
{
    return storeOf(TFormSettings::instance(), GeometryProperties, true);
}

void SetProfileStores(const QString &fileName, StoreMode mode)
{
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

void SaveSettingsWindowStore()
{
    if (WindowPropertyStore *store = SettingsWindowStore())
        store->Save();
}

QStringList &LastParameterList()
{
    static QStringList list;
    return list;
}

void ipsSavingProperties(WindowPropertyStore &store, IniFile &ini)
{
    if (store.fileName.isEmpty())
        return;
    ParamTable *table = ParamTable::instance();
    if (!table)
        return;
    LastParameterList() = table->values();
    ProfileFormat::WriteParameterList(ini, LastParameterList());
    if (TFormSettings *settings = TFormSettings::instance())
        ini.setValue(store.section(), ProfileFormat::ColumnWidthKey,
                     QString::number(settings->sg->columnWidth(ParamTable::ValueColumn)));
}
