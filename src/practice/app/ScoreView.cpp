/*
 * Shows a score as a percentage, rows that set the errors against the text, and a list of
 * confusions, and holds the button offering the next lesson. showScore() does not touch that
 * button: offerLesson() shows it, and clear() or a click hides it. The view only signals the
 * click; changing the lesson is up to the listener.
 */
#include "practice/app/ScoreView.h"

#include "practice/PracticeScore.h"
#include "practice/ScoreReport.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The error rows are cut to this many columns, after their label.
constexpr qsizetype RowWidth = 60;

// Plain text, so that a typed "<" appears as itself and is not read as markup.
QLabel *label(const char *name)
{
    auto *l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

ScoreView::ScoreView(PracticeTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts))
{
    m_accuracy = label("accuracy");
    QFont bold = m_accuracy->font();
    bold.setBold(true);
    m_accuracy->setFont(bold);
    m_errors = label("errors");
    // The rows are aligned with spaces, which needs characters of equal width.
    m_errors->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_errors->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_confusions = label("confusions");
    m_nextLesson = new QPushButton;
    m_nextLesson->setObjectName(QStringLiteral("nextLesson"));
    m_nextLesson->hide();
    connect(m_nextLesson, &QPushButton::clicked, this, [this] {
        // Hidden before the signal, so a listener that offers another lesson at once keeps its
        // button visible.
        m_nextLesson->hide();
        emit nextLessonChosen();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(m_accuracy);
    top->addStretch(1);
    top->addWidget(m_nextLesson);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_errors);
    layout->addWidget(m_confusions);
}

void ScoreView::showScore(const PracticeScore &score, ExerciseKind kind)
{
    const int permille = score.accuracyPermille();
    // Whole-number division and remainder give one decimal: 876 becomes "87.6".
    m_accuracy->setText(m_texts.text(ptAccuracy)
                            .arg(QStringLiteral("%1.%2").arg(permille / 10).arg(permille % 10)));
    const bool send = kind == ExerciseKind::Send;
    const QString sentLabel = m_texts.text(send ? ptTextRow : ptSentRow);
    const QString typedLabel = m_texts.text(send ? ptKeyedRow : ptTypedRow);
    // The longer label plus two blanks: labels of 4 and 6 characters give a width of 8, and the
    // marks row is indented by the same amount.
    const qsizetype labelWidth = std::max(sentLabel.size(), typedLabel.size()) + 2;
    QStringList rows;
    if (score.errors() > 0)
        for (const ErrorRows &piece : ScoreErrorRows(score, RowWidth))
            rows << sentLabel.leftJustified(labelWidth) + piece.sent
                 << typedLabel.leftJustified(labelWidth) + piece.received
                 << QString(labelWidth, u' ') + piece.marks;
    m_errors->setText(rows.join(u'\n'));
    QStringList confusions;
    for (const Confusion &c : score.confusions())
        confusions << ConfusionText(c, kind, m_texts);
    m_confusions->setText(confusions.join(u'\n'));
}

void ScoreView::offerLesson(int lesson)
{
    m_nextLesson->setText(m_texts.text(ptNextLesson).arg(lesson));
    m_nextLesson->show();
}

void ScoreView::clear()
{
    for (QLabel *l : {m_accuracy, m_errors, m_confusions})
        l->clear();
    m_nextLesson->hide();
}
