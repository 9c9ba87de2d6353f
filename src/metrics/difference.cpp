#include "metrics/difference.h"

#include "image/dib.h"
#include "image/dib_draw.h"
#include "metrics/butteraugli_map.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// out = min(255, |s - r| << nShift) byte by byte, 16 at a time: the loop
// that every tile runs over every pixel it covers.
template <int kShift>
void amplifiedBytes(const uint8_t* s, const uint8_t* r, uint8_t* out, size_t nBytes)
{
    size_t i = 0;
    for (; i + 16 <= nBytes; i += 16) {
        Bytes16 a, b;
        std::memcpy(&a, s + i, 16);
        std::memcpy(&b, r + i, 16);
        const Bytes16 greater = Bytes16(a > b);
        const Bytes16 d = ((a - b) & greater) | ((b - a) & ~greater);
        Bytes16 v = d;
        if constexpr (kShift > 0)
            v = Bytes16(d << kShift) | Bytes16(d > uint8_t(255 >> kShift));
        std::memcpy(out + i, &v, 16);
    }
    for (; i < nBytes; ++i)
        out[i] = uint8_t(AmplifyDifference(std::abs(s[i] - r[i]), 1 << kShift));
}

// What one full-size row of nPixels contributes, blue, green, red: the
// amplified differences, or the magnitude in all three for the false colour.
void differenceRow(const uint8_t* s, const uint8_t* r, uint8_t* out, int nPixels, DiffView view)
{
    const size_t nBytes = 3 * size_t(nPixels);
    switch (view) {
    case DiffView::Times4: amplifiedBytes<2>(s, r, out, nBytes); break;
    case DiffView::Times16: amplifiedBytes<4>(s, r, out, nBytes); break;
    default: amplifiedBytes<0>(s, r, out, nBytes); break;
    }
    if (view == DiffView::FalseColour) {
        for (uint8_t* p = out; p < out + nBytes; p += 3)
            p[0] = p[1] = p[2] = std::max({p[0], p[1], p[2]});
    }
}

// Full size: a row of differences at a time, straight into the tile.
void makeFullSize(const CDib& source, const CDib& result, const QRect& rcTile, DiffView view, QImage& image)
{
    const auto& colours = falseColours();
    std::vector<uint8_t> row(3 * size_t(rcTile.width()));
    for (int y = 0; y < rcTile.height(); ++y) {
        differenceRow(source.GetPixelAddress(rcTile.left(), rcTile.top() + y),
                      result.GetPixelAddress(rcTile.left(), rcTile.top() + y), row.data(), rcTile.width(), view);
        auto* pOut = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (view == DiffView::FalseColour) {
            for (int x = 0; x < rcTile.width(); ++x)
                pOut[x] = colours[row[3 * size_t(x)]];
        } else {
            BgrRowToRgb32(row.data(), pOut, rcTile.width());
        }
    }
}

// Shown pixels [nFirst, nLast] of an axis cover full-size pixels [first, second): whole ones, both ends.
std::pair<int, int> footprint(int64_t nFirst, int64_t nLast, int64_t nFull, int64_t nShown)
{
    return {int(nFirst * nFull / nShown), int(std::min(nFull, ((nLast + 1) * nFull + nShown - 1) / nShown))};
}

// A 24-bit picture in memory the drawing thread keeps from one band to the
// next: fresh pages for every band would cost as much as the differences.
class CScratchPicture {
public:
    bool Create(int nWidth, int nHeight)
    {
        BITMAPINFOHEADER bih{};
        bih.biSize = sizeof bih;
        bih.biWidth = nWidth;
        bih.biHeight = nHeight;
        bih.biPlanes = 1;
        bih.biBitCount = 24;
        m_nBytes = CDib::RowStride(nWidth, 24) * uint64_t(nHeight);
        if (m_nBytes > s_nCapacity) {
            s_block = AllocPixelBlock(m_nBytes);
            s_nCapacity = s_block ? m_nBytes : 0;
        }
        if (s_block && m_dib.Attach(bih, std::move(s_block)))
            return true;
        s_nCapacity = 0;
        return false;
    }
    ~CScratchPicture()
    {
        if (!m_dib.IsEmpty())
            s_block = m_dib.ReleasePixels(m_nBytes);
    }
    CDib& Dib() { return m_dib; }

private:
    static thread_local PixelBlock s_block;
    static thread_local uint64_t s_nCapacity;
    CDib m_dib;
    uint64_t m_nBytes = 0;
};

thread_local PixelBlock CScratchPicture::s_block;
thread_local uint64_t CScratchPicture::s_nCapacity = 0;

// Shown rows per band: its full-size rows stay in the cache between being
// written and being averaged.
constexpr int kBandRows = 8;

// Reduced, shown rows [nFirst, nLast] of the tile into image (whose row 0 is
// shown row nImageTop): the full-size difference of every pixel they cover,
// reduced by the same drawing as the pictures, so each shown pixel weighs
// exactly the pixels its counterpart in the result view does.
bool reduceRows(const CDib& source, const CDib& result, int nReduction, const QRect& rcTile, int nFirst, int nLast,
                DiffView view, QImage& image, int nImageTop)
{
    const int64_t nWidth = source.GetWidth(), nHeight = source.GetHeight();
    const int64_t nShownW = nWidth / nReduction, nShownH = nHeight / nReduction;
    const auto [x0, x1] = footprint(rcTile.left(), rcTile.right(), nWidth, nShownW);
    QPainter dc(&image);
    SetStretchBltMode(dc, HALFTONE);
    for (int ty = nFirst; ty <= nLast; ty += kBandRows) {
        const int tyLast = std::min(nLast, ty + kBandRows - 1);
        const auto [y0, y1] = footprint(ty, tyLast, nHeight, nShownH);
        CScratchPicture part;
        if (!part.Create(x1 - x0, y1 - y0))
            return false;
        for (int y = y0; y < y1; ++y)
            differenceRow(source.GetPixelAddress(x0, y), result.GetPixelAddress(x0, y),
                          part.Dib().GetPixelAddress(0, y - y0), x1 - x0, view);
        // The whole picture's geometry, so that the weights are the views'
        // own; the clip keeps to the rows this band covers wholly.
        dc.setClipRect(QRect(0, ty - nImageTop, image.width(), tyLast - ty + 1));
        if (!part.Dib().StretchDraw(dc, QRect(-rcTile.left(), -nImageTop, int(nShownW), int(nShownH)),
                                    QRect(-x0, -y0, int(nWidth), int(nHeight))))
            return false;
    }
    dc.end();
    if (view == DiffView::FalseColour) {
        const auto& colours = falseColours();
        for (int y = nFirst - nImageTop; y <= nLast - nImageTop; ++y) {
            auto* pRow = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                pRow[x] = colours[size_t(qBlue(pRow[x]))];
        }
    }
    return true;
}

// Reading two pictures is bound by the memory, which a second core reads as
// fast again: the lower half of a tile goes to a thread of its own.
bool makeReduced(const CDib& source, const CDib& result, int nReduction, const QRect& rcTile, DiffView view,
                 QImage& image)
{
    const int nSplit = rcTile.top() + (rcTile.height() / 2 / kBandRows) * kBandRows;
    if (nSplit == rcTile.top() || std::thread::hardware_concurrency() < 2)
        return reduceRows(source, result, nReduction, rcTile, rcTile.top(), rcTile.bottom(), view, image, rcTile.top());
    // The lower rows as an image of their own over the same memory.
    QImage lower(image.scanLine(nSplit - rcTile.top()), image.width(), rcTile.bottom() + 1 - nSplit,
                 image.bytesPerLine(), QImage::Format_RGB32);
    bool bLower = false;
    std::thread worker;
    try {
        worker = std::thread([&] {
            bLower = reduceRows(source, result, nReduction, rcTile, nSplit, rcTile.bottom(), view, lower, nSplit);
        });
    } catch (const std::system_error&) {
        return reduceRows(source, result, nReduction, rcTile, rcTile.top(), rcTile.bottom(), view, image, rcTile.top());
    }
    const bool bUpper = reduceRows(source, result, nReduction, rcTile, rcTile.top(), nSplit - 1, view, image, rcTile.top());
    worker.join();
    return bUpper && bLower;
}

// The heat map's colours by distance in steps of 1/16, up to white at 16:
// a lookup per pixel rather than a logarithm.
constexpr int kHeatStepsPerUnit = 16;
constexpr int kHeatWhite = 16;
constexpr int kHeatSteps = kHeatWhite * kHeatStepsPerUnit;

const std::array<QRgb, kHeatSteps + 1>& heatColours()
{
    static const std::array<QRgb, kHeatSteps + 1> table = [] {
        // The colours of 2, 4, 8 and 16, and between them by the logarithm.
        constexpr QRgb kAbove2[] = {qRgb(255, 40, 0), qRgb(240, 0, 200), qRgb(170, 130, 255), qRgb(255, 255, 255)};
        std::array<QRgb, kHeatSteps + 1> t{};
        for (int i = 0; i <= kHeatSteps; ++i) {
            // 16 steps a unit: up to 2.0 the step is the false colour's magnitude.
            if (i <= 2 * kHeatStepsPerUnit) {
                t[size_t(i)] = falseColours()[size_t(i)];
                continue;
            }
            const double fStop = std::log2(double(i) / (2 * kHeatStepsPerUnit));
            const size_t n = std::min(size_t(fStop), std::size(kAbove2) - 2);
            const double f = fStop - double(n);
            auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * f)); };
            const QRgb lo = kAbove2[n], hi = kAbove2[n + 1];
            t[size_t(i)] = qRgb(mix(qRed(lo), qRed(hi)), mix(qGreen(lo), qGreen(hi)), mix(qBlue(lo), qBlue(hi)));
        }
        return t;
    }();
    return table;
}

size_t heatIndex(float fDistance)
{
    const float m = fDistance * kHeatStepsPerUnit + 0.5f;
    return m >= kHeatSteps ? kHeatSteps : m > 0 ? size_t(m) : 0;
}

}  // namespace

DiffView NextDiffScale(DiffView view)
{
    switch (view) {
    case DiffView::Times1: return DiffView::Times4;
    case DiffView::Times4: return DiffView::Times16;
    case DiffView::Times16: return DiffView::FalseColour;
    case DiffView::FalseColour: return DiffView::HeatMap;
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

QRgb HeatColour(float fDistance)
{
    return heatColours()[heatIndex(fDistance)];
}

bool MakeHeatTile(const CButteraugliMap& map, int nReduction, const QRect& rcTile, QImage& image)
{
    const int nWidth = map.GetWidth(), nHeight = map.GetHeight();
    if (nReduction < 1 || rcTile.isEmpty() || nWidth / nReduction <= 0 || nHeight / nReduction <= 0)
        return false;
    image = QImage(rcTile.size(), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // The map repeats rows, and values along a row for a few pixels: each
    // row and colour is worked out once.
    try {
        const int nShownW = nWidth / nReduction, nShownH = nHeight / nReduction;
        const auto [x0, x1] = footprint(rcTile.left(), rcTile.right(), nWidth, nShownW);
        const size_t nColumns = size_t(x1 - x0);
        const std::vector<CButteraugliMap::Run> runs = map.Runs(x0, int(nColumns));
        if (nReduction == 1) {
            const auto& colours = heatColours();
            for (int y = 0; y < rcTile.height(); ++y) {
                auto* pOut = reinterpret_cast<QRgb*>(image.scanLine(y));
                const int my = rcTile.top() + y;
                if (y > 0 && map.SameRow(my - 1, my)) {
                    std::memcpy(pOut, image.constScanLine(y - 1), size_t(rcTile.width()) * sizeof(QRgb));
                    continue;
                }
                if (!map.CoversRow(my)) {
                    std::fill_n(pOut, rcTile.width(), HeatColour(0));
                    continue;
                }
                const CButteraugliMap::Rows rows = map.RowsAt(my);
                for (const CButteraugliMap::Run& run : runs) {
                    const QRgb rgb = colours[heatIndex(CButteraugliMap::RunValue(rows, run))];
                    for (int k = 0; k < run.nCount; ++k)
                        pOut[k] = rgb;
                    pOut += run.nCount;
                }
            }
            return true;
        }
        // Column sums of the full-size rows one shown row covers, a row that
        // repeats added once with its count; then the mean of each footprint.
        std::vector<float> sums(nColumns);
        for (int y = 0; y < rcTile.height(); ++y) {
            const int sy = rcTile.top() + y;
            const auto [y0, y1] = footprint(sy, sy, nHeight, nShownH);
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (int fy = y0; fy < y1;) {
                int nRepeat = 1;
                while (fy + nRepeat < y1 && map.SameRow(fy, fy + nRepeat))
                    ++nRepeat;
                if (map.CoversRow(fy)) {
                    const CButteraugliMap::Rows rows = map.RowsAt(fy);
                    float* pSum = sums.data();
                    for (const CButteraugliMap::Run& run : runs) {
                        const float fAdd = CButteraugliMap::RunValue(rows, run) * float(nRepeat);
                        for (int k = 0; k < run.nCount; ++k)
                            pSum[k] += fAdd;
                        pSum += run.nCount;
                    }
                }
                fy += nRepeat;
            }
            auto* pOut = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < rcTile.width(); ++x) {
                const int sx = rcTile.left() + x;
                const auto [fx0, fx1] = footprint(sx, sx, nWidth, nShownW);
                float fSum = 0;
                for (int fx = fx0; fx < fx1; ++fx)
                    fSum += sums[size_t(fx - x0)];
                pOut[x] = HeatColour(fSum / float((fx1 - fx0) * (y1 - y0)));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool MakeDifferenceTile(const CDib& source, const CDib& result, int nReduction, const QRect& rcTile, DiffView view,
                        QImage& image)
{
    if (view == DiffView::Off || view == DiffView::HeatMap || nReduction < 1 || source.GetBitCount() != 24 ||
        result.GetBitCount() != 24 || source.GetWidth() != result.GetWidth() || source.GetHeight() != result.GetHeight())
        return false;
    const QRect rcShown(0, 0, source.GetWidth() / nReduction, source.GetHeight() / nReduction);
    if (rcTile.isEmpty() || !rcShown.contains(rcTile))
        return false;
    image = QImage(rcTile.size(), QImage::Format_RGB32);
    if (image.isNull())
        return false;
    if (nReduction == 1) {
        makeFullSize(source, result, rcTile, view, image);
        return true;
    }
    return makeReduced(source, result, nReduction, rcTile, view, image);
}
