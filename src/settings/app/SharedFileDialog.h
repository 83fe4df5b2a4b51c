#pragma once

#include <QString>

class QWidget;

// A file dialog (open or save, no filter, no title) that remembers the file name it last held,
// shared by the settings grid, the profile commands and the language-file command:
//     dialog.FileName = cellText;           // optional: what the dialog starts on
//     if (dialog.Execute()) use(dialog.FileName);
// GUI thread only.
class SharedFileDialog
{
public:
    enum Kind
    {
        Open,
        Save
    };

    SharedFileDialog(Kind kind, QWidget *parent) : m_kind(kind), m_parent(parent) {}

    // Shows the dialog modally on FileName. When the user confirms, FileName becomes the
    // chosen file's full path and the result is true; a cancel leaves FileName as it was.
    bool Execute();

    QString FileName;

private:
    Kind m_kind;
    QWidget *m_parent;
    QString m_lastDirectory;
};
