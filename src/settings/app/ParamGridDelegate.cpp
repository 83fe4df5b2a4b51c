/*
 * Draws the parameter grid's cells in two layers: the standard delegate paints first, then paint
 * adds a filled number cell or a colour swatch on top. Both extras trim the colour text and test
 * it for six hexadecimal digits before converting it, since the conversion itself checks nothing.
 * The painter's state is saved and restored around each extra, so its pens, font and hints do not
 * carry over into other cells.
 */
#include "settings/app/ParamGridDelegate.h"

#include "settings/ParamTable.h"

#include <QPainter>
#include <QTableView>
#include <cmath>

namespace {

bool isSixDigitColour(const QString &text)
{
    // The length test also keeps out the empty text, for which IsHexColor returns true.
    return text.size() == 6 && ParamGridDelegate::IsHexColor(text);
}

} // namespace

ParamGridDelegate::ParamGridDelegate(QTableView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

bool ParamGridDelegate::IsHexColor(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

QColor ParamGridDelegate::HexToColor(const QString &text)
{
    // "FF80FF" is cut into FF, 80 and FF, giving red 255, green 128 and blue 255.
    return QColor(text.mid(0, 2).toInt(nullptr, 16), text.mid(2, 2).toInt(nullptr, 16),
                  text.mid(4, 2).toInt(nullptr, 16));
}

QString ParamGridDelegate::TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // For a text of blanks only, this loop moves begin up to end, the second loop does not run and
    // the result is empty.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QRect ParamGridDelegate::SwatchRect(const QRect &cell)
{
    // From 10 pixels before the cell's right end up to 1 pixel before it, and down to 1 pixel
    // above its bottom.
    const int end = cell.left() + cell.width();
    // A QRect made from two points includes both corners: a cell at left 100 with width 50 has end
    // 150, so the swatch covers x 140 to 148.
    return QRect(QPoint(end - 10, cell.top()), QPoint(end - 2, cell.bottom() - 1));
}

QColor ParamGridDelegate::ReadableTextColour(const QColor &background, const QColor &text)
{
    // Relative luminance of the background: the saturated red and blue of the row colours are
    // dark (0.21, 0.07), so their numbers are written in white; light blue, green, cyan, yellow
    // and white keep the usual text colour.
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(background.redF()) +
                             0.7152 * linear(background.greenF()) +
                             0.0722 * linear(background.blueF());
    // Light blue 8080FF has a luminance of about 0.27 and keeps the text colour, while FF0000 has
    // 0.21 and gets white, so the limit has to lie between them.
    constexpr double DarkBelow = 0.25;
    return luminance < DarkBelow ? QColor(Qt::white) : text;
}

void ParamGridDelegate::DrawRowNumberCell(QPainter *painter, const QTableView *grid, int column,
                                          int row, const QStringList &colours, const QRect &rect)
{
    QColor brush = grid->palette().color(QPalette::Base);
    if (row >= 0 && row < colours.size()) {
        const QString colour = TrimBlanks(colours[row]);
        if (isSixDigitColour(colour))
            brush = HexToColor(colour);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(rect, brush);
    painter->setPen(grid->palette().color(QPalette::Text));
    // With a one-pixel pen drawRect reaches one pixel further right and down than the rectangle's
    // size, so shrinking it keeps the outline inside the cell.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    const QString text = grid->model()->index(row, column).data().toString();
    painter->setFont(grid->font());
    painter->setPen(ReadableTextColour(brush, grid->palette().color(QPalette::Text)));
    painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void ParamGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // The standard painting has to come first, or it would cover the fill and the swatch.
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() == ParamTable::NumberColumn) {
        DrawRowNumberCell(painter, m_grid, index.column(), index.row(), ParamTable::RowColours(),
                          option.rect);
        return;
    }
    if (index.column() != ParamTable::ValueColumn || index.row() <= 0)
        return;
    const QString value = TrimBlanks(index.data().toString());
    if (!isSixDigitColour(value))
        return;
    const QRect swatch = SwatchRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(swatch, HexToColor(value));
    painter->setPen(Qt::black);
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->restore();
}
