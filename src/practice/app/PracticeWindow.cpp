/*
 * Runs one exercise at a time, from the chosen settings through playing or keying to a score and a
 * saved record. play() copies text, order and settings into m_exercise, and score() takes them out
 * again, so an exercise is scored at most once. m_playing tells whether one is running and decides
 * what the buttons, the shortcuts and stop() may do. m_data.settings follows the controls:
 * showSettings() fills them from it, takeSettings() reads them back, and showLesson() does so
 * whenever kind, order, content or lesson changes.
 */
#include "practice/app/PracticeWindow.h"

#include "main/CommandGuard.h"
#include "practice/LessonGenerator.h"
#include "practice/PracticeProgress.h"
#include "practice/WordList.h"
#include "practice/app/AccuracyChart.h"
#include "practice/app/FistReport.h"
#include "practice/app/PracticePlayer.h"
#include "practice/app/ScoreView.h"
#include "practice/app/SendingPad.h"
#include "practice/app/SendingSession.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The choices of the content box: groups of five, mixed groups, words.
struct ContentChoice
{
    ExerciseContent content;
    GroupLengths lengths;
};
// Indexed by the content box's current index, so the entries must stay in the order in which
// buildControls() adds the items.
constexpr ContentChoice ContentChoices[] = {
    {ExerciseContent::Groups, GroupLengths::Five},
    {ExerciseContent::Groups, GroupLengths::Mixed},
    {ExerciseContent::Words, GroupLengths::Five},
};

// `widget`, named `name` (the tests find the controls by name).
template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A new spin box holds 0, which setRange() lifts to `min` when that is higher: the character speed
// starts at 5.
QSpinBox *spinBox(int min, int max, const char *name)
{
    auto *box = named(new QSpinBox, name);
    box->setRange(min, max);
    return box;
}

} // namespace

PracticeWindow::PracticeWindow(PracticePlayer &player, SendingSession &sending,
                               const QString &practiceFile, const TMorseCodesArray &dictionary,
                               PracticeTexts texts, QWidget *parent)
    : QWidget(parent, Qt::Window), m_player(player), m_sending(sending), m_file(practiceFile),
      m_dictionary(dictionary), m_texts(std::move(texts))
{
    setWindowTitle(m_texts.text(ptWindowTitle));
    // Comes before the load, because a broken or unreadable file is reported in m_status.
    buildControls();
    try {
        const PracticeFile::Loaded loaded = m_file.load();
        m_data = loaded.data;
        if (!loaded.brokenKeptAs.isEmpty())
            m_status->setText(m_texts.text(ptBrokenFile).arg(loaded.problem, loaded.brokenKeptAs));
    } catch (const KeywrenError &e) {
        // Writing over a file that could not be read would lose it.
        m_canSave = false;
        m_status->setText(e.message());
    }
    // After a failed load m_data still has its defaults, and these are shown.
    showSettings();
    connect(&m_player, &PracticePlayer::finished, this, &PracticeWindow::playbackFinished);
    // The failure's message replaces the note that the exercise stopped.
    connect(&m_sending, &SendingSession::failed, this, [this] { playbackFinished(false); });
    // Qt calls directly connected slots in the order of connection, so this must stay after the
    // lambda: playbackFinished() writes its note first, then the message replaces it.
    connect(&m_sending, &SendingSession::failed, m_status, &QLabel::setText);
}

// The widgets are made without a parent; the layouts give them to the window, which then owns
// them.
void PracticeWindow::buildControls()
{
    m_kind = named(new QComboBox, "kind");
    m_kind->addItem(m_texts.text(ptCopyExercise));
    m_kind->addItem(m_texts.text(ptSendExercise));
    m_order = named(new QComboBox, "order");
    // Each item carries its order's key as data. takeSettings() stores that key and showSettings()
    // looks it up, so neither depends on the language or the item's position.
    m_order->addItem(m_texts.text(ptOrderKoch), CourseOrder::Koch);
    m_order->addItem(m_texts.text(ptOrderEnglishFrequency), CourseOrder::EnglishFrequency);
    m_order->addItem(m_texts.text(ptOrderCustom), CourseOrder::Custom);
    m_customOrder = named(new QLineEdit, "customOrder");
    // The maximum of 1 is only a start: showLesson() sets it to the lesson count of the chosen
    // order.
    m_lesson = spinBox(1, 1, "lesson");
    m_characters = named(new QLabel, "characters");
    m_content = named(new QComboBox, "content");
    for (const int id : {ptGroupsOfFive, ptMixedGroups, ptWords})
        m_content->addItem(m_texts.text(id));
    m_count = spinBox(1, 200, "count");
    m_characterSpeed = spinBox(5, 60, "characterSpeed");
    m_effectiveSpeed = spinBox(1, 60, "effectiveSpeed");
    m_ownLine = named(new QLineEdit, "ownLine");

    auto *order = new QHBoxLayout;
    order->addWidget(m_order);
    order->addWidget(m_customOrder, 1);
    auto *lesson = new QHBoxLayout;
    lesson->addWidget(m_lesson);
    lesson->addWidget(m_characters, 1);
    m_settings = new QWidget;
    m_form = new QFormLayout(m_settings);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->addRow(m_texts.text(ptExercise), m_kind);
    m_form->addRow(m_texts.text(ptCourseOrder), order);
    m_form->addRow(m_texts.text(ptLesson), lesson);
    m_form->addRow(m_texts.text(ptCount), m_count);
    m_form->addRow(QString(), m_content);
    m_form->addRow(m_texts.text(ptCharacterSpeed), m_characterSpeed);
    m_form->addRow(m_texts.text(ptEffectiveSpeed), m_effectiveSpeed);
    m_form->addRow(m_texts.text(ptOwnLine), m_ownLine);

    m_play = named(new QPushButton(m_texts.text(ptPlay)), "play");
    m_stop = named(new QPushButton(m_texts.text(ptStop)), "stop");
    m_stop->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);

    m_typed = named(new QPlainTextEdit, "typed");
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_typed->setFont(fixed);
    // Room for about five lines; the font has to be set before its height is measured.
    m_typed->setMaximumHeight(m_typed->fontMetrics().height() * 5);
    m_copyArea = new QWidget;
    auto *copyLayout = new QVBoxLayout(m_copyArea);
    copyLayout->setContentsMargins(0, 0, 0, 0);
    copyLayout->addWidget(new QLabel(m_texts.text(ptTypeWhatYouHear)));
    copyLayout->addWidget(m_typed);
    m_pad =
        named(new SendingPad(m_sending, m_texts.text(ptKeyThisText), m_texts.text(ptDecodedSoFar)),
              "sendingPad");
    m_score = named(new QPushButton(m_texts.text(ptScore)), "score");
    m_score->setEnabled(false);
    m_result = new ScoreView(m_texts);
    m_status = named(new QLabel, "status");
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_chart = named(new AccuracyChart(m_texts), "progress");
    m_chart->setMinimumHeight(140);
    m_fist = new FistReport(m_texts);
    // Hidden until showFist() shows it. A hidden widget takes no room in the layout, so the chart
    // has the full width until then.
    m_fist->hide();
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(m_chart, 1);
    pictures->addWidget(m_fist, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_settings);
    layout->addLayout(buttons);
    layout->addWidget(m_copyArea);
    layout->addWidget(m_pad);
    layout->addWidget(m_score, 0, Qt::AlignLeft);
    layout->addWidget(m_result);
    layout->addLayout(pictures, 1);
    layout->addWidget(m_status);

    // The signals are connected only now: adding the first item to a combo box changes its index,
    // and showLesson() would then use widgets not yet made.
    connect(m_play, &QPushButton::clicked, this, &PracticeWindow::play);
    connect(m_stop, &QPushButton::clicked, this, &PracticeWindow::stop);
    connect(m_score, &QPushButton::clicked, this, &PracticeWindow::score);
    connect(m_result, &ScoreView::nextLessonChosen, this, &PracticeWindow::nextLesson);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &PracticeWindow::stop);
    // F5 plays or starts, Ctrl+Enter scores once the playback or the keying has ended (while
    // keying, the two keys may be the paddles).
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, m_play,
            &QPushButton::click);
    auto *scoreKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(scoreKey, &QShortcut::activated, this, [this] {
        // score() itself accepts a sending exercise that is still running, so the shortcut needs
        // this check of its own.
        if (!m_playing)
            score();
    });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        // The result shown was of the other kind of exercise.
        clearResult();
        showKind();
    });
    for (QComboBox *box : {m_order, m_content})
        connect(box, &QComboBox::currentIndexChanged, this, &PracticeWindow::showLesson);
    // Waits for Enter or the loss of focus, so a half-typed order is not read at each keystroke.
    connect(m_customOrder, &QLineEdit::editingFinished, this, &PracticeWindow::showLesson);
    connect(m_lesson, &QSpinBox::valueChanged, this, &PracticeWindow::showLesson);
    // The effective speed is at most the characters' own.
    connect(m_characterSpeed, &QSpinBox::valueChanged, m_effectiveSpeed, &QSpinBox::setMaximum);
}

void PracticeWindow::showSettings()
{
    const PracticeSettings &s = m_data.settings;
    // Without these, setting one box would run showLesson(), and its takeSettings() would
    // overwrite the settings `s` refers to with the values of controls not yet filled.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_kind), QSignalBlocker(m_order),
                                       QSignalBlocker(m_lesson), QSignalBlocker(m_content)};
    m_kind->setCurrentIndex(s.kind == ExerciseKind::Send ? 1 : 0);
    // findData() returns -1 for an unknown order; the first item is chosen then.
    m_order->setCurrentIndex(std::max(0, m_order->findData(s.order)));
    m_customOrder->setText(s.customOrder);
    m_ownLine->setText(s.ownLine);
    // The box starts with a maximum of 1 and would cut a saved lesson 7 down to 1. showLesson()
    // later sets the order's real limit.
    m_lesson->setMaximum(std::max(m_lesson->maximum(), s.lesson));
    m_lesson->setValue(s.lesson);
    // Words are matched by content alone: saved with mixed lengths, they still select the third
    // entry.
    for (int i = 0; i < int(std::size(ContentChoices)); ++i)
        if (ContentChoices[i].content == s.content &&
            (s.content == ExerciseContent::Words || ContentChoices[i].lengths == s.lengths))
            m_content->setCurrentIndex(i);
    m_count->setValue(s.count);
    m_characterSpeed->setValue(s.speeds.character);
    // The change signal of the character speed sets this too, but not if the value stays the same:
    // with a saved speed of 5, where the box starts, the maximum would remain 60.
    m_effectiveSpeed->setMaximum(s.speeds.character);
    m_effectiveSpeed->setValue(s.speeds.effective);
    showKind();
}

// Copying shows the answer box and the effective speed, sending the pad and the own line.
void PracticeWindow::showKind()
{
    const bool send = m_kind->currentIndex() == 1;
    m_copyArea->setVisible(!send);
    m_pad->setVisible(send);
    m_form->setRowVisible(m_effectiveSpeed, !send);
    m_form->setRowVisible(m_ownLine, send);
    m_play->setText(m_texts.text(send ? ptStartSending : ptPlay));
    // Needed for a change of kind too, because the charted series is chosen by kind as well as by
    // order and lesson.
    showLesson();
}

// Copies the controls into m_data.settings but writes no file; that is left to save().
void PracticeWindow::takeSettings()
{
    PracticeSettings &s = m_data.settings;
    s.order = m_order->currentData().toString();
    s.customOrder = m_customOrder->text();
    s.lesson = m_lesson->value();
    const ContentChoice &choice = ContentChoices[std::max(0, m_content->currentIndex())];
    s.content = choice.content;
    s.lengths = choice.lengths;
    s.count = m_count->value();
    s.speeds = {m_characterSpeed->value(), m_effectiveSpeed->value()};
    s.kind = m_kind->currentIndex() == 1 ? ExerciseKind::Send : ExerciseKind::Copy;
    // Blanks are trimmed and runs of them joined, so " cq  cq " becomes "CQ CQ", and a line of
    // blanks becomes empty, which play() takes as no line at all.
    s.ownLine = m_ownLine->text().simplified().toUpper();
}

// The lesson's characters and its progress, for the order and lesson chosen.
void PracticeWindow::showLesson()
{
    takeSettings();
    m_customOrder->setVisible(m_data.settings.order == CourseOrder::Custom);
    QString error;
    const auto order = m_data.settings.courseOrder(m_dictionary, &error);
    // Without a valid order nothing can be played; the lesson's limit and the chart stay as they
    // were.
    if (!order) {
        m_characters->setText(error);
        m_play->setEnabled(false);
        return;
    }
    {
        // A lower maximum can change the value, and its signal would call this method again from
        // within itself.
        const QSignalBlocker blocker(m_lesson);
        m_lesson->setMaximum(order->lessonCount());
    }
    // Read again, since the new maximum may have lowered it: lesson 30 in an order of 20 lessons
    // is now 20.
    m_data.settings.lesson = m_lesson->value();
    const QString characters = order->lessonCharacters(m_data.settings.lesson);
    // A character without a code would be skipped in playback and then scored as missed.
    const QString unplayable = order->missingFrom(m_dictionary, m_data.settings.lesson);
    QString shown = m_texts.text(ptLessonCharacters).arg(characters);
    if (!unplayable.isEmpty())
        shown += u'\n' + m_texts.text(ptLessonNotPlayable).arg(unplayable);
    m_characters->setText(shown);
    // F5 clicks this button, and a disabled button ignores click(), so this holds back the
    // shortcut as well.
    m_play->setEnabled(!m_playing && unplayable.isEmpty());
    m_chart->setSeries(m_data.settings.lesson,
                       AccuracyOverTime(m_data.exercises, order->name(), m_data.settings.lesson,
                                        m_data.settings.kind));
}

void PracticeWindow::play()
{
    RunGuarded(this, [this] {
        // Count, speeds and own line have no slot that stores them when they change, so they are
        // read here.
        takeSettings();
        QString error;
        const auto order = m_data.settings.courseOrder(m_dictionary, &error);
        if (!order) {
            m_status->setText(error);
            return;
        }
        const LessonRequest request = m_data.settings.lessonRequest(
            *order, RecentHistory(m_data.exercises), QRandomGenerator::global()->generate());
        const bool send = m_data.settings.kind == ExerciseKind::Send;
        // An own line counts only when sending; it may stay in the settings while copying.
        const bool keyOwnLine = send && !m_data.settings.ownLine.isEmpty();
        // Holds copies, so the exercise is scored by the order and settings it was started with,
        // whatever the controls show later. `complete` starts true, and a sending exercise keeps
        // it unless the session reports a failure.
        m_exercise = Exercise{keyOwnLine ? m_data.settings.ownLine
                                         : GenerateLesson(request, BuiltInWords()).text(),
                              *order, m_data.settings};
        m_exercise->ownLine = keyOwnLine;
        // Stores the settings at the start, so they are kept even if the exercise is never scored.
        save();
        clearResult();
        // Must follow the setting of m_exercise, whose kind decides about the score button, and
        // precede the start, so that an end signalled from within start() or play() is not
        // overridden.
        setPlaying(true);
        if (send) {
            m_pad->setText(m_exercise->sent);
            m_pad->setFocus();
            m_sending.start(m_exercise->settings.speeds.character);
            return;
        }
        m_typed->clear();
        m_typed->setFocus();
        m_player.play(m_exercise->sent, m_exercise->settings.speeds);
    });
}

// Qt can also send this event when the window is minimized, which then ends the exercise too.
void PracticeWindow::hideEvent(QHideEvent *event)
{
    stop();
    QWidget::hideEvent(event);
}

void PracticeWindow::stop()
{
    // Lets Escape and hideEvent() call this at any time.
    if (!m_playing)
        return;
    if (m_exercise && m_exercise->kind() == ExerciseKind::Send) {
        // The learner ends the keying when they are done: the exercise is scored as keyed.
        m_sending.finish();
        setPlaying(false);
    } else {
        // The buttons are not changed here: the player's finished(false) leads to
        // playbackFinished(), which does it.
        m_player.stop();
    }
}

void PracticeWindow::playbackFinished(bool completed)
{
    setPlaying(false);
    // With no exercise waiting only the buttons are reset, and no note is written.
    if (!m_exercise)
        return;
    m_exercise->complete = completed;
    if (!completed)
        m_status->setText(m_texts.text(ptStopped));
}

void PracticeWindow::score()
{
    if (!m_exercise)
        return;
    const bool send = m_exercise->kind() == ExerciseKind::Send;
    // A copying exercise can be scored only after its playback has ended.
    if (m_playing && !send)
        return;
    RunGuarded(this, [this, send] {
        if (send && m_playing) {
            // Scoring ends the keying: what was decoded until now is the answer.
            m_sending.finish();
            setPlaying(false);
        }
        // Taken out before the answer is judged, so a second call returns at the top, even when
        // nothing was keyed.
        const Exercise exercise = *std::exchange(m_exercise, std::nullopt);
        m_score->setEnabled(false);
        if (send && m_sending.lengths().isEmpty() && m_sending.decoded().isEmpty()) {
            m_status->setText(m_texts.text(ptNothingKeyed));
            return;
        }
        const PracticeScore result(exercise.sent,
                                   send ? m_sending.decoded() : m_typed->toPlainText());
        ExerciseRecord record =
            ExerciseRecord::of(exercise.settings, exercise.order, result, exercise.complete,
                               QDateTime::currentDateTimeUtc());
        if (send)
            record.fist = m_fist->showFist(m_sending.lengths());
        m_data.exercises.append(record);
        m_result->showScore(result, record.kind);
        // A line of the learner's own is no lesson's exercise.
        const bool offered =
            !exercise.ownLine && OffersNextLesson(record, exercise.order.lessonCount());
        if (offered)
            m_result->offerLesson(record.lesson + 1);
        m_status->setText(offered ? m_texts.text(ptNextLessonOffered) : QString());
        // Comes after the append, so that the chart includes the new record.
        showLesson();
        // Saving is last: if it fails, the score is already on screen and the record in m_data.
        save();
    });
}

void PracticeWindow::nextLesson()
{
    // The change signal runs showLesson(), which puts the new lesson into m_data.settings before
    // save() writes it. At the last lesson the box keeps its value.
    m_lesson->setValue(m_lesson->value() + 1);
    RunGuarded(this, [this] { save(); });
}

// Settings and exercises are written together. When the file could not be read this does nothing,
// and new records last only as long as the window.
void PracticeWindow::save()
{
    if (m_canSave)
        m_file.save(m_data);
}

// Sets the buttons for both kinds: a copying exercise can be scored once playback has ended, a
// sending one also while it runs.
void PracticeWindow::setPlaying(bool playing)
{
    m_playing = playing;
    m_play->setEnabled(!playing);
    m_stop->setEnabled(playing);
    // A sending exercise is scored when the learner says they are done.
    m_score->setEnabled(m_exercise.has_value() &&
                        (!playing || m_exercise->kind() == ExerciseKind::Send));
    // The setting controls are all children of this widget, so one call locks them.
    m_settings->setEnabled(!playing);
}

// Leaves m_exercise alone: an exercise that has ended can still be scored after the kind box is
// switched, and by its own kind.
void PracticeWindow::clearResult()
{
    m_result->clear();
    m_status->clear();
    m_fist->hide();
}
