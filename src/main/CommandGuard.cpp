/*
 * Turns an exception thrown by a command into a modal error box and a false result.
 */
#include "main/CommandGuard.h"

#include "main/HeldKeyGuard.h"
#include "settings/ProgramInfo.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorReport(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ProgramInfo::ProductName, message, QMessageBox::Ok,
                    parent);
    // Without this Qt would guess the format, and a message containing markup characters could be
    // rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    GuardAgainstHeldKeys(&box);
    box.exec();
}

bool RunGuarded(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const KeywrenError &e) {
        ShowErrorReport(parent, e.message());
    } catch (const std::exception &e) {
        ShowErrorReport(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}
