#pragma once

#include "main/KeywrenApp.h"
#include "platform/AudioOutput.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

// The program's objects and windows as start-up makes them (KeywrenApp), in a fresh temporary
// working folder, on the player the test gives (a silent one by default). Destroying it
// destroys the windows first, then goes back to the folder the test ran in.
class AppFixture
{
public:
    explicit AppFixture(AudioOutput *audio = nullptr) : m_oldCwd(QDir::currentPath())
    {
        QDir::setCurrent(dir.path());
        app = std::make_unique<KeywrenApp>(audio ? *audio : m_silent);
    }
    ~AppFixture()
    {
        app.reset();
        QDir::setCurrent(m_oldCwd);
    }
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<KeywrenApp> app;

private:
    QString m_oldCwd;
    SilentAudioOutput m_silent;
};

// Runs the command of a hidden menu item, which the menu keeps disabled for clicks.
inline void RunHidden(QAction *item)
{
    item->setEnabled(true);
    item->trigger();
    item->setEnabled(false);
}
