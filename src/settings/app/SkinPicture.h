#pragma once

#include <QImage>
#include <QString>
#include <optional>

// A skin: one PNG picture whose left half is the key-up picture and whose right half the
// key-down picture (with an odd width the last column belongs to neither). Corner 1 to 4 (top
// left, top right, bottom left, bottom right) names the pixel of the whole picture whose colour
// becomes transparent in both halves; any other value makes none transparent.
struct SkinPicture
{
    QImage keyUp;
    QImage keyDown;
};

// Decodes the file as a PNG picture; a null image when it is not one.
QImage LoadSkinImage(const QString &path);
// The two halves, with the corner's colour transparent; nullopt when the picture is too small
// to halve.
std::optional<SkinPicture> SplitSkinPicture(const QImage &skin, int corner);
