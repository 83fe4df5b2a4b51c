#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>

// Answers the next file dialog that opens: picks `path` and confirms, or cancels when the path
// is empty. `openedOn` receives the file the dialog showed selected when it opened.
inline void answerFileDialog(const QString &path, QString *openedOn = nullptr)
{
    QTimer::singleShot(0, [path, openedOn] {
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        if (openedOn)
            *openedOn = dialog->selectedFiles().value(0);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
    });
}
