// Key input, the Start/Stop command and the conversions of the main window.
#include "main/TfMain.h"

#include <QEvent>
#include <QShowEvent>

void TfMain::FormKeyDown(int key)
{
    Q_UNUSED(key);
}

void TfMain::FormKeyUp(int key)
{
    Q_UNUSED(key);
}

void TfMain::FocusLost()
{
}

void TfMain::miStartClick()
{
}

void TfMain::miConvertTextToMorseClick()
{
}

void TfMain::miConvertMorseToTextClick()
{
}

bool TfMain::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}

void TfMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
}
