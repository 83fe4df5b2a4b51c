// The Check Update command.
#include "main/TfMain.h"

#include "dialogs/UpdateQuery.h"
#include "dialogs/app/UpdateCheck.h"
#include "localization/UIStrings.h"
#include "main/HeldKeyGuard.h"

#include <QMessageBox>

void TfMain::miCheckUpdateClick()
{
    const QString result = QueryUpdate(BuildUpdateQuery());
    const UpdateMessage message = ChooseUpdateMessage(result);
    if (message.kind == UpdateMessage::None)
        return;
    const QMessageBox::Icon icon = message.kind == UpdateMessage::ConnectionError
                                       ? QMessageBox::Critical
                                       : QMessageBox::Information;
    QMessageBox box(icon, GetUIString(uiUpdateInfo), message.text, QMessageBox::Ok, this);
    // The text comes from the update server: never let it be read as rich text.
    box.setTextFormat(Qt::PlainText);
    GuardAgainstHeldKeys(&box);
    box.exec();
}
