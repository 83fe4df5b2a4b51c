// The current-work file and the timed autosave.
#include "main/TfMain.h"

#include "platform/KeywrenError.h"
#include "settings/ParamTable.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextCursor>

namespace {
QString currentWorkPath()
{
    const QString path = GetParamStr(prmCurrentWorkPath);
    return path.isEmpty() ? QStringLiteral("CurrentWork.txt") : path;
}
} // namespace

void TfMain::LoadCurrentWork()
{
    const QString path = currentWorkPath();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(path));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    mText->setPlainText(text);
    mText->moveCursor(QTextCursor::End);
}

void TfMain::SaveCurrentWork()
{
    const QString path = currentWorkPath();
    QSaveFile file(path);
    QByteArray bytes = mText->toPlainText().toUtf8();
    bytes.replace("\n", "\r\n");
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw KeywrenError(QStringLiteral("Unable to create file \"%1\"").arg(path));
}

void TfMain::tAutoSaveFileTimer()
{
}
