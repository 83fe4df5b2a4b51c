#pragma once

#include "listen/ListenTexts.h"
#include "listen/MorseListener.h"

#include <QWidget>

class LiveListening;
class ParamTable;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class WaterfallView;

// The listening window: the waterfall of what is heard, the decoded text (selectable,
// copyable, savable), the speed, the signal-to-noise ratio and the input's level, and Start and
// Stop of listening, which runs beside the telegraph. It listens to the source and at the
// pitch the settings name (rows 24 and 25) as they are at Start; a click on the waterfall picks
// a signal, a double click follows the strongest again. Closing the window stops listening.
// GUI thread only.
class ListeningWindow : public QWidget
{
    Q_OBJECT
public:
    ListeningWindow(LiveListening &listening, ParamTable &params, QWidget *parent = nullptr);

    void setTexts(const ListenTexts &texts);
    // Shows the window and brings it to the front.
    void open();
    void startListening();
    void stopListening();
    QString decodedText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void retranslate();
    void showStatus(const ListenStatus &status, double inputDb);
    // Adds decoded text at the end, a new line at the first word space after LineChars.
    void addText(QString text);
    void save();
    void say(const QString &line);

    LiveListening &m_listening;
    ParamTable &m_params;
    ListenTexts m_texts;
    QString m_sourceName;
    WaterfallView *m_waterfall;
    QPlainTextEdit *m_text;
    QLabel *m_speed, *m_snr, *m_pitch, *m_hint, *m_notice, *m_levelName;
    QProgressBar *m_level;
    QPushButton *m_startStop, *m_save, *m_clear;
    qint64 m_heard = 0; // what was heard since Start, a tenth of a second each
};
