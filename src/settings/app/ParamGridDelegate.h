#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QTableView;

// Paints the parameter grid's extras over the grid's own cell painting: the row-number cells
// in the row colours, and a 9-pixel colour swatch at the right end of a value that is a
// six-digit hexadecimal colour. GUI thread only.
class ParamGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ParamGridDelegate(QTableView *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // True when every character is a hexadecimal digit, in either case (callers also ask
    // for six characters).
    static bool IsHexColor(const QString &text);
    // "RRGGBB" to its colour.
    static QColor HexToColor(const QString &text);
    // The text without the characters 0 to 32 at both ends.
    static QString TrimBlanks(const QString &text);
    // The colour to write on `background`: white on a dark one, `text` otherwise.
    static QColor ReadableTextColour(const QColor &background, const QColor &text);
    // A row-number cell: filled with the row's colour (the grid's background when the row has
    // none), outlined, and the number written 2 pixels from the cell's left edge in a colour
    // that reads on that fill.
    static void DrawRowNumberCell(QPainter *painter, const QTableView *grid, int column, int row,
                                  const QStringList &colours, const QRect &rect);
    // The swatch of a value cell: 9 pixels wide, outlined in black, at the cell's right end.
    static QRect SwatchRect(const QRect &cell);

private:
    QTableView *m_grid;
};
