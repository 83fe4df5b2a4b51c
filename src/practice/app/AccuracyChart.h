#pragma once

#include "practice/PracticeProgress.h"
#include "practice/PracticeTexts.h"

#include <QWidget>

// The accuracy of each exercise of one lesson, oldest to newest, as points joined by a line,
// with the 90 % at which the course moves on drawn in.
class AccuracyChart : public QWidget
{
    Q_OBJECT
public:
    explicit AccuracyChart(PracticeTexts texts, QWidget *parent = nullptr);

    void setSeries(int lesson, const QList<AccuracyPoint> &points);
    const QList<AccuracyPoint> &series() const { return m_points; }
    void setTexts(const PracticeTexts &texts);

    // Where the chart draws the point of exercise `index` (for tests).
    QPointF pointAt(qsizetype index) const;

    QSize sizeHint() const override { return {420, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotArea() const;

    PracticeTexts m_texts;
    int m_lesson = 1;
    QList<AccuracyPoint> m_points;
};
