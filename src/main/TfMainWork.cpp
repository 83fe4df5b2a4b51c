// The current-work file and the timed autosave.
#include "main/TfMain.h"

#include "main/CommandGuard.h"
#include "main/HeldKeyGuard.h"
#include "platform/KeywrenError.h"
#include "settings/ParamTable.h"
#include "work/AutoSaveName.h"
#include "work/WorkFileText.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextCursor>
#include <QTimer>

namespace {

constexpr int MaxBackupNames = 100;

QString currentWorkPath(ParamTable &params)
{
    const QString path = params.GetParamStr(prmCurrentWorkPath);
    return path.isEmpty() ? QStringLiteral("CurrentWork.txt") : path;
}

[[noreturn]] void unableToCreate(const QString &path)
{
    throw KeywrenError(QStringLiteral("Unable to create file \"%1\"").arg(path));
}

// The memo's text with lines separated by "\n". Unlike toPlainText() this keeps no-break
// spaces as they are, so a loaded file is saved back byte for byte.
QString memoText(const QPlainTextEdit *memo)
{
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Replaces the file's content as a whole: a failure mid-write leaves the old file intact.
void writeWorkFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        unableToCreate(path);
}

// A name is taken by anything that is there: a file, a folder, even a link to nothing.
bool nameTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Creates a file that did not exist before and writes the bytes into it. Returns false,
// without touching anything, when the name is already taken. The creation itself is the
// existence test, so there is no moment in which another writer can slip in between, and a
// link planted under the name is never followed.
bool createNewFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (nameTaken(path))
            return false;
        unableToCreate(path);
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove(); // no half-written autosave is left behind
        unableToCreate(path);
    }
    file.close();
    return true;
}

// Copies the original under "<path>.bak" (or "<path>.<n>.bak" when that holds something else)
// and returns the backup's name. An identical backup from an earlier run is reused.
QString keepBackup(const QString &path, const QByteArray &bytes)
{
    for (int n = 0; n < MaxBackupNames; ++n) {
        const QString backup =
            n == 0 ? path + QStringLiteral(".bak") : QStringLiteral("%1.%2.bak").arg(path).arg(n);
        if (QFileInfo::exists(backup)) {
            QFile existing(backup);
            if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
                return backup;
            continue;
        }
        QSaveFile file(backup);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            unableToCreate(backup);
        return backup;
    }
    unableToCreate(path + QStringLiteral(".bak"));
}

} // namespace

void TfMain::LoadCurrentWork()
{
    // Text typed or keyed since the last load or save goes first to the file it was loaded
    // from or saved to, not to a newly entered path (that is the file about to be read).
    if (!LastWorkPath.isEmpty() && memoText(m_ui.mText) != LastWorkText) {
        const QString text = memoText(m_ui.mText);
        writeWorkFile(LastWorkPath, EncodeWorkText(text));
        LastWorkText = text;
    }

    const QString path = currentWorkPath(m_params);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        LastWorkPath = path;
        LastWorkText = memoText(m_ui.mText);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeywrenError(QStringLiteral("Unable to open file \"%1\"").arg(path));
    const QByteArray bytes = file.readAll();
    file.close();

    // A file in another encoding would be rewritten with replacement characters at the next
    // save: keep the original first, and say so once.
    QString notice;
    if (!IsValidUtf8(bytes)) {
        const QString key =
            info.absoluteFilePath() + u'|' +
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        if (!BackedUpWorkFiles.contains(key)) {
            const QString backup = keepBackup(path, bytes);
            BackedUpWorkFiles << key;
            notice =
                QStringLiteral("The file \"%1\" is not UTF-8 text. Its original content has been "
                               "kept in \"%2\".")
                    .arg(path, backup);
        }
    }

    m_ui.mText->setPlainText(DecodeWorkText(bytes));
    m_ui.mText->moveCursor(QTextCursor::End);
    LastWorkPath = path;
    LastWorkText = memoText(m_ui.mText);

    if (!notice.isEmpty()) {
        // Not modal: the apply step that loads the work goes on.
        auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(),
                                    notice, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("WorkBackupNotice"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        GuardAgainstHeldKeys(box);
        box->show();
    }
}

void TfMain::SaveCurrentWork()
{
    const QString path = currentWorkPath(m_params);
    const QString text = memoText(m_ui.mText);
    writeWorkFile(path, EncodeWorkText(text));
    LastWorkPath = path;
    LastWorkText = text;
}

void TfMain::tAutoSaveFileTimer()
{
    // While the error box of a failed autosave is open, the timer holds.
    if (AutoSaveErrorOpen)
        return;
    const QString pattern = m_params.GetParamStr(prmUserDataFileName);
    if (pattern.isEmpty())
        return;
    const QByteArray bytes = EncodeWorkText(memoText(m_ui.mText));
    try {
        // Exclusive creation never replaces a file; a name taken in the meantime (another
        // autosave in the same millisecond) just moves on to the next unique name.
        ClaimAutoSaveName(pattern, m_params.GetParamStr(prmTimeStampFormat),
                          QDateTime::currentDateTime(),
                          [&bytes](const QString &name) { return createNewFile(name, bytes); });
    } catch (const KeywrenError &e) {
        // One box at a time: the timer stops while it is open and starts again, for a full
        // interval, when it is closed. An apply step run meanwhile has set the timer itself;
        // an interval of 0 keeps it off.
        const bool wasActive = m_ui.tAutoSaveFile->isActive();
        m_ui.tAutoSaveFile->stop();
        AutoSaveErrorOpen = true;
        ShowErrorReport(this, e.message());
        AutoSaveErrorOpen = false;
        if (wasActive && !m_ui.tAutoSaveFile->isActive() &&
            m_params.GetParamInt(prmAutoSaveInterval) > 0)
            m_ui.tAutoSaveFile->start();
    }
}
