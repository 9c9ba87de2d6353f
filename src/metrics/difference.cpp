#include "metrics/difference.h"

#include "image/dib.h"
#include "image/dib_draw.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

struct ColourStop {
    int nMagnitude;
    QRgb rgb;
};

// Each doubling of the error moves one stop on.
constexpr ColourStop kStops[] = {
    {0, qRgb(0, 0, 0)},       {1, qRgb(0, 0, 110)},   {2, qRgb(0, 40, 200)},   {4, qRgb(0, 170, 230)},
    {8, qRgb(0, 200, 60)},    {16, qRgb(250, 230, 0)}, {32, qRgb(255, 40, 0)}, {64, qRgb(255, 255, 255)},
};

const std::array<QRgb, 256>& falseColours()
{
    static const std::array<QRgb, 256> table = [] {
        std::array<QRgb, 256> t{};
        for (int m = 0; m < 256; ++m) {
            size_t i = 1;
            while (i + 1 < std::size(kStops) && kStops[i].nMagnitude < m)
                ++i;
            const ColourStop& lo = kStops[i - 1];
            const ColourStop& hi = kStops[i];
            const int nSpan = hi.nMagnitude - lo.nMagnitude;
            const int n = std::min(m, hi.nMagnitude) - lo.nMagnitude;
            auto mix = [&](int a, int b) { return (a * (nSpan - n) + b * n + nSpan / 2) / nSpan; };
            t[size_t(m)] = qRgb(mix(qRed(lo.rgb), qRed(hi.rgb)), mix(qGreen(lo.rgb), qGreen(hi.rgb)),
                                mix(qBlue(lo.rgb), qBlue(hi.rgb)));
        }
        return t;
    }();
    return table;
}

// What one full-size pixel contributes, blue, green, red: the amplified
// differences, or the magnitude in all three for the false colour.
struct PixelRule {
    std::array<uint8_t, 256> amplified{};
    bool bMagnitude = false;

    explicit PixelRule(DiffView view) : bMagnitude(view == DiffView::FalseColour)
    {
        const int nFactor = bMagnitude ? 1 : DiffFactor(view);
        for (int d = 0; d < 256; ++d)
            amplified[size_t(d)] = uint8_t(AmplifyDifference(d, nFactor));
    }

    void Apply(const uint8_t* s, const uint8_t* r, uint8_t* out) const
    {
        const int b = std::abs(s[0] - r[0]), g = std::abs(s[1] - r[1]), red = std::abs(s[2] - r[2]);
        if (bMagnitude) {
            out[0] = out[1] = out[2] = uint8_t(std::max({b, g, red}));
        } else {
            out[0] = amplified[size_t(b)];
            out[1] = amplified[size_t(g)];
            out[2] = amplified[size_t(red)];
        }
    }
};

// Full size: straight into the tile, one pass.
void makeFullSize(const CDib& source, const CDib& result, const QRect& rcTile, const PixelRule& rule, QImage& image)
{
    const auto& colours = falseColours();
    for (int y = 0; y < rcTile.height(); ++y) {
        const uint8_t* s = source.GetPixelAddress(rcTile.left(), rcTile.top() + y);
        const uint8_t* r = result.GetPixelAddress(rcTile.left(), rcTile.top() + y);
        auto* pOut = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < rcTile.width(); ++x, s += 3, r += 3) {
            uint8_t bgr[3];
            rule.Apply(s, r, bgr);
            pOut[x] = rule.bMagnitude ? colours[bgr[0]] : qRgb(bgr[2], bgr[1], bgr[0]);
        }
    }
}

// Reduced: the full-size difference of every pixel the tile covers, reduced
// by the same drawing as the pictures, so each shown pixel weighs exactly the
// pixels its counterpart in the result view does.
bool makeReduced(const CDib& source, const CDib& result, int nReduction, const QRect& rcTile, const PixelRule& rule,
                 QImage& image)
{
    const int64_t nWidth = source.GetWidth(), nHeight = source.GetHeight();
    const int64_t nShownW = nWidth / nReduction, nShownH = nHeight / nReduction;
    // The full-size pixels under shown pixels [first, last]: whole ones, both ends.
    const int x0 = int(rcTile.left() * nWidth / nShownW);
    const int x1 = int(std::min(nWidth, ((rcTile.right() + 1) * nWidth + nShownW - 1) / nShownW));
    const int y0 = int(rcTile.top() * nHeight / nShownH);
    const int y1 = int(std::min(nHeight, ((rcTile.bottom() + 1) * nHeight + nShownH - 1) / nShownH));

    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = x1 - x0;
    bih.biHeight = y1 - y0;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    PixelBlock pixels = AllocPixelBlock(CDib::RowStride(bih.biWidth, 24) * uint64_t(bih.biHeight));
    CDib part;
    if (!pixels || !part.Attach(bih, std::move(pixels)))
        return false;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = source.GetPixelAddress(x0, y);
        const uint8_t* r = result.GetPixelAddress(x0, y);
        uint8_t* pOut = part.GetPixelAddress(0, y - y0);
        for (int x = x0; x < x1; ++x, s += 3, r += 3, pOut += 3)
            rule.Apply(s, r, pOut);
    }
    {
        QPainter dc(&image);
        SetStretchBltMode(dc, HALFTONE);
        // The whole picture's geometry, so that the weights are the views' own.
        if (!part.StretchDraw(dc, QRect(-rcTile.left(), -rcTile.top(), int(nShownW), int(nShownH)),
                              QRect(-x0, -y0, int(nWidth), int(nHeight))))
            return false;
    }
    if (rule.bMagnitude) {
        const auto& colours = falseColours();
        for (int y = 0; y < image.height(); ++y) {
            auto* pRow = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                pRow[x] = colours[size_t(qBlue(pRow[x]))];
        }
    }
    return true;
}

}  // namespace

DiffView NextDiffScale(DiffView view)
{
    switch (view) {
    case DiffView::Times1: return DiffView::Times4;
    case DiffView::Times4: return DiffView::Times16;
    case DiffView::Times16: return DiffView::FalseColour;
    default: return DiffView::Times1;
    }
}

int DiffFactor(DiffView view)
{
    switch (view) {
    case DiffView::Times1: return 1;
    case DiffView::Times4: return 4;
    case DiffView::Times16: return 16;
    default: return 0;
    }
}

QRgb FalseColour(int nMagnitude)
{
    return falseColours()[size_t(std::clamp(nMagnitude, 0, 255))];
}

bool MakeDifferenceTile(const CDib& source, const CDib& result, int nReduction, const QRect& rcTile, DiffView view,
                        QImage& image)
{
    if (view == DiffView::Off || nReduction < 1 || source.GetBitCount() != 24 || result.GetBitCount() != 24 ||
        source.GetWidth() != result.GetWidth() || source.GetHeight() != result.GetHeight())
        return false;
    const QRect rcShown(0, 0, source.GetWidth() / nReduction, source.GetHeight() / nReduction);
    if (rcTile.isEmpty() || !rcShown.contains(rcTile))
        return false;
    image = QImage(rcTile.size(), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const PixelRule rule(view);
    if (nReduction == 1) {
        makeFullSize(source, result, rcTile, rule, image);
        return true;
    }
    return makeReduced(source, result, nReduction, rcTile, rule, image);
}
