#pragma once
// How the texture views show an image whose format carries alpha (a font atlas of white glyphs in
// luminance-alpha is white throughout in its colour alone): its colour over a checkerboard through
// its alpha, its colour alone, or its alpha alone as grey levels.
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstdint>

enum class EAlphaShown : uint8_t
{
    Both,   // colour over the checkerboard, the alpha the opacity
    Rgb,    // colour alone, opaque
    Alpha,  // alpha alone, as grey levels
};

// The choices' names, in the order of EAlphaShown.
QStringList AlphaShownNames();

// The squares of the checkerboard, in pixels of the image, and their two greys.
inline constexpr int kCheckerSquare = 8;
inline constexpr QRgb kCheckerLight = qRgb(204, 204, 204);
inline constexpr QRgb kCheckerDark = qRgb(153, 153, 153);

// The side of the squares over an image of that size: kCheckerSquare, but at most half its shorter
// side (at least 1), so that a texture of a few texels shows the board too: 8-pixel squares over a
// 4 x 4 texture are one light square, and alpha would read as grey.
inline int CheckerSquareFor(int width, int height)
{
    return std::clamp(std::min(width, height) / 2, 1, kCheckerSquare);
}

// The image as shown: an image without an alpha channel is shown as it is, whatever the choice.
// The result has no alpha channel (RGB888).
QImage ShownWithAlpha(const QImage& image, EAlphaShown how);
