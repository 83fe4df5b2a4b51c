#include "main/StartUp.h"

#include "dialogs/app/TfmAbout.h"
#include "main/CommandGuard.h"
#include "main/TfMain.h"
#include "settings/app/TFormSettings.h"

#include <QApplication>

int RunKeywren(QApplication &app)
{
    app.setQuitOnLastWindowClosed(false);
    auto *fMain = new TfMain;
    auto *fmAbout = new TfmAbout;
    auto *formSettings = new TFormSettings;

    int exitCode = 0;
    bool endNow = false;
    RunGuarded(fMain, [&] { endNow = ProcessCommandLine(*fMain, exitCode); });
    if (!endNow) {
        fmAbout->FillAboutBox();
        fMain->show();
        exitCode = app.exec();
    }
    delete formSettings;
    delete fmAbout;
    delete fMain;
    return exitCode;
}
