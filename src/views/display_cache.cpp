#include "views/display_cache.h"

#include "image/dib.h"
#include "image/dib_draw.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

CDisplayCache::CDisplayCache(size_t nBudgetBytes) : m_nBudget(nBudgetBytes) {}

void CDisplayCache::Clear()
{
    m_pDib = nullptr;
    m_pBits = nullptr;
    m_nWidth = m_nHeight = m_nBitCount = m_nReduction = 0;
    m_sizeShown = QSize();
    m_nSpan = m_nStrips = 0;
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_nTiles = 0;
    m_nBytes = 0;
}

void CDisplayCache::Select(const CDib& dib, int nReduction, int nViewWidth)
{
    const int nSpan = (std::max(nViewWidth, 1) + kSpanStep - 1) / kSpanStep * kSpanStep;
    if (&dib == m_pDib && dib.GetBits() == m_pBits && dib.GetWidth() == m_nWidth && dib.GetHeight() == m_nHeight &&
        dib.GetBitCount() == m_nBitCount && nReduction == m_nReduction && nSpan <= m_nSpan)
        return;
    Clear();
    m_pDib = &dib;
    m_pBits = dib.GetBits();
    m_nWidth = dib.GetWidth();
    m_nHeight = dib.GetHeight();
    m_nBitCount = dib.GetBitCount();
    m_nReduction = nReduction;
    m_sizeShown = QSize(std::max(0, m_nWidth / nReduction), std::max(0, m_nHeight / nReduction));
    m_nSpan = nSpan;
    m_nStrips = (m_sizeShown.width() + nSpan - 1) / nSpan;
    const int nBands = (m_sizeShown.height() + kTileHeight - 1) / kTileHeight;
    m_slots.resize(size_t(m_nStrips) * size_t(nBands));
}

QRect CDisplayCache::TileRect(int nStrip, int nBand) const
{
    return QRect(nStrip * m_nSpan, nBand * kTileHeight, 2 * m_nSpan, kTileHeight) & QRect(QPoint(0, 0), m_sizeShown);
}

bool CDisplayCache::MakeTile(const CDib& dib, const QRect& rcTile, QImage& image) const
{
    image = QImage(rcTile.size(), QImage::Format_RGB32);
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

const QImage* CDisplayCache::Tile(const CDib& dib, int nStrip, int nBand)
{
    Slot& slot = m_slots[size_t(nBand) * size_t(m_nStrips) + size_t(nStrip)];
    slot.nLastUse = m_nClock;
    if (!slot.image.isNull())
        return &slot.image;
    const QRect rcTile = TileRect(nStrip, nBand);
    Evict(size_t(rcTile.width()) * size_t(rcTile.height()) * 4);
    QImage image;
    if (!MakeTile(dib, rcTile, image))
        return nullptr;
    slot.image = std::move(image);
    m_nBytes += size_t(slot.image.sizeInBytes());
    ++m_nTiles;
    return &slot.image;
}

void CDisplayCache::DrawUncached(QPainter& dc, const CDib& dib, const QRect& rcPart, const QPoint& ptOrigin) const
{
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

QRect CDisplayCache::Paint(QPainter& dc, const CDib& dib, int nReduction, const QPoint& ptOrigin,
                           const QRect& rcExposed, int nViewWidth)
{
    if (dib.IsEmpty() || nReduction < 1)
        return {};
    Select(dib, nReduction, nViewWidth);
    if (m_sizeShown.isEmpty())
        return {};
    ++m_nClock;
    const QRect rcShown(ptOrigin, m_sizeShown);
    const QRect rcWanted = (rcExposed & rcShown).translated(-ptOrigin);  // picture coordinates
    if (rcWanted.isEmpty())
        return rcShown;
    for (int nBand = rcWanted.top() / kTileHeight; nBand <= rcWanted.bottom() / kTileHeight; ++nBand) {
        // Normally one strip holds the whole width wanted.
        for (int x = rcWanted.left(); x <= rcWanted.right();) {
            const int nStrip = x / m_nSpan;
            const QRect rcTile = TileRect(nStrip, nBand);
            QRect rcPart = rcTile & rcWanted;
            rcPart.setLeft(x);
            if (const QImage* pTile = Tile(dib, nStrip, nBand))
                dc.drawImage(rcPart.topLeft() + ptOrigin, *pTile, rcPart.translated(-rcTile.topLeft()));
            else
                DrawUncached(dc, dib, rcPart, ptOrigin);
            x = rcPart.right() + 1;
        }
    }
    return rcShown;
}

bool CDisplayCache::FetchRow(const CDib& dib, int y, int nFirst, int nCount, uint32_t* pOut)
{
    const int nBand = y / kTileHeight;
    while (nCount > 0) {
        const int nStrip = nFirst / m_nSpan;
        const QImage* pTile = Tile(dib, nStrip, nBand);
        if (!pTile)
            return false;
        const int x = nFirst - nStrip * m_nSpan;
        const int n = std::min(nCount, pTile->width() - x);
        std::memcpy(pOut, pTile->constScanLine(y - nBand * kTileHeight) + size_t(x) * 4, size_t(n) * 4);
        pOut += n;
        nFirst += n;
        nCount -= n;
    }
    return true;
}

QRect CDisplayCache::PaintZoomed(QPainter& dc, const CDib& dib, const QRect& rcSrc, const QPoint& ptDest,
                                 int nFactor, const QRect& rcExposed, int nViewWidth)
{
    if (dib.IsEmpty() || nFactor < 1)
        return {};
    Select(dib, 1, nViewWidth);
    const QRect rcPicture = rcSrc & QRect(QPoint(0, 0), m_sizeShown);
    if (rcPicture.isEmpty())
        return {};
    auto blocks = [&](const QRect& rcPixels) {
        return QRect(ptDest + (rcPixels.topLeft() - rcSrc.topLeft()) * nFactor,
                     QSize(rcPixels.width() * nFactor, rcPixels.height() * nFactor));
    };
    const QRect rcCovered = blocks(rcPicture);
    const QRect rcVisible = rcExposed & rcCovered;
    if (rcVisible.isEmpty())
        return rcCovered;
    if (nFactor == 1) {
        Paint(dc, dib, 1, ptDest - rcSrc.topLeft(), rcVisible, nViewWidth);
        return rcCovered;
    }
    ++m_nClock;

    // Offsets from ptDest are not negative here.
    auto column = [&](int x) { return rcSrc.left() + (x - ptDest.x()) / nFactor; };
    auto row = [&](int y) { return rcSrc.top() + (y - ptDest.y()) / nFactor; };
    const int w = rcVisible.width();
    const int nFirst = column(rcVisible.left());
    const int nCount = column(rcVisible.right()) - nFirst + 1;
    const int nLead = nFactor - (rcVisible.left() - ptDest.x()) % nFactor;  // copies of the first pixel
    // Bands of whole blocks, small enough to stay in the cache while drawn.
    const int nBand = std::max(1, kZoomBandPixels / (w * nFactor)) * nFactor;
    m_row.resize(size_t(nCount));
    m_band.resize(size_t(w) * size_t(nBand));

    for (int y0 = rcVisible.top(); y0 <= rcVisible.bottom(); y0 += nBand) {
        const int h = std::min(nBand, rcVisible.bottom() + 1 - y0);
        for (int r = 0; r < h; ++r) {
            uint32_t* pOut = m_band.data() + size_t(r) * size_t(w);
            if (r > 0 && row(y0 + r) == row(y0 + r - 1)) {
                std::memcpy(pOut, pOut - w, size_t(w) * 4);
                continue;
            }
            if (!FetchRow(dib, row(y0 + r), nFirst, nCount, m_row.data())) {
                // Out of memory for tiles: straight from the picture, as slowly as that is.
                dc.save();
                dc.setClipRect(rcVisible, Qt::IntersectClip);
                SetStretchBltMode(dc, COLORONCOLOR);
                dib.StretchDraw(dc, rcCovered, rcPicture);
                dc.restore();
                return rcCovered;
            }
            // The first and last blocks may be cut by the exposed area.
            const uint32_t* pIn = m_row.data();
            int x = std::min(w, nLead);
            std::fill_n(pOut, x, *pIn++);
            for (; x + nFactor <= w; x += nFactor)
                std::fill_n(pOut + x, nFactor, *pIn++);
            if (x < w)
                std::fill_n(pOut + x, w - x, *pIn);
        }
        const QImage band(reinterpret_cast<const uchar*>(m_band.data()), w, h, qsizetype(w) * 4,
                          QImage::Format_RGB32);
        dc.drawImage(QPoint(rcVisible.left(), y0), band);
    }
    return rcCovered;
}
