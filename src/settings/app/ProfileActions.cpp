/*
 * Builds the profile entries of one menu and hands them back as caption targets for the language.
 * The menu owns the actions, so the struct holds plain pointers that may be copied freely but are
 * valid only while that menu lives.
 */
#include "settings/app/ProfileActions.h"

#include <QAction>
#include <QMenu>

ProfileActions ProfileActions::AddTo(QMenu *menu)
{
    // An entry made invisible is still a full action: it has its name and caption and can be
    // connected like the others.
    const auto item = [menu](const char *name, const QString &caption, bool visible = true) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(visible);
        return a;
    };
    ProfileActions actions;
    actions.miSetCurrentProfile = item("miSetCurrentProfile", QStringLiteral("Set Current"));
    actions.miLoadProfile = item("miLoadProfile", QStringLiteral("Load Profile"));
    actions.miSaveProfile = item("miSaveProfile", QStringLiteral("Save Profile"));
    actions.miLoadSettingsOnly =
        item("miLoadSettingsOnly", QStringLiteral("Load Settings Only"), false);
    actions.miResetSettingsOnly =
        item("miResetSettingsOnly", QStringLiteral("Reset Settings Only"), false);
    actions.miResetProfile = item("miResetProfile", QStringLiteral("Reset Profile"));
    return actions;
}

QList<CaptionTarget> ProfileActions::captionTargets() const
{
    QList<CaptionTarget> targets;
    // These pointers are null until AddTo has filled the struct, so call this only on its result.
    for (QAction *a : {miSetCurrentProfile, miLoadProfile, miSaveProfile, miLoadSettingsOnly,
                       miResetSettingsOnly, miResetProfile})
        targets.append({a, CaptionTarget::ActionText});
    return targets;
}
