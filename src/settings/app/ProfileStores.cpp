#include "settings/app/ProfileStores.h"

void SetProfileStores(const QString &fileName, StoreMode mode)
{
    Q_UNUSED(fileName);
    Q_UNUSED(mode);
}

void SaveSettingsWindowStore()
{
}
