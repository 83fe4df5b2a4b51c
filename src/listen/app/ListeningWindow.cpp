/*
 * Shows what LiveListening hears and lets the user steer it. Start reads the source and pitch from
 * the parameter table and passes them on; decoded text, status and notices come back as signals
 * that end in addText, showStatus and say. Those signals can be emitted on the source's thread,
 * and since the window is their receiver, Qt runs the handlers on the GUI thread, where widgets
 * may be touched. Whether listening runs is asked of LiveListening each time; the window keeps no
 * flag of its own, only the button's label, which startListening and stopListening change.
 */
#include "listen/app/ListeningWindow.h"

#include "listen/app/LiveListening.h"
#include "listen/app/WaterfallView.h"
#include "settings/ParamIds.h"
#include "settings/ParamTable.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The level meter's range: from the noise of a quiet input to full scale.
constexpr int MeterLowDb = -80;
// A word space after this many characters of a line starts a new line. The text edit lays out
// a whole paragraph again for every character added, so one paragraph that grows for as long as
// one listens would cost more with every character.
constexpr int LineChars = 64;
// The figures and the meter change with every third of what is heard (every 0.3 s of sound):
// readable, and each change lays their labels out again (the waterfall moves every 0.1 s).
constexpr int StatusEvery = 3;

// Hands the widget back, so that a member can be created and named within one initializer.
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The widgets are children of the window and are deleted with it. The listening object and the
// parameter table are held by reference and must outlive it.
ListeningWindow::ListeningWindow(LiveListening &listening, ParamTable &params, QWidget *parent)
    : QWidget(parent, Qt::Window), m_listening(listening), m_params(params),
      m_waterfall(named(new WaterfallView(LiveListening::WaterfallColumns, this), "waterfall")),
      m_text(named(new QPlainTextEdit(this), "text")), m_speed(named(new QLabel(this), "speed")),
      m_snr(named(new QLabel(this), "snr")), m_pitch(named(new QLabel(this), "pitch")),
      m_hint(named(new QLabel(this), "hint")), m_notice(named(new QLabel(this), "notice")),
      m_levelName(new QLabel(this)), m_level(named(new QProgressBar(this), "level")),
      m_startStop(named(new QPushButton(this), "startStop")),
      m_save(named(new QPushButton(this), "save")), m_clear(named(new QPushButton(this), "clear"))
{
    m_text->setReadOnly(true);
    // Text only ever comes; an undo history of every character would grow for as long as one
    // listens.
    m_text->setUndoRedoEnabled(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The meter works in whole decibels, its right end being full scale.
    m_level->setRange(MeterLowDb, 0);
    m_level->setTextVisible(false);
    m_hint->setWordWrap(true);

    auto *figures = new QGridLayout;
    figures->addWidget(m_pitch, 0, 0);
    figures->addWidget(m_speed, 0, 1);
    figures->addWidget(m_snr, 0, 2);
    figures->addWidget(m_levelName, 1, 0);
    figures->addWidget(m_level, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_startStop);
    buttons->addStretch();
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_waterfall, 2);
    layout->addWidget(m_hint);
    layout->addLayout(figures);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_notice);
    layout->addLayout(buttons);
    resize(560, 480);
    // The keyboard goes through the text, then the buttons as they stand.
    setTabOrder(m_text, m_startStop);
    setTabOrder(m_startStop, m_clear);
    setTabOrder(m_clear, m_save);

    // One button does both jobs; what a click means is decided from the running state at that
    // moment, not from the label.
    connect(m_startStop, &QPushButton::clicked, this,
            [this] { m_listening.running() ? stopListening() : startListening(); });
    connect(m_clear, &QPushButton::clicked, m_text, &QPlainTextEdit::clear);
    connect(m_save, &QPushButton::clicked, this, &ListeningWindow::save);
    // A click on the waterfall while nothing runs is dropped: the pitch for the next Start comes
    // from the settings.
    connect(m_waterfall, &WaterfallView::pitchPicked, this, [this](double hz) {
        if (m_listening.running())
            m_listening.pickPitch(hz);
    });
    // Zero asks for the strongest signal. The first press of a double click has already sent
    // pitchPicked, and this later request replaces that pick.
    connect(m_waterfall, &WaterfallView::strongestAsked, this, [this] {
        if (m_listening.running())
            m_listening.pickPitch(0);
    });
    connect(&m_listening, &LiveListening::textDecoded, this, &ListeningWindow::addText);
    connect(
        &m_listening, &LiveListening::heard, this,
        [this](const QList<float> &rows, int rowCount, const ListenStatus &status, double inputDb) {
            m_waterfall->addRows(rows, rowCount);
            // The count is tested before it is raised, so the first batch after Start shows its
            // figures at once, then the fourth, the seventh and so on.
            if (m_heard++ % StatusEvery == 0)
                showStatus(status, inputDb);
        });
    connect(&m_listening, &LiveListening::notice, this, &ListeningWindow::say);
    retranslate();
    showStatus({}, MeterLowDb);
}

void ListeningWindow::setTexts(const ListenTexts &texts)
{
    m_texts = texts;
    retranslate();
}

// Sets the fixed labels only; the figures and the notice line use the texts in force when they are
// next written. The button's word follows the running state, so changing the language while
// listening still leaves Stop on it.
void ListeningWindow::retranslate()
{
    setWindowTitle(m_texts.text(ltWindowTitle));
    m_startStop->setText(m_texts.text(m_listening.running() ? ltStop : ltStart));
    m_save->setText(m_texts.text(ltSave));
    m_clear->setText(m_texts.text(ltClear));
    m_hint->setText(m_texts.text(ltPickHint));
    m_levelName->setText(m_texts.text(ltLevel));
}

void ListeningWindow::open()
{
    show();
    raise();
    activateWindow();
    // With the focus on this button, the space bar can start listening straight away.
    m_startStop->setFocus();
}

// The settings are read anew at each start, so a change made while listening takes effect at the
// next one.
void ListeningWindow::startListening()
{
    m_sourceName = m_params.GetParamStr(prmListenSource).trimmed();
    const int pitch = m_params.GetParamInt(prmListenPitch);
    QString error;
    m_heard = 0;
    if (!m_listening.start(m_sourceName, pitch, error)) {
        // LiveListening reports a missing source with exactly this English line, which is swapped
        // here for the translated text. The two strings must stay equal; other errors are shown as
        // they come.
        say(error == QLatin1String("no live sound in this build") ? m_texts.text(ltNoLive) : error);
        return;
    }
    // An empty name means the default input, which gets a text of its own in the notice.
    say(m_texts.text(ltListeningTo)
            .arg(m_sourceName.isEmpty() ? m_texts.text(ltDefaultSource) : m_sourceName));
    m_startStop->setText(m_texts.text(ltStop));
}

// Nothing here clears the decoded text, the figures or the waterfall, so they can still be read,
// and the text saved, after listening ends.
void ListeningWindow::stopListening()
{
    m_listening.stop();
    m_startStop->setText(m_texts.text(ltStart));
    say(m_texts.text(ltStopped));
}

void ListeningWindow::addText(QString text)
{
    // The last line's length, without its paragraph end.
    int lineLength = m_text->document()->lastBlock().length() - 1;
    // With 62 characters on the line, "AB CD" brings the count to 64 at B; the space then becomes
    // a line break and C starts again from 1. Only a space is ever replaced, so a long word runs
    // past the limit unbroken.
    for (QChar &c : text) {
        if (c == QLatin1Char(' ') && lineLength >= LineChars) {
            c = QLatin1Char('\n');
            lineLength = 0;
        } else {
            ++lineLength;
        }
    }
    // A cursor of its own does the inserting; going through the widget's cursor would replace
    // whatever the user has selected.
    QTextCursor end(m_text->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // This scrolls to the widget's own cursor. While that stands at the end, it moves along with
    // the inserted text and the view follows; once the user puts it further up, the view keeps to
    // that place.
    m_text->ensureCursorVisible();
}

QString ListeningWindow::decodedText() const
{
    return m_text->toPlainText();
}

void ListeningWindow::showStatus(const ListenStatus &status, double inputDb)
{
    m_waterfall->setPitch(status.pitch);
    // A pitch of zero means that none has been found yet.
    m_pitch->setText(status.pitch > 0 ? m_texts.text(ltPitch).arg(std::lround(status.pitch))
                                      : m_texts.text(ltFindingPitch));
    m_speed->setText(status.wpm > 0 ? m_texts.text(ltSpeed).arg(status.wpm, 0, 'f', 1) : QString());
    // The ratio is a difference of decibels: a level of -20 over noise of -45 shows 25.0. It is
    // blank whenever the speed is, as there is then no decoded signal to measure.
    m_snr->setText(status.wpm > 0
                       ? m_texts.text(ltSnr).arg(status.levelDb - status.noiseDb, 0, 'f', 1)
                       : QString());
    // QProgressBar ignores a value outside its range, so without the clamp silence, which arrives
    // as -200, would leave the bar at its last level.
    m_level->setValue(std::clamp(int(std::lround(inputDb)), MeterLowDb, 0));
}

void ListeningWindow::say(const QString &line)
{
    m_notice->setText(line);
}

void ListeningWindow::save()
{
    const QString path = QFileDialog::getSaveFileName(this, m_texts.text(ltSaveTitle), QString(),
                                                      QStringLiteral("*.txt"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    // The steps run in this order and stop at the first failure. An empty text writes 0 bytes,
    // which is a success; only a negative count is an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(decodedText().toUtf8()) < 0 ||
        !file.commit())
        say(m_texts.text(ltSaveFailed).arg(path, file.errorString()));
}

void ListeningWindow::closeEvent(QCloseEvent *event)
{
    // Closing by itself only hides the window, and the source would go on running behind it.
    if (m_listening.running())
        stopListening();
    QWidget::closeEvent(event);
}
