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
    m_nTilesX = 0;
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_nTiles = 0;
    m_nBytes = 0;
    m_imgView = QImage();
    m_viewKey = ViewKey();
    m_lastWhole = ViewKey();
}

void CDisplayCache::Select(const CDib& dib, int nReduction)
{
    if (&dib == m_pDib && dib.GetBits() == m_pBits && dib.GetWidth() == m_nWidth && dib.GetHeight() == m_nHeight &&
        dib.GetBitCount() == m_nBitCount && nReduction == m_nReduction)
        return;
    Clear();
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
    const ViewKey key{rcClient & rcShown, ptOrigin, QRect(), 0};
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

bool CDisplayCache::ComposeZoomed(const CDib& dib, const QRect& rcSrc, const QPoint& ptDest, int nFactor,
                                  const QRect& rcView)
{
    if (m_imgView.size() != rcView.size())
        m_imgView = QImage(rcView.size(), QImage::Format_RGB32);
    if (m_imgView.isNull())
        return false;
    // Offsets from ptDest are not negative here.
    auto column = [&](int x) { return rcSrc.left() + (x - ptDest.x()) / nFactor; };
    auto row = [&](int y) { return rcSrc.top() + (y - ptDest.y()) / nFactor; };
    const int w = rcView.width();
    const int nFirst = column(rcView.left());
    const int nCount = column(rcView.right()) - nFirst + 1;
    const int nLead = nFactor - (rcView.left() - ptDest.x()) % nFactor;  // copies of the first pixel
    m_row.resize(size_t(nCount));
    uchar* pBits = m_imgView.bits();
    const qsizetype nStride = m_imgView.bytesPerLine();
    for (int r = 0; r < rcView.height(); ++r) {
        auto* pOut = reinterpret_cast<uint32_t*>(pBits + nStride * r);
        const int y = rcView.top() + r;
        if (r > 0 && row(y) == row(y - 1)) {
            std::memcpy(pOut, pBits + nStride * (r - 1), size_t(w) * 4);
            continue;
        }
        if (!FetchRow(dib, row(y), nFirst, nCount, m_row.data()))
            return false;
        // The first and last blocks may be cut by the view's edges.
        const uint32_t* pIn = m_row.data();
        int x = std::min(w, nLead);
        std::fill_n(pOut, x, *pIn++);
        for (; x + nFactor <= w; x += nFactor)
            std::fill_n(pOut + x, nFactor, *pIn++);
        if (x < w)
            std::fill_n(pOut + x, w - x, *pIn);
    }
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
    const ViewKey key{rcClient & rcCovered, ptDest, rcPicture, nFactor};
    const QRect rcWanted = rcExposed & key.rcView;
    if (rcWanted.isEmpty())
        return rcCovered;
    ++m_nClock;
    // The centre moves with nearly every paint: compose the whole view at once.
    if (key != m_viewKey) {
        m_viewKey = ViewKey();
        if (!ComposeZoomed(dib, rcPicture, rcCovered.topLeft(), nFactor, key.rcView)) {
            // Out of memory for tiles: straight from the picture, as slowly as that is.
            dc.save();
            dc.setClipRect(rcWanted, Qt::IntersectClip);
            SetStretchBltMode(dc, COLORONCOLOR);
            dib.StretchDraw(dc, rcCovered, rcPicture);
            dc.restore();
            return rcCovered;
        }
        m_viewKey = key;
    }
    dc.drawImage(rcWanted.topLeft(), m_imgView, rcWanted.translated(-key.rcView.topLeft()));
    return rcCovered;
}
