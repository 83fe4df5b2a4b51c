#pragma once

#include <QImage>
#include <QList>
#include <QWidget>
#include <array>

// The waterfall of the sound listened to, 200-1500 Hz from left to right, the newest row on
// top, scrolling down as rows come, coloured from the noise floor up (which it follows); the
// pitch the decoder follows is marked. A click on a
// trace picks its frequency, a double click asks to follow the strongest signal again.
class WaterfallView : public QWidget
{
    Q_OBJECT
public:
    explicit WaterfallView(int columns, QWidget *parent = nullptr);

    // Adds `rowCount` rows of the view's columns (values in dB of full scale), oldest first,
    // and draws the view again: rows come a few at a time, a few times a second.
    void addRows(const QList<float> &values, int rowCount);
    // Marks the followed pitch (0: none yet).
    void setPitch(double hz);
    double pitch() const { return m_pitch; }
    // The frequency under a point of the view.
    double frequencyAt(int x) const;
    // The rows drawn since the view was made.
    qint64 rowsDrawn() const { return m_rowsDrawn; }
    QSize sizeHint() const override { return {520, 160}; }

signals:
    void pitchPicked(double hz);
    void strongestAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRgb colourOf(float db) const;

    // The colours from the noise floor (first) to SpanDb above it (last).
    std::array<QRgb, 256> m_palette;
    QImage m_image;         // one pixel a column and a row, the newest row on top
    float m_floorDb = -100; // the noise floor the colours start from, followed
    double m_pitch = 0;
    qint64 m_rowsDrawn = 0;
};
