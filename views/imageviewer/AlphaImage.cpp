/*
 * Makes an opaque RGB888 copy of an image with alpha, showing colour alone, alpha as grey, or
 * colour blended over a checkerboard; a null image or one without alpha comes back unchanged.
 */
#include "imageviewer/AlphaImage.h"

QStringList AlphaShownNames()
{
    return {"RGB+Alpha", "RGB", "Alpha"};
}

QImage ShownWithAlpha(const QImage& image, EAlphaShown how)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    // Unpremultiplied: the colour of a pixel of no alpha is still there to show alone.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QImage shown(rgba.size(), QImage::Format_RGB888);
    if (shown.isNull())
        return shown;
    const int square = CheckerSquareFor(rgba.width(), rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* in = rgba.constScanLine(y);
        uchar* out = shown.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, in += 4, out += 3) {
            if (how == EAlphaShown::Rgb) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2];
                continue;
            }
            if (how == EAlphaShown::Alpha) {
                out[0] = out[1] = out[2] = in[3];
                continue;
            }
            // Squares alternate by the parity of their column and row indices: with square 8,
            // pixel (9,3) is in square (1,0), odd, so dark.
            const bool light = ((x / square) + (y / square)) % 2 == 0;
            const int check = qRed(light ? kCheckerLight : kCheckerDark);
            const int a = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = uchar((in[c] * a + check * (255 - a) + 127) / 255);
        }
    }
    return shown;
}
