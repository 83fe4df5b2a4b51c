#pragma once

#include <QString>

// How SetProfileStores acts on the window property stores (main window, about box, settings
// window, in that order).
enum class StoreMode { Bind, Restore, Save };

void SetProfileStores(const QString &fileName, StoreMode mode);
// Saves the settings window's store alone (its saving hook writes the parameter list when the
// store is bound to a profile file).
void SaveSettingsWindowStore();
