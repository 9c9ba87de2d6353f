/*
 * Builds repeatable test pictures from functions of the pixel position and pairs them with
 * JPEG-decoded copies: withJpeg has picture fill a source, then jpegRoundTrip encodes and decodes
 * it in memory. No true randomness or outside file enters, so figures recorded for these pictures
 * stay comparable between runs.
 */
#include "metric_fixtures.h"

#include "codec/jpeg_codec.h"
#include "platform/mem_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace metric_fixtures {

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    const uint32_t h = (x * 73856093u ^ y * 19349663u ^ seed * 83492791u) * 2654435761u;
    return h ^ h >> 15;
}

int clamp8(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

std::unique_ptr<CDib> picture(int nWidth, int nHeight, const PixelFn& pixel)
{
    std::unique_ptr<CDib> dib = MakePicture24(nWidth, nHeight, pixel);
    EXPECT_FALSE(dib->IsEmpty());
    return dib;
}

QRgb textured(int x, int y)
{
    const double grain = int(hash(uint32_t(x), uint32_t(y), 0) % 31) - 15;
    double r = 128 + 60 * std::sin(x * 0.07) + 30 * std::cos(y * 0.11) + grain;
    double g = 110 + 50 * std::cos(x * 0.05 + y * 0.03) + grain;
    double b = 120 + 70 * std::sin(y * 0.09 + 1) + grain;
    // Inverts red and green in blocks of 23 by 19 pixels whose column and row numbers sum to a
    // multiple of 5: (23, 76) gives 1 + 4 = 5.
    if ((x / 23 + y / 19) % 5 == 0) {
        r = 255 - r;
        g = 255 - g;
    }
    return qRgb(clamp8(r), clamp8(g), clamp8(b));
}

std::unique_ptr<CDib> jpegRoundTrip(CDib& source, int nQuality)
{
    JpegParams params;
    params.quality = nQuality;
    CMemFile file;
    CJpegCodec codec;
    codec.SetImage(&source);
    EXPECT_TRUE(codec.Compress(file, params, true));
    // Compressing leaves the position after the written data, so decoding needs the rewind.
    file.SeekToBegin();
    auto decoded = std::make_unique<CDib>();
    codec.SetImage(decoded.get());
    EXPECT_TRUE(codec.Decode(file, true));
    return decoded;
}

Pair withJpeg(int nWidth, int nHeight, const PixelFn& pixel, int nQuality)
{
    Pair pair{picture(nWidth, nHeight, pixel), nullptr};
    pair.result = jpegRoundTrip(*pair.source, nQuality);
    return pair;
}

}  // namespace metric_fixtures
