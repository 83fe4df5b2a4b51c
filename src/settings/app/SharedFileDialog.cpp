#include "settings/app/SharedFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

bool SharedFileDialog::Execute()
{
    QFileDialog dialog(m_parent);
    dialog.setObjectName(m_kind == Open ? QStringLiteral("OpenDialog1")
                                        : QStringLiteral("SaveDialog1"));
    if (m_kind == Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Choosing a name (a work file, a profile) is not yet writing it.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The dialog starts in the folder of the name it holds (a relative name from the current
    // folder, where the program resolves it too); with no name, where it was last used.
    if (!FileName.isEmpty()) {
        const QFileInfo start(FileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    } else if (!m_lastDirectory.isEmpty()) {
        dialog.setDirectory(m_lastDirectory);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    m_lastDirectory = QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
    return true;
}
