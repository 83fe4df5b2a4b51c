#pragma once

#include "localization/app/Language.h"
#include "main/KeywrenApp.h"
#include "platform/AudioOutput.h"
#include "settings/ParamTable.h"
#include "settings/app/ProfileStores.h"
#include "settings/app/TFormSettings.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

// A fresh temporary folder as the working folder while it lives; then the test goes back to the
// folder it ran in.
class WorkFolder
{
public:
    WorkFolder() : m_oldCwd(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~WorkFolder() { QDir::setCurrent(m_oldCwd); }
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;

private:
    QString m_oldCwd;
};

// The program's objects and windows as start-up makes them (KeywrenApp), in a fresh working
// folder, on the player the test gives (a silent one by default). Destroying it destroys the
// windows first.
class AppFixture : public WorkFolder
{
public:
    explicit AppFixture(AudioOutput *audio = nullptr)
        : app(std::make_unique<KeywrenApp>(audio ? *audio : m_silent))
    {
    }
    ~AppFixture() { app.reset(); }

    std::unique_ptr<KeywrenApp> app;

private:
    SilentAudioOutput m_silent;
};

// The settings window alone, with what it uses (the parameter table, the language and the
// profile stores), in a fresh working folder.
class SettingsWindowFixture : public WorkFolder
{
public:
    SettingsWindowFixture() { stores.setWindows(nullptr, nullptr, &window); }

    ParamTable params;
    Language language{params};
    ProfileStores stores;
    TFormSettings window{params, language, stores};
};

// Runs the command of a hidden menu item, which the menu keeps disabled for clicks.
inline void RunHidden(QAction *item)
{
    item->setEnabled(true);
    item->trigger();
    item->setEnabled(false);
}
