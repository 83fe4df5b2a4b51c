/*
 * Shows keyed lengths as two histograms, marks above gaps, with ideal lengths and medians.
 * setPicture stores the picture and fixes the length of each row's axis; painting then derives its
 * positions from those lengths and the widget's size. plotArea gives a row's rectangle and xOf
 * turns units into pixels within it, so the axis, ideals and medians share one scale. Both rows go
 * through paintRow.
 */
#include "practice/app/FistPictureView.h"

#include "practice/FistFindings.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int Margin = 10;
constexpr int BinsPerRow = 48;

// The order here is also the order of the names in the title line and of the stacked bars, from
// the bottom up.
QList<FistClass> classesOf(FistPictureView::Row row)
{
    if (row == FistPictureView::Marks)
        return {FistClass::Dot, FistClass::Dash};
    return {FistClass::ElementGap, FistClass::CharacterGap, FistClass::WordGap};
}

// The row is long enough for its longest ideal length and for nearly all lengths keyed
// (an odd very long one is drawn at the end rather than squeezing the rest).
double fitRowUnits(const FistPicture &picture, FistPictureView::Row row)
{
    QList<double> all;
    for (FistClass c : classesOf(row))
        all += picture.cluster(c).units;
    // The shortest axis reaches past the longest ideal of the row, in standard Morse 3 units for a
    // dash and 7 for a word gap.
    const double shortest = row == FistPictureView::Marks ? 4.5 : 9;
    if (all.isEmpty())
        return shortest;
    std::sort(all.begin(), all.end());
    // The index is rounded down: of 11 sorted lengths it is 9, the second longest, so one odd
    // length does not stretch the axis.
    const double nearlyAll = all[qsizetype(0.95 * double(all.size() - 1))];
    // The 15 % leaves some room at the end: 5 units become 5.75, then 6. The upper limit of 30 is
    // also the widest figure paintRow allows for on the axis.
    return std::clamp(std::ceil(nearlyAll * 1.15), shortest, 30.0);
}

} // namespace

FistPictureView::FistPictureView(PracticeTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts))
{
    // Qt then does not clear the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FistPictureView::setPicture(const FistPicture &picture)
{
    m_picture = picture;
    m_rowUnits[Marks] = fitRowUnits(picture, Marks);
    m_rowUnits[Gaps] = fitRowUnits(picture, Gaps);
    update();
}

double FistPictureView::rowUnits(Row row) const
{
    return m_rowUnits[row];
}

QColor FistPictureView::classColor(FistClass c)
{
    switch (c) {
    case FistClass::Dot:
        return QColor(0x1f, 0x77, 0xb4);
    case FistClass::Dash:
        return QColor(0xe0, 0x70, 0x10);
    case FistClass::ElementGap:
        return QColor(0x2c, 0xa0, 0x2c);
    case FistClass::CharacterGap:
        return QColor(0x94, 0x67, 0xbd);
    case FistClass::WordGap:
        return QColor(0xc0, 0x30, 0x30);
    }
    return Qt::black;
}

QRectF FistPictureView::plotArea(Row row) const
{
    // Each row: its title line, the bars, then a line of axis figures and the medians.
    const int line = fontMetrics().height();
    // With a height of 220 and lines of 15, a row is 100 high: the marks' bars run from 29 to 74,
    // the gaps' from 129 to 174.
    const double rowHeight = (height() - 2.0 * Margin) / 2;
    const double top = Margin + int(row) * rowHeight + line + 4;
    const double bottom = Margin + (int(row) + 1) * rowHeight - 2.0 * line - 6;
    // In a very low widget the bottom would come out above the top; the area then has no height
    // instead of a negative one.
    return QRectF(QPointF(Margin + 2, top), QPointF(width() - Margin - 2, std::max(top, bottom)));
}

double FistPictureView::xOf(Row row, double units) const
{
    const QRectF area = plotArea(row);
    // Units beyond the axis land on the right edge, just as paintRow counts such lengths in the
    // last bin.
    return area.left() + area.width() * std::clamp(units, 0.0, rowUnits(row)) / rowUnits(row);
}

void FistPictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    paintRow(painter, Marks);
    paintRow(painter, Gaps);
}

void FistPictureView::paintRow(QPainter &painter, Row row) const
{
    const QRectF area = plotArea(row);
    const QFontMetrics metrics = fontMetrics();
    const QColor text = palette().text().color();

    // Title, then the classes' names in their colours.
    painter.setPen(text);
    QString title = m_texts.text(row == Marks ? ptFistMarksRow : ptFistGapsRow);
    double x = area.left();
    const double titleBase = area.top() - 4 - metrics.descent();
    painter.drawText(QPointF(x, titleBase), title);
    x += metrics.horizontalAdvance(title) + 16;
    for (FistClass c : classesOf(row)) {
        const QString name = FistClassName(c, m_texts);
        const double box = metrics.ascent() * 0.7;
        painter.fillRect(QRectF(x, titleBase - box, box, box), classColor(c));
        x += box + 4;
        painter.setPen(text);
        painter.drawText(QPointF(x, titleBase), name);
        x += metrics.horizontalAdvance(name) + 14;
    }

    // The bars: how many lengths fall in each bin, stacked by class.
    const double binUnits = rowUnits(row) / BinsPerRow;
    QList<std::array<int, FistClassCount>> bins(BinsPerRow, std::array<int, FistClassCount>{});
    // Starting at 1 keeps the division by `highest` valid for a row without lengths.
    int highest = 1;
    for (FistClass c : classesOf(row)) {
        for (double u : m_picture.cluster(c).units) {
            // On an axis of 6 units a bin is 0.125 wide: a length of 3 falls in bin 24, while 7
            // would be bin 56 and goes into the last, 47.
            const int bin = std::min(BinsPerRow - 1, int(u / binUnits));
            ++bins[bin][size_t(c)];
        }
    }
    // The tallest stack of this row fills the height, so bar heights cannot be compared between
    // the two rows.
    for (const auto &b : bins)
        highest = std::max(highest, std::accumulate(b.cbegin(), b.cend(), 0));
    const double barWidth = area.width() / BinsPerRow;
    for (int i = 0; i < BinsPerRow; ++i) {
        double top = area.bottom();
        for (FistClass c : classesOf(row)) {
            const int n = bins[i][size_t(c)];
            if (n == 0)
                continue;
            const double h = area.height() * n / highest;
            painter.fillRect(QRectF(area.left() + i * barWidth + 1, top - h, barWidth - 2, h),
                             classColor(c));
            // The next class starts where this one ends, so the classes stack instead of covering
            // each other.
            top -= h;
        }
    }

    // The axis with a figure at every whole unit that fits.
    painter.setPen(text);
    painter.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
    const double figureWidth = metrics.horizontalAdvance(QStringLiteral("30")) + 8;
    // If figures need 22 pixels and a unit has 10, the step is 3, giving 0, 3, 6 and so on without
    // overlap.
    const int step = std::max(1, int(std::ceil(figureWidth / (xOf(row, 1) - xOf(row, 0)))));
    for (int u = 0; u <= int(rowUnits(row)); u += step) {
        const double ux = xOf(row, u);
        painter.drawLine(QPointF(ux, area.bottom()), QPointF(ux, area.bottom() + 3));
        const QString figure = QString::number(u);
        painter.drawText(QPointF(ux - metrics.horizontalAdvance(figure) / 2.0,
                                 area.bottom() + 3 + metrics.ascent()),
                         figure);
    }

    // The ideal lengths, dashed, over the bars.
    QPen ideal(idealColor(), 2, Qt::DashLine);
    // Follows the bars, which would otherwise hide the dashed lines.
    for (FistClass c : classesOf(row)) {
        const double ix = xOf(row, FistIdealUnits(c));
        painter.setPen(ideal);
        painter.drawLine(QPointF(ix, area.top()), QPointF(ix, area.bottom()));
    }

    // Each class's median: a triangle under the axis pointing at it, and its figure.
    painter.setRenderHint(QPainter::Antialiasing);
    // Below the axis figures, on the second of the two lines that plotArea keeps free under the
    // bars.
    const double markTop = area.bottom() + 4 + metrics.height();
    for (FistClass c : classesOf(row)) {
        const FistCluster &cluster = m_picture.cluster(c);
        // A class without lengths has no median to point at.
        if (cluster.units.isEmpty())
            continue;
        // A median beyond the axis is pointed at on the right edge, while its figure still gives
        // the true value.
        const double mx = xOf(row, cluster.median);
        QPainterPath triangle;
        triangle.moveTo(mx, markTop);
        triangle.lineTo(mx - 5, markTop + 8);
        triangle.lineTo(mx + 5, markTop + 8);
        triangle.closeSubpath();
        painter.fillPath(triangle, classColor(c));
        const QString figure = QString::number(cluster.median, 'f', 1);
        painter.setPen(classColor(c).darker(130));
        painter.drawText(QPointF(mx + 7, markTop + metrics.ascent()), figure);
    }
    // The same painter goes on to the next row, whose bars and axis are to be drawn without
    // smoothing like this one's.
    painter.setRenderHint(QPainter::Antialiasing, false);
}
