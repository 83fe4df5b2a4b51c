#include "practice/app/PracticeWindow.h"

#include "main/CommandGuard.h"
#include "practice/LessonGenerator.h"
#include "practice/PracticeProgress.h"
#include "practice/ScoreReport.h"
#include "practice/WordList.h"
#include "practice/app/AccuracyChart.h"
#include "practice/app/PracticePlayer.h"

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

// The error rows are cut to this many columns, after their label.
constexpr qsizetype RowWidth = 60;

// The choices of the content box: groups of five, mixed groups, words.
struct ContentChoice
{
    ExerciseContent content;
    GroupLengths lengths;
};
constexpr ContentChoice ContentChoices[] = {
    {ExerciseContent::Groups, GroupLengths::Five},
    {ExerciseContent::Groups, GroupLengths::Mixed},
    {ExerciseContent::Words, GroupLengths::Five},
};

QSpinBox *spinBox(int min, int max, const char *name)
{
    auto *box = new QSpinBox;
    box->setRange(min, max);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

PracticeWindow::PracticeWindow(PracticePlayer &player, const QString &practiceFile,
                               const TMorseCodesArray &dictionary, PracticeTexts texts,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_player(player), m_file(practiceFile), m_dictionary(dictionary),
      m_texts(std::move(texts))
{
    setWindowTitle(m_texts.text(ptWindowTitle));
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
    showSettings();
    connect(&m_player, &PracticePlayer::finished, this, &PracticeWindow::playbackFinished);
}

void PracticeWindow::buildControls()
{
    m_order = new QComboBox;
    m_order->setObjectName(QStringLiteral("order"));
    m_order->addItem(m_texts.text(ptOrderKoch), CourseOrder::Koch);
    m_order->addItem(m_texts.text(ptOrderEnglishFrequency), CourseOrder::EnglishFrequency);
    m_order->addItem(m_texts.text(ptOrderCustom), CourseOrder::Custom);
    m_customOrder = new QLineEdit;
    m_customOrder->setObjectName(QStringLiteral("customOrder"));
    m_lesson = spinBox(1, 1, "lesson");
    m_characters = new QLabel;
    m_characters->setObjectName(QStringLiteral("characters"));
    m_content = new QComboBox;
    m_content->setObjectName(QStringLiteral("content"));
    for (const int id : {ptGroupsOfFive, ptMixedGroups, ptWords})
        m_content->addItem(m_texts.text(id));
    m_count = spinBox(1, 200, "count");
    m_characterSpeed = spinBox(5, 60, "characterSpeed");
    m_effectiveSpeed = spinBox(1, 60, "effectiveSpeed");

    auto *order = new QHBoxLayout;
    order->addWidget(m_order);
    order->addWidget(m_customOrder, 1);
    auto *lesson = new QHBoxLayout;
    lesson->addWidget(m_lesson);
    lesson->addWidget(m_characters, 1);
    auto *form = new QFormLayout;
    form->addRow(m_texts.text(ptCourseOrder), order);
    form->addRow(m_texts.text(ptLesson), lesson);
    form->addRow(m_texts.text(ptCount), m_count);
    form->addRow(QString(), m_content);
    form->addRow(m_texts.text(ptCharacterSpeed), m_characterSpeed);
    form->addRow(m_texts.text(ptEffectiveSpeed), m_effectiveSpeed);

    m_play = new QPushButton(m_texts.text(ptPlay));
    m_play->setObjectName(QStringLiteral("play"));
    m_stop = new QPushButton(m_texts.text(ptStop));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_play);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);

    m_typed = new QPlainTextEdit;
    m_typed->setObjectName(QStringLiteral("typed"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_typed->setFont(fixed);
    m_typed->setMaximumHeight(m_typed->fontMetrics().height() * 5);
    m_score = new QPushButton(m_texts.text(ptScore));
    m_score->setObjectName(QStringLiteral("score"));
    m_score->setEnabled(false);
    m_accuracy = new QLabel;
    m_accuracy->setObjectName(QStringLiteral("accuracy"));
    QFont bold = m_accuracy->font();
    bold.setBold(true);
    m_accuracy->setFont(bold);
    m_errors = new QLabel;
    m_errors->setObjectName(QStringLiteral("errors"));
    m_errors->setFont(fixed);
    m_errors->setTextFormat(Qt::PlainText);
    m_errors->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_confusions = new QLabel;
    m_confusions->setObjectName(QStringLiteral("confusions"));
    m_confusions->setTextFormat(Qt::PlainText);
    m_nextLesson = new QPushButton;
    m_nextLesson->setObjectName(QStringLiteral("nextLesson"));
    m_nextLesson->hide();
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_chart = new AccuracyChart(m_texts);
    m_chart->setObjectName(QStringLiteral("progress"));
    m_chart->setMinimumHeight(140);

    auto *result = new QHBoxLayout;
    result->addWidget(m_accuracy);
    result->addStretch(1);
    result->addWidget(m_nextLesson);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(m_texts.text(ptTypeWhatYouHear)));
    layout->addWidget(m_typed);
    layout->addWidget(m_score, 0, Qt::AlignLeft);
    layout->addLayout(result);
    layout->addWidget(m_errors);
    layout->addWidget(m_confusions);
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_status);

    connect(m_play, &QPushButton::clicked, this, &PracticeWindow::play);
    connect(m_stop, &QPushButton::clicked, this, &PracticeWindow::stop);
    connect(m_score, &QPushButton::clicked, this, &PracticeWindow::score);
    connect(m_nextLesson, &QPushButton::clicked, this, &PracticeWindow::nextLesson);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &PracticeWindow::stop);
    for (QComboBox *box : {m_order, m_content})
        connect(box, &QComboBox::currentIndexChanged, this, &PracticeWindow::showLesson);
    connect(m_customOrder, &QLineEdit::editingFinished, this, &PracticeWindow::showLesson);
    connect(m_lesson, &QSpinBox::valueChanged, this, &PracticeWindow::showLesson);
    // The effective speed is at most the characters' own.
    connect(m_characterSpeed, &QSpinBox::valueChanged, m_effectiveSpeed, &QSpinBox::setMaximum);
}

void PracticeWindow::showSettings()
{
    const PracticeSettings &s = m_data.settings;
    const QSignalBlocker blockers[] = {QSignalBlocker(m_order), QSignalBlocker(m_lesson),
                                       QSignalBlocker(m_content)};
    m_order->setCurrentIndex(std::max(0, m_order->findData(s.order)));
    m_customOrder->setText(s.customOrder);
    m_lesson->setMaximum(std::max(m_lesson->maximum(), s.lesson));
    m_lesson->setValue(s.lesson);
    for (int i = 0; i < int(std::size(ContentChoices)); ++i)
        if (ContentChoices[i].content == s.content &&
            (s.content == ExerciseContent::Words || ContentChoices[i].lengths == s.lengths))
            m_content->setCurrentIndex(i);
    m_count->setValue(s.count);
    m_characterSpeed->setValue(s.speeds.character);
    m_effectiveSpeed->setMaximum(s.speeds.character);
    m_effectiveSpeed->setValue(s.speeds.effective);
    showLesson();
}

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
    s.kind = ExerciseKind::Copy;
}

// The lesson's characters and its progress, for the order and lesson chosen.
void PracticeWindow::showLesson()
{
    takeSettings();
    m_customOrder->setVisible(m_data.settings.order == CourseOrder::Custom);
    QString error;
    const auto order = m_data.settings.courseOrder(m_dictionary, &error);
    if (!order) {
        m_characters->setText(error);
        m_play->setEnabled(false);
        return;
    }
    {
        const QSignalBlocker blocker(m_lesson);
        m_lesson->setMaximum(order->lessonCount());
    }
    m_data.settings.lesson = m_lesson->value();
    const QString characters = order->lessonCharacters(m_data.settings.lesson);
    // A character without a code would be skipped in playback and then scored as missed.
    QString unplayable;
    for (const QChar c : order->missingFrom(m_dictionary))
        if (characters.contains(c))
            unplayable += c;
    QString shown = m_texts.text(ptLessonCharacters).arg(characters);
    if (!unplayable.isEmpty())
        shown += u'\n' + m_texts.text(ptLessonNotPlayable).arg(unplayable);
    m_characters->setText(shown);
    m_play->setEnabled(!m_playing && unplayable.isEmpty());
    m_chart->setSeries(m_data.settings.lesson,
                       AccuracyOverTime(m_data.exercises, order->name(), m_data.settings.lesson,
                                        ExerciseKind::Copy));
}

void PracticeWindow::play()
{
    RunGuarded(this, [this] {
        takeSettings();
        QString error;
        const auto order = m_data.settings.courseOrder(m_dictionary, &error);
        if (!order) {
            m_status->setText(error);
            return;
        }
        const LessonRequest request = m_data.settings.lessonRequest(
            *order, RecentHistory(m_data.exercises), QRandomGenerator::global()->generate());
        m_exercise =
            Exercise{GenerateLesson(request, BuiltInWords()).text(), *order, m_data.settings};
        save();
        clearResult();
        m_typed->clear();
        m_typed->setFocus();
        setPlaying(true);
        m_player.play(m_exercise->sent, m_exercise->settings.speeds);
    });
}

void PracticeWindow::hideEvent(QHideEvent *event)
{
    stop();
    QWidget::hideEvent(event);
}

void PracticeWindow::stop()
{
    if (m_playing)
        m_player.stop();
}

void PracticeWindow::playbackFinished(bool completed)
{
    setPlaying(false);
    if (!m_exercise)
        return;
    m_exercise->complete = completed;
    if (!completed)
        m_status->setText(m_texts.text(ptStopped));
}

void PracticeWindow::score()
{
    if (!m_exercise || m_playing)
        return;
    RunGuarded(this, [this] {
        const Exercise exercise = *std::exchange(m_exercise, std::nullopt);
        m_score->setEnabled(false);
        const PracticeScore result(exercise.sent, m_typed->toPlainText());
        ExerciseRecord record;
        record.when = QDateTime::currentDateTimeUtc();
        record.kind = ExerciseKind::Copy;
        record.order = exercise.order.name();
        record.lesson = exercise.settings.lesson;
        record.characters = exercise.order.lessonCharacters(record.lesson);
        record.speeds = exercise.settings.speeds;
        record.complete = exercise.complete;
        record.takeScore(result);
        m_data.exercises.append(record);

        const int permille = result.accuracyPermille();
        m_accuracy->setText(
            m_texts.text(ptAccuracy)
                .arg(QStringLiteral("%1.%2").arg(permille / 10).arg(permille % 10)));
        const QString sentLabel = m_texts.text(ptSentRow);
        const QString typedLabel = m_texts.text(ptTypedRow);
        const qsizetype labelWidth = std::max(sentLabel.size(), typedLabel.size()) + 2;
        QStringList rows;
        if (result.errors() > 0)
            for (const ErrorRows &piece : ScoreErrorRows(result, RowWidth))
                rows << sentLabel.leftJustified(labelWidth) + piece.sent
                     << typedLabel.leftJustified(labelWidth) + piece.received
                     << QString(labelWidth, u' ') + piece.marks;
        m_errors->setText(rows.join(u'\n'));
        QStringList confusions;
        for (const Confusion &c : result.confusions())
            confusions << ConfusionText(c, ExerciseKind::Copy, m_texts);
        m_confusions->setText(confusions.join(u'\n'));
        const bool offered = OffersNextLesson(record, exercise.order.lessonCount());
        m_nextLesson->setText(m_texts.text(ptNextLesson).arg(record.lesson + 1));
        m_nextLesson->setVisible(offered);
        m_status->setText(offered ? m_texts.text(ptNextLessonOffered) : QString());
        showLesson();
        save();
    });
}

void PracticeWindow::nextLesson()
{
    m_lesson->setValue(m_lesson->value() + 1);
    m_nextLesson->hide();
    RunGuarded(this, [this] { save(); });
}

void PracticeWindow::save()
{
    if (m_canSave)
        m_file.save(m_data);
}

void PracticeWindow::setPlaying(bool playing)
{
    m_playing = playing;
    m_play->setEnabled(!playing);
    m_stop->setEnabled(playing);
    m_score->setEnabled(!playing && m_exercise.has_value());
    for (QWidget *w : std::initializer_list<QWidget *>{m_order, m_customOrder, m_lesson, m_content,
                                                       m_count, m_characterSpeed, m_effectiveSpeed})
        w->setEnabled(!playing);
}

void PracticeWindow::clearResult()
{
    for (QLabel *label : {m_accuracy, m_errors, m_confusions, m_status})
        label->clear();
    m_nextLesson->hide();
}
