#pragma once
// Pictures the metrics' tests score: made from functions of the pixel
// position, and sent through our own codec.
#include "image/dib.h"

#include <QRgb>

#include <cstdint>
#include <functional>
#include <memory>

namespace metric_fixtures {

// Repeatable pseudo-random bits for pixel (x, y).
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed);
int clamp8(double v);
inline QRgb grey(int v)
{
    return qRgb(v, v, v);
}

using PixelFn = std::function<QRgb(int x, int y)>;
// A 24-bit picture of pixel(x, y); fails the test when there is no memory.
std::unique_ptr<CDib> picture(int nWidth, int nHeight, const PixelFn& pixel);

// Smooth colour waves, pixel grain, sharp-edged blocks: enough of each for
// JPEG to lose something at every quality.
QRgb textured(int x, int y);

// The picture after a round trip through our own codec at nQuality, 2x2. The
// figures taken from it hold for the decoder's output as built; should that
// change, regenerate them.
std::unique_ptr<CDib> jpegRoundTrip(CDib& source, int nQuality);

struct Pair {
    std::unique_ptr<CDib> source;
    std::unique_ptr<CDib> result;
};
// pixel's picture and its round trip.
Pair withJpeg(int nWidth, int nHeight, const PixelFn& pixel, int nQuality);

}  // namespace metric_fixtures
