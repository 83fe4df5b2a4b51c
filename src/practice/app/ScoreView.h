#pragma once

#include "practice/PracticeSettings.h"
#include "practice/PracticeTexts.h"

#include <QWidget>

class PracticeScore;
class QLabel;
class QPushButton;

// The score of an exercise: the accuracy, each error marked under the text it was made in,
// the confusions in words, and the next lesson offered when it was earned. GUI thread only.
class ScoreView : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreView(PracticeTexts texts, QWidget *parent = nullptr);

    void showScore(const PracticeScore &score, ExerciseKind kind);
    // Offers `lesson` with the next-lesson button.
    void offerLesson(int lesson);
    void clear();

signals:
    void nextLessonChosen();

private:
    PracticeTexts m_texts;
    QLabel *m_accuracy = nullptr;
    QPushButton *m_nextLesson = nullptr;
    QLabel *m_errors = nullptr;
    QLabel *m_confusions = nullptr;
};
