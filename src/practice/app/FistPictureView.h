#pragma once

#include "practice/FistPicture.h"
#include "practice/PracticeTexts.h"

#include <QWidget>

// The picture of a fist: a row of marks and a row of gaps, each a histogram of the lengths in
// units, the bars coloured by class, the ideal lengths (1 and 3; 1, 3 and 7) drawn in as
// dashed lines and each class's median marked under its row, so a learner sees at a glance
// where their dashes or gaps lie against where they belong.
class FistPictureView : public QWidget
{
    Q_OBJECT
public:
    enum Row
    {
        Marks,
        Gaps,
    };

    explicit FistPictureView(PracticeTexts texts, QWidget *parent = nullptr);

    void setPicture(const FistPicture &picture);
    const FistPicture &picture() const { return m_picture; }

    // Where the bars of a row stand, and the position of a length across that row.
    QRectF plotArea(Row row) const;
    double xOf(Row row, double units) const;
    // The longest length a row shows; longer ones are drawn at its end.
    double rowUnits(Row row) const;

    static QColor classColor(FistClass c);
    static QColor idealColor() { return QColor(0x30, 0x30, 0x30); }

    QSize sizeHint() const override { return {560, 300}; }
    QSize minimumSizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintRow(class QPainter &painter, Row row) const;

    PracticeTexts m_texts;
    FistPicture m_picture;
    double m_rowUnits[2] = {4.5, 9};
};
