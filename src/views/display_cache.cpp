#include "views/display_cache.h"

#include "image/dib.h"
#include "image/dib_draw.h"
#include "metrics/butteraugli_map.h"
#include "views/zoom_rects.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Magnified rows reach the painter in bands. Each row of a block is the same,
// and a call into the painter costs about as much as copying two or three
// rows into the band: short blocks are stacked into bands of up to
// kStackRows rows, and a tall block is drawn by repeating a band of its
// first rows, as many as the smallest divisor of the factor from
// kMinRepeatRows (repeats that fit the block exactly, no shorter last band).
constexpr int kStackRows = 8;
constexpr int kMinRepeatRows = 4;

// Rows of the band a block of nFactor rows repeats; 0 when blocks are stacked.
int repeatRows(int nFactor)
{
    if (nFactor < kStackRows)
        return 0;
    int nRows = kMinRepeatRows;
    while (nFactor % nRows != 0)
        ++nRows;
    return nRows;
}

// nBlocks blocks of kFactor copies of a pixel each. A fixed factor lets the
// compiler write a block with a few wide stores; the shapes below are the
// ones it turns into vector code without further options.
template <int kFactor>
void replicateBlocks(uint32_t* __restrict pOut, const uint32_t* __restrict pIn, int nBlocks)
{
    if constexpr (kFactor == 2) {
        // Runs of a fixed length become interleaving vector stores.
        constexpr int kRun = 8;
        int i = 0;
        for (; i + kRun <= nBlocks; i += kRun, pIn += kRun, pOut += 2 * kRun) {
            for (int j = 0; j < kRun; ++j)
                pOut[2 * j] = pOut[2 * j + 1] = pIn[j];
        }
        for (; i < nBlocks; ++i, pOut += 2)
            pOut[0] = pOut[1] = *pIn++;
    } else if constexpr (kFactor < 3 || kFactor % 4 == 0) {
        for (int i = 0; i < nBlocks; ++i, pOut += kFactor)
            std::fill_n(pOut, kFactor, pIn[i]);
    } else {
        // Stores of several pixels, the last one overlapping the one before.
        constexpr int kLanes = kFactor > 4 ? 4 : 2;
        for (int i = 0; i < nBlocks; ++i, pOut += kFactor) {
            uint32_t lanes[kLanes];
            std::fill_n(lanes, kLanes, pIn[i]);
            for (int k = 0; k + kLanes < kFactor; k += kLanes)
                std::memcpy(pOut + k, lanes, sizeof lanes);
            std::memcpy(pOut + kFactor - kLanes, lanes, sizeof lanes);
        }
    }
}

using ReplicateFn = void (*)(uint32_t*, const uint32_t*, int);

template <int... kFactors>
constexpr std::array<ReplicateFn, sizeof...(kFactors)> replicateTable(std::integer_sequence<int, kFactors...>)
{
    return {&replicateBlocks<kFactors>...};
}

// Indexed by the factor.
constexpr auto kReplicate = replicateTable(std::make_integer_sequence<int, kMaxZoomFactor + 1>());

// One screen row of w pixels from picture pixels pIn: nLead copies of the
// first (its block cut by the left edge), whole blocks, and a block cut by
// the right edge.
void replicateRow(uint32_t* pOut, int w, const uint32_t* pIn, int nFactor, int nLead)
{
    int x = std::min(w, nLead);
    std::fill_n(pOut, x, *pIn++);
    const int nBlocks = (w - x) / nFactor;
    if (nFactor < int(kReplicate.size())) {
        kReplicate[size_t(nFactor)](pOut + x, pIn, nBlocks);
    } else {
        for (int i = 0; i < nBlocks; ++i)
            std::fill_n(pOut + x + i * nFactor, nFactor, pIn[i]);
    }
    x += nBlocks * nFactor;
    if (x < w)
        std::fill(pOut + x, pOut + w, pIn[nBlocks]);
}

}  // namespace

QRect BeginDevicePaint(QPainter& dc, const QRect& rcExposed)
{
    const qreal rDpr = dc.device()->devicePixelRatioF();
    if (rDpr == 1)
        return rcExposed;
    dc.scale(1 / rDpr, 1 / rDpr);
    return QRectF(QPointF(rcExposed.topLeft()) * rDpr, QSizeF(rcExposed.size()) * rDpr).toAlignedRect();
}

QRect DeviceClientRect(const QPainter& dc, const QSize& sizeWidget)
{
    const qreal rDpr = dc.device()->devicePixelRatioF();
    return QRect(0, 0, qCeil(sizeWidget.width() * rDpr), qCeil(sizeWidget.height() * rDpr));
}

CDisplayCache::CDisplayCache(size_t nBudgetBytes) : m_nBudget(nBudgetBytes) {}

void CDisplayCache::Clear()
{
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_nWidth = m_nHeight = m_nBitCount = m_nReduction = 0;
    m_pDiffBits = nullptr;
    m_sizeShown = QSize();
    m_nTilesX = 0;
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_nTiles = 0;
    m_nBytes = 0;
    m_imgView = QImage();
    m_viewKey = ViewKey();
    m_lastWhole = ViewKey();
}

void CDisplayCache::SetDifference(const CDib* pSource, DiffView view, const CButteraugliMap* pHeatMap)
{
    if (view == DiffView::Off)
        pSource = nullptr;
    if (!pSource)
        view = DiffView::Off;
    if (view != DiffView::HeatMap)
        pHeatMap = nullptr;
    if (pSource == m_pDiffSource && view == m_diffView && pHeatMap == m_pHeatMap)
        return;
    Clear();
    m_pDiffSource = pSource;
    m_diffView = view;
    m_pHeatMap = pHeatMap;
}

void CDisplayCache::SetColour(const CColourTransform& colour)
{
    if (colour == m_colour)
        return;
    Clear();
    m_colour = colour;
}

void CDisplayCache::SetSerial(uint64_t nSerial)
{
    if (nSerial == m_nSerial)
        return;
    Clear();
    m_nSerial = nSerial;
}

void CDisplayCache::Select(const CDib& dib, int nReduction)
{
    if (&dib == m_pDib && dib.GetBits() == m_pBits && dib.GetWidth() == m_nWidth && dib.GetHeight() == m_nHeight &&
        dib.GetBitCount() == m_nBitCount && nReduction == m_nReduction &&
        (!m_pDiffSource || m_pDiffSource->GetBits() == m_pDiffBits))
        return;
    Clear();
    m_pDiffBits = m_pDiffSource ? m_pDiffSource->GetBits() : nullptr;
    m_pDib = &dib;
    m_pBits = dib.GetBits();
    m_nWidth = dib.GetWidth();
    m_nHeight = dib.GetHeight();
    m_nBitCount = dib.GetBitCount();
    m_nReduction = nReduction;
    m_sizeShown = QSize(std::max(0, m_nWidth / nReduction), std::max(0, m_nHeight / nReduction));
    m_nTilesX = (m_sizeShown.width() + kTileSize - 1) / kTileSize;
    const int nTilesY = (m_sizeShown.height() + kTileSize - 1) / kTileSize;
    m_slots.resize(size_t(m_nTilesX) * size_t(nTilesY));
}

QRect CDisplayCache::TileRect(int tx, int ty) const
{
    return QRect(tx * kTileSize, ty * kTileSize, kTileSize, kTileSize) & QRect(QPoint(0, 0), m_sizeShown);
}

bool CDisplayCache::MakeTile(const CDib& dib, const QRect& rcTile, QImage& image) const
{
    if (m_diffView == DiffView::HeatMap) {
        if (m_pHeatMap && m_pHeatMap->GetWidth() == m_nWidth && m_pHeatMap->GetHeight() == m_nHeight &&
            MakeHeatTile(*m_pHeatMap, m_nReduction, rcTile, image))
            return true;
    } else if (m_pDiffSource && MakeDifferenceTile(*m_pDiffSource, dib, m_nReduction, rcTile, m_diffView, image)) {
        return true;
    }
    image = QImage(rcTile.size(), QImage::Format_RGB32);
    if (!image.isNull() && m_pDiffSource) {
        image.fill(Qt::black);  // pictures that cannot be compared differ nowhere visible
        return true;
    }
    if (image.isNull())
        return false;
    QPainter dc(&image);
    bool bDrawn;
    if (m_nReduction == 1) {
        bDrawn = dib.Draw(dc, -rcTile.left(), -rcTile.top());
    } else {
        SetStretchBltMode(dc, HALFTONE);
        bDrawn = dib.StretchDraw(dc, QRect(-rcTile.topLeft(), m_sizeShown), QRect(0, 0, m_nWidth, m_nHeight));
    }
    if (!bDrawn)
        image.fill(Qt::black);  // never garbage, even for a picture that cannot be drawn
    else
        m_colour.Apply(image);
    return true;
}

void CDisplayCache::Evict(size_t nNeeded)
{
    while (m_nBytes + nNeeded > m_nBudget) {
        // Tiles of the paint in progress stay, even above the budget.
        Slot* pOldest = nullptr;
        for (Slot& slot : m_slots) {
            if (!slot.image.isNull() && slot.nLastUse != m_nClock && (!pOldest || slot.nLastUse < pOldest->nLastUse))
                pOldest = &slot;
        }
        if (!pOldest)
            return;
        m_nBytes -= size_t(pOldest->image.sizeInBytes());
        pOldest->image = QImage();
        --m_nTiles;
    }
}

const QImage* CDisplayCache::Tile(const CDib& dib, int tx, int ty)
{
    Slot& slot = m_slots[size_t(ty) * size_t(m_nTilesX) + size_t(tx)];
    slot.nLastUse = m_nClock;
    if (!slot.image.isNull())
        return &slot.image;
    const QRect rcTile = TileRect(tx, ty);
    Evict(size_t(rcTile.width()) * size_t(rcTile.height()) * 4);
    QImage image;
    if (!MakeTile(dib, rcTile, image))
        return nullptr;
    slot.image = std::move(image);
    m_nBytes += size_t(slot.image.sizeInBytes());
    ++m_nTiles;
    return &slot.image;
}

void CDisplayCache::DrawTiles(QPainter& dc, const CDib& dib, const QPoint& ptOrigin, const QRect& rcWanted)
{
    for (int ty = rcWanted.top() / kTileSize; ty <= rcWanted.bottom() / kTileSize; ++ty) {
        for (int tx = rcWanted.left() / kTileSize; tx <= rcWanted.right() / kTileSize; ++tx) {
            const QRect rcTile = TileRect(tx, ty);
            const QRect rcPart = rcTile & rcWanted;
            if (const QImage* pTile = Tile(dib, tx, ty)) {
                dc.drawImage(rcPart.topLeft() + ptOrigin, *pTile, rcPart.translated(-rcTile.topLeft()));
                continue;
            }
            // No memory for the tile: straight from the picture, as slowly as that is.
            if (m_pDiffSource) {
                dc.fillRect(rcPart.translated(ptOrigin), Qt::black);
                continue;
            }
            dc.save();
            dc.setClipRect(rcPart.translated(ptOrigin), Qt::IntersectClip);
            if (m_nReduction == 1) {
                dib.Draw(dc, ptOrigin.x(), ptOrigin.y());
            } else {
                SetStretchBltMode(dc, HALFTONE);
                dib.StretchDraw(dc, QRect(ptOrigin, m_sizeShown), QRect(0, 0, m_nWidth, m_nHeight));
            }
            dc.restore();
        }
    }
}

QRect CDisplayCache::Paint(QPainter& dc, const CDib& dib, int nReduction, const QPoint& ptOrigin,
                           const QRect& rcExposed, const QRect& rcClient)
{
    if (dib.IsEmpty() || nReduction < 1)
        return {};
    Select(dib, nReduction);
    if (m_sizeShown.isEmpty())
        return {};
    const QRect rcShown(ptOrigin, m_sizeShown);
    const ViewKey key{rcClient & rcShown, ptOrigin};
    const QRect rcWanted = rcExposed & key.rcView;
    if (rcWanted.isEmpty())
        return rcShown;
    ++m_nClock;

    if (key == m_viewKey) {
        dc.drawImage(rcWanted.topLeft(), m_imgView, rcWanted.translated(-key.rcView.topLeft()));
        return rcShown;
    }
    if (rcWanted == key.rcView) {
        // The second whole repaint in one place keeps a copy for the next ones.
        if (key == m_lastWhole) {
            m_imgView = QImage(key.rcView.size(), QImage::Format_RGB32);
            if (!m_imgView.isNull()) {
                {
                    QPainter dcView(&m_imgView);
                    DrawTiles(dcView, dib, ptOrigin - key.rcView.topLeft(), key.rcView.translated(-ptOrigin));
                }
                m_viewKey = key;
                dc.drawImage(key.rcView.topLeft(), m_imgView);
                return rcShown;
            }
        }
        m_lastWhole = key;
    }
    DrawTiles(dc, dib, ptOrigin, rcWanted.translated(-ptOrigin));
    return rcShown;
}

bool CDisplayCache::FetchRow(const CDib& dib, int y, int nFirst, int nCount, uint32_t* pOut)
{
    const int ty = y / kTileSize;
    while (nCount > 0) {
        const int tx = nFirst / kTileSize;
        const QImage* pTile = Tile(dib, tx, ty);
        if (!pTile)
            return false;
        const int x = nFirst - tx * kTileSize;
        const int n = std::min(nCount, pTile->width() - x);
        std::memcpy(pOut, pTile->constScanLine(y - ty * kTileSize) + size_t(x) * 4, size_t(n) * 4);
        pOut += n;
        nFirst += n;
        nCount -= n;
    }
    return true;
}

bool CDisplayCache::DrawMagnified(QPainter& dc, const CDib& dib, const QRect& rcSrc, const QPoint& ptDest,
                                  int nFactor, const QRect& rcWanted)
{
    // Offsets from ptDest are not negative here.
    auto column = [&](int x) { return rcSrc.left() + (x - ptDest.x()) / nFactor; };
    auto row = [&](int y) { return rcSrc.top() + (y - ptDest.y()) / nFactor; };
    // Bands drawn one below the other meet exactly only on an unscaled device;
    // a scaled one (a high-density screen) gets all rows stacked in one band.
    const bool bWhole = dc.deviceTransform().type() > QTransform::TxTranslate;
    const int nRepeat = bWhole ? 0 : repeatRows(nFactor);
    const int w = rcWanted.width();
    const int nBandRows = bWhole ? rcWanted.height() : nRepeat ? nRepeat : std::max(1, kStackRows / nFactor) * nFactor;
    if (m_imgBand.width() != w || m_imgBand.height() != nBandRows)
        m_imgBand = QImage(w, nBandRows, QImage::Format_RGB32);
    if (m_imgBand.isNull())
        return false;
    const qsizetype nStride = m_imgBand.bytesPerLine();
    auto draw = [&](int y, int nRows) {
        if (nRows == nBandRows)
            dc.drawImage(QPoint(rcWanted.left(), y), m_imgBand);
        else
            dc.drawImage(QPoint(rcWanted.left(), y), m_imgBand, QRect(0, 0, w, nRows));
    };

    const int nFirst = column(rcWanted.left());
    const int nCount = column(rcWanted.right()) - nFirst + 1;
    const int nLead = nFactor - (rcWanted.left() - ptDest.x()) % nFactor;  // copies of the first pixel
    m_row.resize(size_t(nCount));
    int yBand = rcWanted.top();  // where the stacked rows go
    int nStacked = 0;
    for (int sy = row(rcWanted.top()); sy <= row(rcWanted.bottom()); ++sy) {
        const int yBlock = ptDest.y() + (sy - rcSrc.top()) * nFactor;
        const int y0 = std::max(rcWanted.top(), yBlock);
        const int y1 = std::min(rcWanted.bottom() + 1, yBlock + nFactor);
        if (!FetchRow(dib, sy, nFirst, nCount, m_row.data()))
            return false;
        const int nRows = nRepeat ? std::min(nRepeat, y1 - y0) : y1 - y0;
        if (nStacked + nRows > nBandRows) {
            draw(yBand, nStacked);
            nStacked = 0;
        }
        if (nStacked == 0)
            yBand = y0;
        // Asked for anew after every draw: it gives the band a new cache key,
        // so an engine that caches the images it draws never reuses old rows.
        uchar* pFirst = m_imgBand.bits() + nStride * nStacked;
        replicateRow(reinterpret_cast<uint32_t*>(pFirst), w, m_row.data(), nFactor, nLead);
        for (int n = 1; n < nRows; n *= 2)
            std::memcpy(pFirst + nStride * n, pFirst, size_t(nStride) * size_t(std::min(n, nRows - n)));
        if (nRepeat) {
            for (int y = y0; y < y1; y += nRows)
                draw(y, std::min(nRows, y1 - y));
        } else {
            nStacked += nRows;
        }
    }
    if (nStacked > 0)
        draw(yBand, nStacked);
    return true;
}

QRect CDisplayCache::PaintZoomed(QPainter& dc, const CDib& dib, const QRect& rcSrc, const QPoint& ptDest,
                                 int nFactor, const QRect& rcExposed, const QRect& rcClient)
{
    if (dib.IsEmpty() || nFactor < 1)
        return {};
    Select(dib, 1);
    const QRect rcPicture = rcSrc & QRect(QPoint(0, 0), m_sizeShown);
    if (rcPicture.isEmpty())
        return {};
    const QRect rcCovered(ptDest + (rcPicture.topLeft() - rcSrc.topLeft()) * nFactor,
                          QSize(rcPicture.width() * nFactor, rcPicture.height() * nFactor));
    if (nFactor == 1) {
        Paint(dc, dib, 1, ptDest - rcSrc.topLeft(), rcExposed & rcCovered, rcClient & rcCovered);
        return rcCovered;
    }
    const QRect rcWanted = rcExposed & rcClient & rcCovered;
    if (rcWanted.isEmpty())
        return rcCovered;
    ++m_nClock;
    if (!DrawMagnified(dc, dib, rcPicture, rcCovered.topLeft(), nFactor, rcWanted)) {
        // Out of memory for tiles: straight from the picture, as slowly as that is.
        if (m_pDiffSource) {
            dc.fillRect(rcWanted, Qt::black);
            return rcCovered;
        }
        dc.save();
        dc.setClipRect(rcWanted, Qt::IntersectClip);
        SetStretchBltMode(dc, COLORONCOLOR);
        dib.StretchDraw(dc, rcCovered, rcPicture);
        dc.restore();
    }
    return rcCovered;
}
