#include "listen/app/WaterfallView.h"

#include "listen/Waterfall.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The rows kept: 10 s at a row every 50 ms.
constexpr int Rows = 200;
// The colours span this many dB above the noise floor: from the noise to a strong signal.
constexpr float SpanDb = 60;
// The floor follows the rows' median level, a tenth of the way each row.
constexpr float FloorGain = 0.1f;

} // namespace

WaterfallView::WaterfallView(int columns, QWidget *parent)
    : QWidget(parent), m_image(std::max(1, columns), Rows, QImage::Format_RGB32)
{
    // From dark blue at the noise floor through green to yellow as the level rises.
    for (size_t i = 0; i < m_palette.size(); ++i) {
        const float t = float(i) / float(m_palette.size() - 1);
        m_palette[i] = QColor::fromHsvF(0.66f - 0.5f * t, 1.0f, 0.25f + 0.75f * t).rgb();
    }
    m_image.fill(colourOf(m_floorDb - 10));
    setMinimumHeight(80);
    setCursor(Qt::CrossCursor);
}

QRgb WaterfallView::colourOf(float db) const
{
    const float t = std::clamp((db - m_floorDb) / SpanDb, 0.0f, 1.0f);
    return m_palette[size_t(std::lround(t * float(m_palette.size() - 1)))];
}

void WaterfallView::addRows(const QList<float> &values, int rowCount)
{
    const int columns = m_image.width();
    if (rowCount <= 0 || values.size() < qsizetype(rowCount) * columns)
        return;
    const int fresh = std::min(rowCount, Rows);
    const qsizetype line = m_image.bytesPerLine();
    uchar *bits = m_image.bits();
    std::memmove(bits + fresh * line, bits, size_t((Rows - fresh) * line));
    for (int r = 0; r < fresh; ++r) {
        // The newest row goes on top.
        const float *row = values.constData() + qsizetype(rowCount - 1 - r) * columns;
        std::vector<float> sorted(row, row + columns);
        std::nth_element(sorted.begin(), sorted.begin() + columns / 2, sorted.end());
        m_floorDb += FloorGain * (sorted[size_t(columns / 2)] - m_floorDb);
        auto *pixels = reinterpret_cast<QRgb *>(m_image.scanLine(r));
        for (int c = 0; c < columns; ++c)
            pixels[c] = colourOf(row[c]);
    }
    m_rowsDrawn += rowCount;
    update();
}

void WaterfallView::setPitch(double hz)
{
    if (hz == m_pitch)
        return;
    m_pitch = hz;
    update();
}

double WaterfallView::frequencyAt(int x) const
{
    const double share = std::clamp((x + 0.5) / std::max(1, width()), 0.0, 1.0);
    return Waterfall::LowestHz + share * (Waterfall::HighestHz - Waterfall::LowestHz);
}

void WaterfallView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
    if (m_pitch >= Waterfall::LowestHz && m_pitch <= Waterfall::HighestHz) {
        const double x = (m_pitch - Waterfall::LowestHz) /
                         (Waterfall::HighestHz - Waterfall::LowestHz) * width();
        painter.setPen(QPen(Qt::red, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

void WaterfallView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pitchPicked(frequencyAt(event->position().toPoint().x()));
}

void WaterfallView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit strongestAsked();
}
