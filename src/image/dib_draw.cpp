#include "image/dib_draw.h"

#include "image/dib.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

int SetStretchBltMode(QPainter& dc, int nMode)
{
    const int nOld = GetStretchBltMode(dc);
    dc.setRenderHint(QPainter::SmoothPixmapTransform, nMode == HALFTONE);
    return nOld;
}

int GetStretchBltMode(const QPainter& dc)
{
    return dc.testRenderHint(QPainter::SmoothPixmapTransform) ? HALFTONE : COLORONCOLOR;
}

namespace {

// Pixels handed to the painter at once: small enough to stay in the cache
// between filling the band and drawing it.
constexpr int64_t kBandPixels = int64_t(1) << 16;
// Scale ratios are kept as reduced fractions; larger terms would overflow the
// 64-bit weight sums (255 x 2^26 x 2^26 < 2^63).
constexpr int64_t kMaxRatioTerm = int64_t(1) << 26;
// Area weights are exact up to this total per destination pixel and scaled
// down to about it beyond: both axes together then fit 32-bit sums.
constexpr int64_t kExactWeights = 4096;
static_assert(kExactWeights <= INT16_MAX, "weights are multiplied as 16-bit numbers");
// A clip made of more pieces is drawn through its bounding rectangle.
constexpr int kMaxClipRects = 16;

constexpr uint32_t packRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// d > 0.
int64_t floorDiv(int64_t n, int64_t d)
{
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

int64_t ceilDiv(int64_t n, int64_t d)
{
    return -floorDiv(-n, d);
}

// Picture rows of any supported depth read as 0xFFRRGGBB; y counts from the top.
class RowReader {
public:
    bool Init(const CDib& dib);
    bool Is24() const { return m_nBits == 24; }
    const uint8_t* Row(int y) const { return m_pBits + m_nStride * uint64_t(m_nHeight - 1 - y); }
    void Fetch(int y, int x0, int n, uint32_t* pOut) const;

private:
    // One colour of a masked pixel, its masked value scaled to 0..255 as
    // depth conversion scales it; through a table for up to 8 bits.
    struct Channel {
        uint32_t nMask = 0;
        int nShift = 0;
        uint32_t nMax = 0;
        std::array<uint8_t, 256> to8{};
        void Init(uint32_t nMask);
        uint32_t Scale(uint32_t x) const { return nMax ? uint32_t((uint64_t(x) * 255 + nMax / 2) / nMax) : 0; }
        uint32_t Get(uint32_t nPixel) const
        {
            const uint32_t x = (nPixel & nMask) >> nShift;
            return nMax < to8.size() ? to8[x] : Scale(x);
        }
    };
    enum Kind { kPalette, kBgr24, kBgrx32, kMasked };

    const uint8_t* m_pBits = nullptr;
    uint64_t m_nStride = 0;
    int m_nHeight = 0;
    int m_nBits = 0;
    Kind m_nKind = kBgr24;
    std::array<uint32_t, 256> m_palette{};
    Channel m_channels[3];  // red, green, blue
};

void RowReader::Channel::Init(uint32_t nNewMask)
{
    nMask = nNewMask;
    nShift = nMask ? std::countr_zero(nMask) : 0;
    nMax = nMask >> nShift;
    to8.fill(0);
    for (uint32_t x = 0; x <= nMax && x < to8.size(); ++x)
        to8[x] = uint8_t(Scale(x));
}

bool RowReader::Init(const CDib& dib)
{
    const BITMAPINFOHEADER* pInfo = dib.GetInfo();
    if (!pInfo || !dib.GetBits() || pInfo->biWidth <= 0 || pInfo->biHeight <= 0)
        return false;
    m_pBits = dib.GetBits();
    m_nStride = dib.GetStride();
    m_nHeight = pInfo->biHeight;
    m_nBits = pInfo->biBitCount;
    const RGBQUAD* pTable = dib.GetColorTable();
    switch (m_nBits) {
    case 1:
    case 2:
    case 4:
    case 8:
        if (pInfo->biCompression != BI_RGB)
            return false;
        m_nKind = kPalette;
        for (unsigned i = 0; i < (1u << m_nBits); ++i)
            m_palette[i] = packRgb(pTable[i].rgbRed, pTable[i].rgbGreen, pTable[i].rgbBlue);
        return true;
    case 24:
        m_nKind = kBgr24;
        return pInfo->biCompression == BI_RGB;
    case 16:
    case 32: {
        uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
        if (m_nBits == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        }
        if (pInfo->biCompression == BI_BITFIELDS) {
            // The masks sit where the table would be; all zero means none were given.
            uint32_t given[3];
            std::memcpy(given, pTable, sizeof given);
            if (given[0] | given[1] | given[2])
                std::copy(given, given + 3, masks);
        } else if (pInfo->biCompression != BI_RGB) {
            return false;
        }
        const bool bPlain = m_nBits == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
        m_nKind = bPlain ? kBgrx32 : kMasked;
        for (int c = 0; c < 3; ++c)
            m_channels[c].Init(masks[c]);
        return true;
    }
    default:
        return false;
    }
}

void RowReader::Fetch(int y, int x0, int n, uint32_t* pOut) const
{
    const uint8_t* p = Row(y);
    switch (m_nKind) {
    case kBgr24:
        BgrRowToRgb32(p + 3 * size_t(x0), pOut, n);
        break;
    case kBgrx32:
        p += 4 * size_t(x0);
        for (int k = 0; k < n; ++k, p += 4)
            pOut[k] = packRgb(p[2], p[1], p[0]);
        break;
    case kMasked:
        for (int k = 0; k < n; ++k) {
            uint32_t v;
            if (m_nBits == 16) {
                const uint8_t* q = p + 2 * size_t(x0 + k);
                v = uint32_t(q[0]) | uint32_t(q[1]) << 8;
            } else {
                const uint8_t* q = p + 4 * size_t(x0 + k);
                v = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
            }
            pOut[k] = packRgb(m_channels[0].Get(v), m_channels[1].Get(v), m_channels[2].Get(v));
        }
        break;
    case kPalette:
        if (m_nBits == 8) {
            for (int k = 0; k < n; ++k)
                pOut[k] = m_palette[p[x0 + k]];
            break;
        }
        for (int k = 0; k < n; ++k) {
            const uint64_t nBit = uint64_t(x0 + k) * unsigned(m_nBits);
            const unsigned nIndex = (p[nBit >> 3] >> (8 - m_nBits - int(nBit & 7))) & ((1u << m_nBits) - 1);
            pOut[k] = m_palette[nIndex];
        }
        break;
    }
}

// The source pixels behind one destination pixel along one axis: nCount
// pixels from nFirst, weighted by overlap (inner ones fully covered).
struct Tap {
    int nFirst;
    int nCount;
    uint32_t nWFirst;
    uint32_t nWMid;
    uint32_t nWLast;
    uint32_t nTotal;

    uint32_t Weight(int k) const { return k == 0 ? nWFirst : k == nCount - 1 ? nWLast : nWMid; }
};

struct AxisMap {
    int64_t nDestFirst = 0;  // first destination pixel drawn
    std::vector<Tap> taps;   // one per destination pixel drawn, in order
    uint32_t nMaxTotal = 1;  // largest tap total
    bool bArea = false;      // taps average several source pixels
    bool bIdentity = false;  // 1:1, tap k reads taps[0].nFirst + k
};

// Destination pixels [d0, d0 + dn) show source pixels [s0, s0 + sn) of an axis
// nImage pixels long; only destination pixels in [v0, v1) are wanted. A
// destination pixel is drawn when the source pixel under its centre lies in
// the picture. The ratio sn : dn must reduce within kMaxRatioTerm.
void mapAxis(int64_t d0, int64_t dn, int64_t s0, int64_t sn, int nImage, int64_t v0, int64_t v1, bool bAverage,
             AxisMap& map)
{
    const int64_t g = std::gcd(sn, dn);
    const int64_t a = sn / g;  // a source pixels span b destination pixels
    const int64_t b = dn / g;
    const int64_t jLo = std::max<int64_t>(0, -s0);
    const int64_t jHi = std::min<int64_t>(sn, nImage - s0);
    // First i whose centre source pixel floor((2i + 1) a / 2b) is at least j.
    auto firstAt = [&](int64_t j) { return std::max<int64_t>(0, ceilDiv(ceilDiv(2 * b * j, a) - 1, 2)); };
    const int64_t i0 = std::max(firstAt(jLo), v0 - d0);
    const int64_t i1 = std::min({firstAt(jHi), dn, v1 - d0});

    map.taps.clear();
    map.nMaxTotal = 1;
    map.nDestFirst = d0 + i0;
    map.bArea = bAverage && a > b;
    map.bIdentity = a == b;
    if (i0 >= i1)
        return;
    map.taps.reserve(size_t(i1 - i0));
    for (int64_t i = i0; i < i1; ++i) {
        if (!map.bArea) {
            const int nSrc = int(s0 + (2 * i + 1) * a / (2 * b));
            map.taps.push_back(Tap{nSrc, 1, 1, 1, 1, 1});
            continue;
        }
        // In units of 1/b source pixel: this pixel covers [lo, hi), source pixel j covers [jb, (j+1)b).
        const int64_t lo = i * a;
        const int64_t hi = lo + a;
        const int64_t jFirst = std::max(lo / b, jLo);
        const int64_t jLast = std::min((hi - 1) / b, jHi - 1);
        auto weight = [&](int64_t nUnits) {
            if (a > kExactWeights)
                nUnits = std::max<int64_t>(1, (nUnits * kExactWeights + a / 2) / a);
            return uint32_t(nUnits);
        };
        auto overlap = [&](int64_t j) { return weight(std::min((j + 1) * b, hi) - std::max(j * b, lo)); };
        Tap tap{int(s0 + jFirst), int(jLast - jFirst + 1), overlap(jFirst), weight(b), overlap(jLast), 0};
        tap.nTotal = tap.nCount == 1 ? tap.nWFirst
                                     : tap.nWFirst + tap.nWLast + uint32_t(tap.nCount - 2) * tap.nWMid;
        map.nMaxTotal = std::max(map.nMaxTotal, tap.nTotal);
        map.taps.push_back(tap);
    }
}

// Scratch memory of the drawing thread, kept from one paint to the next.
struct Scratch {
    std::vector<uint32_t> band;
    std::vector<uint32_t> row;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

void drawBand(QPainter& dc, int64_t x, int64_t y, int w, int h, const uint32_t* pPixels)
{
    // The image only views the band; the painter is done with it on return.
    const QImage band(reinterpret_cast<const uchar*>(pPixels), w, h, qsizetype(w) * 4, QImage::Format_RGB32);
    dc.drawImage(QPoint(int(x), int(y)), band);
}

int bandRows(int nWidth, size_t nRows)
{
    return int(std::clamp<int64_t>(kBandPixels / nWidth, 1, int64_t(nRows)));
}

void drawReplicated(QPainter& dc, const RowReader& reader, const AxisMap& xmap, const AxisMap& ymap)
{
    Scratch& s = scratch();
    const int w = int(xmap.taps.size());
    const int nSrcFirst = xmap.taps.front().nFirst;
    const int nSrcCount = xmap.taps.back().nFirst - nSrcFirst + 1;
    const int nBand = bandRows(w, ymap.taps.size());
    s.band.resize(size_t(w) * size_t(nBand));
    if (!xmap.bIdentity)
        s.row.resize(size_t(nSrcCount));
    for (size_t r0 = 0; r0 < ymap.taps.size(); r0 += size_t(nBand)) {
        const int h = int(std::min(size_t(nBand), ymap.taps.size() - r0));
        for (int r = 0; r < h; ++r) {
            uint32_t* pOut = s.band.data() + size_t(r) * size_t(w);
            const int sy = ymap.taps[r0 + size_t(r)].nFirst;
            if (r > 0 && sy == ymap.taps[r0 + size_t(r) - 1].nFirst) {
                std::memcpy(pOut, pOut - w, size_t(w) * 4);
            } else if (xmap.bIdentity) {
                reader.Fetch(sy, nSrcFirst, w, pOut);
            } else {
                reader.Fetch(sy, nSrcFirst, nSrcCount, s.row.data());
                for (int k = 0; k < w; ++k)
                    pOut[k] = s.row[size_t(xmap.taps[size_t(k)].nFirst - nSrcFirst)];
            }
        }
        drawBand(dc, xmap.nDestFirst, ymap.nDestFirst + int64_t(r0), w, h, s.band.data());
    }
}

// pSums[i] = w x pBytes[i], or added to it. Fixed-length inner blocks let
// the compiler use vector instructions; weights never pass kExactWeights,
// so 16 x 16-bit products do.
template <bool kAdd, class Sum>
void accumulate(Sum* __restrict pSums, const uint8_t* __restrict pBytes, uint16_t w, size_t n)
{
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock)
        for (size_t k = 0; k < kBlock; ++k)
            pSums[i + k] = (kAdd ? pSums[i + k] : 0) + Sum(int32_t(int16_t(w)) * int16_t(pBytes[i + k]));
    for (; i < n; ++i)
        pSums[i] = (kAdd ? pSums[i] : 0) + Sum(int32_t(int16_t(w)) * int16_t(pBytes[i]));
}

// n / d rounded half up, d fixed over many calls: a floating-point estimate
// made exact by one correction step. For 64-bit sums.
class RoundingDivider {
public:
    void SetDivisor(uint64_t d)
    {
        if (d != m_nDivisor) {
            m_nDivisor = d;
            m_dInverse = 1.0 / double(d);
        }
    }
    uint32_t operator()(uint64_t n) const
    {
        const uint64_t r = n + m_nDivisor / 2;
        uint64_t q = uint64_t(double(r) * m_dInverse);
        if (q * m_nDivisor > r)
            --q;
        else if ((q + 1) * m_nDivisor <= r)
            ++q;
        return uint32_t(q);
    }

private:
    uint64_t m_nDivisor = 0;
    double m_dInverse = 0;
};

// One destination row from the column sums of its source rows: pSums holds
// kStep values per source column from nBase, channels at the given offsets;
// pInverseX the inverse of each tap's total.
template <class Sum, int kStep, int kB, int kG, int kR>
void reduceColumns(const Sum* pSums, int nBase, const std::vector<Tap>& taps, const double* pInverseX, const Tap& ty,
                   uint32_t* pOut)
{
    const double dInverseY = 1.0 / ty.nTotal;
    RoundingDivider divide;
    for (size_t x = 0; x < taps.size(); ++x) {
        const Tap& t = taps[x];
        const Sum* q = pSums + ptrdiff_t(t.nFirst - nBase) * kStep;
        Sum b = q[kB] * t.nWFirst;
        Sum g = q[kG] * t.nWFirst;
        Sum r = q[kR] * t.nWFirst;
        if (t.nCount > 1) {
            Sum mb = 0, mg = 0, mr = 0;
            for (int k = 1; k < t.nCount - 1; ++k) {
                q += kStep;
                mb += q[kB];
                mg += q[kG];
                mr += q[kR];
            }
            q += kStep;
            b += mb * t.nWMid + q[kB] * t.nWLast;
            g += mg * t.nWMid + q[kG] * t.nWLast;
            r += mr * t.nWMid + q[kR] * t.nWLast;
        }
        if constexpr (sizeof(Sum) == 4) {
            // Totals stay below 2^24.01 here: a quotient plus one half lies
            // at least 2^-25.01 below the next integer unless it is one. A
            // bias of 2^-30 lifts exact halves over the rounding error
            // (about 2^-42) without lifting anything else.
            const double dScale = pInverseX[x] * dInverseY;
            constexpr double kHalfUp = 0.5 + 0x1p-30;
            pOut[x] = packRgb(uint32_t(double(r) * dScale + kHalfUp), uint32_t(double(g) * dScale + kHalfUp),
                              uint32_t(double(b) * dScale + kHalfUp));
        } else {
            divide.SetDivisor(uint64_t(t.nTotal) * ty.nTotal);
            pOut[x] = packRgb(divide(r), divide(g), divide(b));
        }
    }
}

// Sum is 32 bits wide when 255 x the largest totals fits, else 64. Each
// destination row first sums its source rows column by column, then the
// columns under each destination pixel: every source pixel costs a few
// vector operations, the weighting by column only one per destination row.
template <class Sum>
void drawAveraged(QPainter& dc, const RowReader& reader, const AxisMap& xmap, const AxisMap& ymap)
{
    Scratch& s = scratch();
    thread_local std::vector<Sum> sums;
    thread_local std::vector<double> inverseX;
    const int w = int(xmap.taps.size());
    const int nSrcFirst = xmap.taps.front().nFirst;
    const int nSrcCount = xmap.taps.back().nFirst + xmap.taps.back().nCount - nSrcFirst;
    const bool b24 = reader.Is24();
    const size_t nBytes = size_t(nSrcCount) * (b24 ? 3 : 4);
    const int nBand = bandRows(w, ymap.taps.size());
    s.band.resize(size_t(w) * size_t(nBand));
    sums.resize(nBytes);
    inverseX.resize(size_t(w));
    for (int x = 0; x < w; ++x)
        inverseX[size_t(x)] = 1.0 / xmap.taps[size_t(x)].nTotal;
    if (!b24)
        s.row.resize(size_t(nSrcCount));

    auto rowBytes = [&](int sy) {
        if (b24)
            return reader.Row(sy) + size_t(nSrcFirst) * 3;
        reader.Fetch(sy, nSrcFirst, nSrcCount, s.row.data());
        return reinterpret_cast<const uint8_t*>(s.row.data());
    };
    for (size_t r0 = 0; r0 < ymap.taps.size(); r0 += size_t(nBand)) {
        const int h = int(std::min(size_t(nBand), ymap.taps.size() - r0));
        for (int r = 0; r < h; ++r) {
            const Tap& ty = ymap.taps[r0 + size_t(r)];
            accumulate<false>(sums.data(), rowBytes(ty.nFirst), uint16_t(ty.nWFirst), nBytes);
            for (int k = 1; k < ty.nCount; ++k)
                accumulate<true>(sums.data(), rowBytes(ty.nFirst + k), uint16_t(ty.Weight(k)), nBytes);
            uint32_t* pOut = s.band.data() + size_t(r) * size_t(w);
            if (b24)
                reduceColumns<Sum, 3, 0, 1, 2>(sums.data(), nSrcFirst, xmap.taps, inverseX.data(), ty, pOut);
            else if constexpr (std::endian::native == std::endian::little)
                reduceColumns<Sum, 4, 0, 1, 2>(sums.data(), nSrcFirst, xmap.taps, inverseX.data(), ty, pOut);
            else
                reduceColumns<Sum, 4, 3, 2, 1>(sums.data(), nSrcFirst, xmap.taps, inverseX.data(), ty, pOut);
        }
        drawBand(dc, xmap.nDestFirst, ymap.nDestFirst + int64_t(r0), w, h, s.band.data());
    }
}

// The parts of the painter's user space that can reach the device: its
// clip, the system clip of a widget paint and the device itself. Generous
// rather than short; empty when nothing can be drawn.
std::vector<QRect> visibleRects(const QPainter& dc)
{
    bool bInvertible = false;
    const QTransform toUser = dc.deviceTransform().inverted(&bInvertible);
    if (!bInvertible)
        return {};
    const QPaintEngine* pEngine = dc.paintEngine();
    const QPaintDevice* pDevice = pEngine && pEngine->paintDevice() ? pEngine->paintDevice() : dc.device();
    if (!pDevice)
        return {};
    // Keeps rounding and widths inside int; nothing is drawn beyond 2^29.
    constexpr int kFar = 1 << 29;
    const QRect rcFar(QPoint(-kFar, -kFar), QPoint(kFar, kFar));
    QRegion region;
    if (pEngine && pEngine->type() == QPaintEngine::Picture) {
        region = QRegion(rcFar);  // a picture being recorded has no size yet
    } else {
        // Widgets report logical sizes, images device pixels: allow for the larger.
        const int nScale = std::max(1, int(std::ceil(pDevice->devicePixelRatio())));
        region = QRegion(0, 0, pDevice->width() * nScale, pDevice->height() * nScale);
    }
    if (pEngine && !pEngine->systemClip().isEmpty())
        region &= pEngine->systemClip();
    const bool bClip = dc.hasClipping();
    const QRect rcClip = bClip ? dc.clipBoundingRect().toAlignedRect() : QRect();

    std::vector<QRect> rects;
    auto add = [&](const QRect& rcDevice) {
        QRect rc = toUser.mapRect(QRectF(rcDevice)).intersected(QRectF(rcFar)).toAlignedRect();
        if (bClip)
            rc &= rcClip;
        if (!rc.isEmpty())
            rects.push_back(rc);
    };
    if (region.rectCount() <= kMaxClipRects) {
        for (const QRect& rc : region)
            add(rc);
    } else {
        add(region.boundingRect());
    }
    return rects;
}

bool ratioFits(int64_t sn, int64_t dn)
{
    const int64_t g = std::gcd(sn, dn);
    return sn / g <= kMaxRatioTerm && dn / g <= kMaxRatioTerm;
}

// Rectangles as left, top, width, height in 64 bits: x + width may pass INT_MAX.
bool stretch(const CDib& dib, QPainter& dc, int64_t dx, int64_t dy, int64_t dw, int64_t dh, int64_t sx,
             int64_t sy, int64_t sw, int64_t sh)
{
    if (dib.IsEmpty() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !dc.isActive())
        return false;
    RowReader reader;
    if (!reader.Init(dib))
        return false;
    const int nWidth = dib.GetWidth();
    const int nHeight = dib.GetHeight();
    // Nothing of the picture inside the source rectangle.
    if (sx >= nWidth || sy >= nHeight || sx + sw <= 0 || sy + sh <= 0)
        return false;
    if (!ratioFits(sw, dw) || !ratioFits(sh, dh))
        return false;

    const bool bSmooth = GetStretchBltMode(dc) == HALFTONE;
    AxisMap xmap, ymap;
    for (const QRect& rc : visibleRects(dc)) {
        mapAxis(dx, dw, sx, sw, nWidth, rc.left(), int64_t(rc.right()) + 1, bSmooth, xmap);
        if (xmap.taps.empty())
            continue;
        mapAxis(dy, dh, sy, sh, nHeight, rc.top(), int64_t(rc.bottom()) + 1, bSmooth, ymap);
        if (ymap.taps.empty())
            continue;
        if (!xmap.bArea && !ymap.bArea)
            drawReplicated(dc, reader, xmap, ymap);
        else if (255 * uint64_t(xmap.nMaxTotal) * ymap.nMaxTotal <= UINT32_MAX)
            drawAveraged<uint32_t>(dc, reader, xmap, ymap);
        else
            drawAveraged<uint64_t>(dc, reader, xmap, ymap);
    }
    return true;
}

int64_t spanOf(int nFirst, int nLast)
{
    return int64_t(nLast) - nFirst + 1;
}

}  // namespace

void BgrRowToRgb32(const uint8_t* p, uint32_t* pOut, int nPixels)
{
    int k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from three words: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
        for (; k + 4 <= nPixels; k += 4, p += 12) {
            uint32_t w0, w1, w2;
            std::memcpy(&w0, p, 4);
            std::memcpy(&w1, p + 4, 4);
            std::memcpy(&w2, p + 8, 4);
            pOut[k] = w0 | 0xFF000000u;
            pOut[k + 1] = w0 >> 24 | w1 << 8 | 0xFF000000u;
            pOut[k + 2] = w1 >> 16 | w2 << 16 | 0xFF000000u;
            pOut[k + 3] = w2 >> 8 | 0xFF000000u;
        }
    }
    for (; k < nPixels; ++k, p += 3)
        pOut[k] = packRgb(p[2], p[1], p[0]);
}

bool CDib::Draw(QPainter& dc, int x, int y) const
{
    return stretch(*this, dc, x, y, GetWidth(), GetHeight(), 0, 0, GetWidth(), GetHeight());
}

bool CDib::StretchDraw(QPainter& dc, const QRect& rcDest, const QRect& rcSrc) const
{
    return stretch(*this, dc, rcDest.left(), rcDest.top(), spanOf(rcDest.left(), rcDest.right()),
                   spanOf(rcDest.top(), rcDest.bottom()), rcSrc.left(), rcSrc.top(),
                   spanOf(rcSrc.left(), rcSrc.right()), spanOf(rcSrc.top(), rcSrc.bottom()));
}
