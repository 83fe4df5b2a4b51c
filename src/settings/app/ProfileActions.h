#pragma once

#include "localization/app/CaptionWalk.h"

class QAction;
class QMenu;

// The six profile commands as entries of a window's menu. The main window and the settings
// window each have their own (a language list captions them in each window's own section);
// ProfileCommands runs the same command for both. GUI thread only.
struct ProfileActions
{
    QAction *miSetCurrentProfile = nullptr;
    QAction *miLoadProfile = nullptr;
    QAction *miSaveProfile = nullptr;
    QAction *miLoadSettingsOnly = nullptr;  // hidden
    QAction *miResetSettingsOnly = nullptr; // hidden
    QAction *miResetProfile = nullptr;

    // Adds the six entries to `menu`, in this order, with their names and English captions.
    static ProfileActions AddTo(QMenu *menu);
    // Their caption targets, in walk order.
    QList<CaptionTarget> captionTargets() const;
};
