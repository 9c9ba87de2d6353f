/*
 * Draws a synthetic picture that is the same on every run for a given size. Slow colour waves,
 * kept as a sum of a column part and a row part, form the background; hashed noise and inverted
 * cells are added to it, and 40 half-transparent discs are blended over the result. What looks
 * random comes from hash applied to an index or a position, so there is no seed or state to keep.
 */
#include "photo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each step can be undone, so different inputs give different results; 0 stays 0. The products
// wrap, as unsigned arithmetic allows.
uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Centre and radius in pixels, then the colour; red is r8 because r is the radius.
struct Disc {
    float cx, cy, r;
    uint8_t b, g, r8;
};

}  // namespace

// Both sizes must be at least 1, since they serve as divisors. Returns false if the pixel block
// cannot be allocated or attached.
bool MakePhotoLike(CDib& dib, int nWidth, int nHeight)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = nWidth;
    bih.biHeight = nHeight;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    PixelBlock pixels = AllocPixelBlock(CDib::RowStride(nWidth, 24) * uint64_t(nHeight));
    if (!pixels || !dib.Attach(bih, std::move(pixels)))
        return false;

    std::vector<Disc> discs;
    for (uint32_t i = 0; i < 40; ++i) {
        const uint32_t h = hash(i * 7919 + 1);
        // At width 6000 the radius runs from 150 to 750. The + 1 keeps the divisor from being 0
        // when the width is below 10.
        discs.push_back({float(h % nWidth), float(hash(h) % nHeight), float(nWidth) / 40 + float(hash(h + 1) % (nWidth / 10 + 1)),
                         uint8_t(hash(h + 2)), uint8_t(hash(h + 3)), uint8_t(hash(h + 4))});
    }
    // One full turn across the picture, so a factor of 1.3 gives 1.3 waves at any size.
    const float fx = 6.2831853f / float(nWidth), fy = 6.2831853f / float(nHeight);
    // Worked out once per column, which spares three sine or cosine calls per pixel.
    std::vector<float> colX(size_t(nWidth) * 3);
    for (int x = 0; x < nWidth; ++x) {
        colX[size_t(x) * 3 + 0] = 60 * std::sin(x * fx * 1.3f);
        colX[size_t(x) * 3 + 1] = 50 * std::cos(x * fx * 0.7f);
        colX[size_t(x) * 3 + 2] = 70 * std::sin(x * fx * 2.1f + 1);
    }
    for (int y = 0; y < nHeight; ++y) {
        uint8_t* p = dib.GetPixelAddress(0, y);
        const float rowB = 120 + 50 * std::cos(y * fy * 1.1f), rowG = 110 + 60 * std::sin(y * fy * 0.9f),
                    rowR = 130 + 40 * std::sin(y * fy * 1.7f + 2);
        for (int x = 0; x < nWidth; ++x, p += 3) {
            // Fine texture: pixel grain plus coarser mottling, like sensor noise and foliage.
            const int grain = int(hash(uint32_t(y) * 65599u + uint32_t(x)) % 41) - 20 +
                              int(hash(uint32_t(y / 3) * 9973u + uint32_t(x / 3) + 77u) % 61) - 30;
            // grain lies between -50 and 50 and is the same for all three channels, so it varies
            // brightness and not hue alone.
            float b = rowB + colX[size_t(x) * 3 + 0] + grain, g = rowG + colX[size_t(x) * 3 + 1] + grain,
                  r = rowR + colX[size_t(x) * 3 + 2] + grain;
            // Sharp-edged shapes every so often.
            if (((x / 97) + (y / 89)) % 7 == 0) {
                // Works on unclamped values: a blue of -10 becomes 265 and is cut to 255 below.
                b = 255 - b;
                r = 255 - r;
            }
            p[0] = uint8_t(std::clamp(b, 0.f, 255.f));
            p[1] = uint8_t(std::clamp(g, 0.f, 255.f));
            p[2] = uint8_t(std::clamp(r, 0.f, 255.f));
        }
    }
    for (const Disc& d : discs) {
        const int y0 = std::max(0, int(d.cy - d.r)), y1 = std::min(nHeight, int(d.cy + d.r));
        for (int y = y0; y < y1; ++y) {
            // Half the chord at this row: radius 50 and dy 30 give 40. Truncating y0 can start a
            // row just above the disc, where the difference is negative; max keeps that from the
            // square root.
            const float dy = float(y) - d.cy, half = std::sqrt(std::max(0.f, d.r * d.r - dy * dy));
            const int x0 = std::max(0, int(d.cx - half)), x1 = std::min(nWidth, int(d.cx + half));
            uint8_t* p = dib.GetPixelAddress(x0, y);
            for (int x = x0; x < x1; ++x, p += 3) {
                const int shade = int(hash(uint32_t(x) * 31u + uint32_t(y) * 17u) & 7);
                // Averaging keeps the background's texture at half strength. Two values of 255
                // plus a shade of 7 make 262, hence the min.
                p[0] = uint8_t(std::min(255, (d.b + p[0]) / 2 + shade));
                p[1] = uint8_t(std::min(255, (d.g + p[1]) / 2 + shade));
                p[2] = uint8_t(std::min(255, (d.r8 + p[2]) / 2 + shade));
            }
        }
    }
    return true;
}
