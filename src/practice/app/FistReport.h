#pragma once

#include "morse/KeyedLength.h"
#include "practice/PracticeTexts.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class FistPictureView;
class QLabel;

// After a sending exercise: the picture of the learner's fist and what it says in words.
// GUI thread only.
class FistReport : public QWidget
{
    Q_OBJECT
public:
    explicit FistReport(PracticeTexts texts, QWidget *parent = nullptr);

    // Draws the picture of `lengths` and returns its figures, as the exercise record keeps
    // them.
    QJsonObject showFist(const QList<KeyedLength> &lengths);

private:
    PracticeTexts m_texts;
    FistPictureView *m_picture = nullptr;
    QLabel *m_findings = nullptr;
};
