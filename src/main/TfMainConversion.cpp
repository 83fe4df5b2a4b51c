// The conversions of the memo between text and Morse notation.
#include "main/TfMain.h"

#include "platform/app/BusyCursor.h"
#include "settings/app/ProfileStores.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

void TfMain::miConvertTextToMorseClick()
{
    runConversion(&TextToMorse);
}

void TfMain::miConvertMorseToTextClick()
{
    runConversion(&MorseToText);
}

void TfMain::runConversion(Conversion convert)
{
    // A conversion lets events run; a second one started from them would interleave with it.
    if (m_conversionRunning)
        return;
    // The busy cursor and the disabled Start command, restored on every way out; a close asked
    // for meanwhile comes once the result is in.
    struct Guard
    {
        TfMain &window;
        BusyCursor busy;
        explicit Guard(TfMain &w) : window(w) { window.m_conversionRunning = true; }
        ~Guard()
        {
            window.m_menu.miStart->setEnabled(true);
            window.m_conversionRunning = false;
            if (window.m_closeAfterConversion) {
                window.m_closeAfterConversion = false;
                QTimer::singleShot(0, &window, &QWidget::close);
            }
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
    } guard(*this);
    m_stores.SaveSettingsWindowStore();
    m_menu.miStart->setEnabled(false);
    QString text = m_ui.mText->toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    // The conversion reads its own copy (implicitly shared, so free): a dictionary reload or
    // the close handler emptying the dictionary while events run cannot change it.
    const TMorseCodesArray dictionary = m_dictionary;
    const QByteArray result =
        convert(text.toUtf8(), dictionary, [] { QCoreApplication::processEvents(); });
    // A dictionary that holds none of the memo's characters (or is empty) would turn the text
    // into blanks: the memo keeps its text instead.
    if (QString::fromUtf8(result).trimmed().isEmpty() && !text.trimmed().isEmpty())
        return;
    // One edit of the document, so Ctrl+Z brings the text back.
    QTextCursor cursor(m_ui.mText->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(QString::fromUtf8(result));
    cursor.endEditBlock();
    m_ui.mText->setTextCursor(cursor);
}
