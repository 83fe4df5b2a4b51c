/*
 * Decodes a PNG skin and cuts it into two pictures of equal size, with one colour optionally made
 * transparent. The pixel loop reads each scan line as QRgb values, so the image must be in a
 * 32-bit format; SplitSkinPicture converts its input first for that reason. The colour match is
 * exact, without tolerance.
 */
#include "settings/app/SkinPicture.h"

namespace {

// Pixels compare by red, green and blue only, as a transparent colour does.
void makeTransparent(QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) == colour)
                line[x] = qRgba(0, 0, 0, 0);
    }
}

} // namespace

QImage LoadSkinImage(const QString &path)
{
    QImage skin;
    if (!skin.load(path, "PNG"))
        return {};
    return skin.convertToFormat(QImage::Format_ARGB32);
}

std::optional<SkinPicture> SplitSkinPicture(const QImage &source, int corner)
{
    const QImage skin = source.convertToFormat(QImage::Format_ARGB32);
    const int w = skin.width();
    const int h = skin.height();
    // Integer division: a width of 101 gives two halves of 50 columns, and a width of 1 or a null
    // image gives 0 and so no picture.
    const int half = w / 2;
    if (half <= 0 || h <= 0)
        return std::nullopt;

    SkinPicture picture{skin.copy(0, 0, half, h), skin.copy(half, 0, half, h)};
    std::optional<QPoint> cornerPixel;
    switch (corner) {
    case 1:
        cornerPixel = QPoint(0, 0);
        break;
    case 2:
        cornerPixel = QPoint(w - 1, 0);
        break;
    case 3:
        cornerPixel = QPoint(0, h - 1);
        break;
    case 4:
        cornerPixel = QPoint(w - 1, h - 1);
        break;
    default:
        break;
    }
    if (cornerPixel) {
        // Taken from the whole picture: for corners 2 and 4 both halves use a pixel of the
        // right half.
        const QRgb p = skin.pixel(*cornerPixel);
        // Rebuilt with full alpha, as makeTransparent does for each pixel, so that the alpha of
        // the corner pixel cannot spoil the comparison.
        const QRgb colour = qRgb(qRed(p), qGreen(p), qBlue(p));
        makeTransparent(picture.keyUp, colour);
        makeTransparent(picture.keyDown, colour);
    }
    return picture;
}
