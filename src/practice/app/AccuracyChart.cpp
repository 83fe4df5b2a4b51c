/*
 * Draws one lesson's accuracies as a line chart. The setters store the data and ask for a repaint;
 * painting then takes its geometry afresh from plotArea and pointAt, so a new size or font needs
 * no extra step. The scale and pass line come first, then the joining line, then the dots.
 */
#include "practice/app/AccuracyChart.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int Margin = 8;
// The same level that ScorePasses tests in whole numbers; the two must change together.
constexpr double PassLine = 0.9;
} // namespace

AccuracyChart::AccuracyChart(PracticeTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts))
{
}

void AccuracyChart::setSeries(int lesson, const QList<AccuracyPoint> &points)
{
    m_lesson = lesson;
    m_points = points;
    update();
}

void AccuracyChart::setTexts(const PracticeTexts &texts)
{
    m_texts = texts;
    update();
}

QRectF AccuracyChart::plotArea() const
{
    const QFontMetrics m = fontMetrics();
    // Room for the widest label, "100 %", and the 6 pixels that paintEvent leaves between label
    // and scale.
    const double left = Margin + m.horizontalAdvance(QStringLiteral("100 %")) + 6;
    // The 6 pixels at the right keep the last dot, of radius 4, inside the widget.
    return QRectF(QPointF(left, Margin + m.height() + 4),
                  QPointF(width() - Margin - 6, height() - Margin - 2));
}

QPointF AccuracyChart::pointAt(qsizetype index) const
{
    const QRectF area = plotArea();
    const double step = m_points.size() > 1 ? area.width() / double(m_points.size() - 1) : 0;
    // A single point has no spacing to divide by and goes in the middle. Three points across 200
    // pixels lie at 0, 100 and 200 from the left.
    const double x = m_points.size() > 1 ? area.left() + step * double(index) : area.center().x();
    // Pixels count downwards, so accuracy is taken off the bottom edge. An index out of range
    // reads as accuracy 0.
    return {x, area.bottom() - area.height() * m_points.value(index).accuracy};
}

void AccuracyChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QColor text = palette().text().color();
    const QFontMetrics m = fontMetrics();
    const QRectF area = plotArea();
    painter.setPen(text);
    painter.drawText(QPointF(Margin, Margin + m.ascent()),
                     m_texts.text(ptProgressTitle).arg(m_lesson));

    // The scale: 0, 50 and 100 %, and the pass line dashed.
    for (const int percent : {0, 50, 100}) {
        const double y = area.bottom() - area.height() * percent / 100;
        const QString label = QStringLiteral("%1 %").arg(percent);
        painter.setPen(QColor(0xd0, 0xd0, 0xd0));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text);
        // Text is placed by its baseline; half the ascent below the line centres the label on it.
        painter.drawText(
            QPointF(area.left() - 6 - m.horizontalAdvance(label), y + m.ascent() / 2.0), label);
    }
    const double pass = area.bottom() - area.height() * PassLine;
    painter.setPen(QPen(QColor(0x2c, 0xa0, 0x2c), 1, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), pass), QPointF(area.right(), pass));

    if (m_points.isEmpty()) {
        painter.setPen(text);
        painter.drawText(area, Qt::AlignCenter, m_texts.text(ptNoExercisesYet));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath line;
    for (qsizetype i = 0; i < m_points.size(); ++i)
        i == 0 ? line.moveTo(pointAt(i)) : line.lineTo(pointAt(i));
    painter.setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2));
    painter.drawPath(line);
    // Drawn after the line, so the dots lie on top of it.
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        const bool passed = m_points[i].accuracy >= PassLine;
        painter.setBrush(passed ? QColor(0x2c, 0xa0, 0x2c) : QColor(0xc0, 0x30, 0x30));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(pointAt(i), 4, 4);
    }
}
