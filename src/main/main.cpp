/*
 * Creates the Qt application and returns RunKeywren's result as exit code.
 */
#include "main/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("Keywren"));
    QApplication app(argc, argv);
    return RunKeywren(app);
}
