#include "dialogs/app/TfmAbout.h"
#include "main/StartUp.h"
#include "main/TfMain.h"
#include "settings/app/TFormSettings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("Keywren"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keywren"));
    QApplication app(argc, argv);
    return RunKeywren(app);
}
