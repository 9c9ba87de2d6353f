#pragma once
// What a view has already converted for the screen: tiles of one picture at
// one reduction, as RGB32 images made on first paint and kept until the
// picture changes. A repaint then costs about what blitting a ready image
// costs, and a reduced picture is averaged once, not at every paint.
//
// Tiles are strips twice as wide as the view, one starting at every multiple
// of the view's width, so whatever the view shows lies within one strip per
// row band: each screen row is then copied in one piece, which is much faster
// than several short pieces.
//
// The cache holds no reference to the picture: the view drops it (Clear)
// whenever the picture may have been replaced, and the cache also starts
// again when it is handed a different picture, pixel block or size.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

class CDib;
class QPainter;

class CDisplayCache {
public:
    static constexpr int kTileHeight = 128;
    // A strip starts every span columns; spans are multiples of this.
    static constexpr int kSpanStep = 256;
    // Magnified rows are composed in bands of about this many pixels and drawn.
    static constexpr int kZoomBandPixels = 1 << 15;

    // nBudgetBytes: the tiles kept at most, least recently drawn going first;
    // one paint may pass it with the tiles it draws.
    explicit CDisplayCache(size_t nBudgetBytes);

    void Clear();

    // Draws the picture reduced to 1/nReduction (area averaging) with its top
    // left corner at ptOrigin, as far as it lies in rcExposed, for a view
    // nViewWidth pixels wide. Returns the picture's rectangle on the painter;
    // empty when nothing was drawn.
    QRect Paint(QPainter& dc, const CDib& dib, int nReduction, const QPoint& ptOrigin, const QRect& rcExposed,
                int nViewWidth);

    // Draws the picture's pixels rcSrc, each as a block of nFactor x nFactor,
    // with the top left corner at ptDest, as far as they reach rcExposed.
    // Returns the rectangle the blocks cover; empty when nothing was drawn.
    QRect PaintZoomed(QPainter& dc, const CDib& dib, const QRect& rcSrc, const QPoint& ptDest, int nFactor,
                      const QRect& rcExposed, int nViewWidth);

    int GetTileCount() const { return m_nTiles; }

private:
    struct Slot {
        QImage image;
        uint64_t nLastUse = 0;
    };

    // Starts again unless the cache already holds this picture at this
    // reduction in strips wide enough for the view.
    void Select(const CDib& dib, int nReduction, int nViewWidth);
    QRect TileRect(int nStrip, int nBand) const;
    // The tile, made when missing; null when memory runs out.
    const QImage* Tile(const CDib& dib, int nStrip, int nBand);
    bool MakeTile(const CDib& dib, const QRect& rcTile, QImage& image) const;
    // Draws part (picture coordinates) straight from the picture, when no tile could be kept.
    void DrawUncached(QPainter& dc, const CDib& dib, const QRect& rcPart, const QPoint& ptOrigin) const;
    void Evict(size_t nNeeded);
    // Pixels nFirst.. of picture row y (at reduction 1) from the tiles; false when memory runs out.
    bool FetchRow(const CDib& dib, int y, int nFirst, int nCount, uint32_t* pOut);

    // What the tiles were made from.
    const CDib* m_pDib = nullptr;
    const uint8_t* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    int m_nReduction = 0;

    QSize m_sizeShown;  // the picture's size at the reduction
    int m_nSpan = 0;    // columns between strip starts; strips are twice as wide
    int m_nStrips = 0;
    std::vector<Slot> m_slots;  // band-major
    int m_nTiles = 0;
    size_t m_nBytes = 0;
    size_t m_nBudget;
    uint64_t m_nClock = 0;  // counts paints
    std::vector<uint32_t> m_row;  // scratch of PaintZoomed
    std::vector<uint32_t> m_band;
};
