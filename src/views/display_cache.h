#pragma once
// What a view has already converted for the screen, kept until the picture
// changes: tiles of the picture at one reduction, as RGB32 images made on
// first paint, and a copy of the whole view as last painted.
//
// Repaints at a new place copy from the tiles; a reduced picture is averaged
// once, not at every paint. A view repainted whole in the same place again
// (exposed, uncovered) copies one view-sized image instead: copying long
// contiguous rows costs about half of copying the same pixels out of tiles.
// Magnified pixels are drawn straight from tile rows, a few screen rows at a
// time, and never kept: the centre moves with nearly every paint.
//
// The cache holds no reference to the picture: the view drops it (Clear)
// whenever the picture may have been replaced, and the cache also starts
// again when it is handed a different picture, pixel block or size.
#include "colour/colour_transform.h"
#include "metrics/difference.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

class CButteraugliMap;
class CDib;
class QPainter;

// Makes one painter unit one device pixel, so that pictures land on whole
// device pixels at any scale factor; returns rcExposed (in the widget's own
// units) as the device pixels it touches.
QRect BeginDevicePaint(QPainter& dc, const QRect& rcExposed);
// The device pixels a widget of sizeWidget covers on the painter's device,
// including one that it covers only in part.
QRect DeviceClientRect(const QPainter& dc, const QSize& sizeWidget);

class CDisplayCache {
public:
    static constexpr int kTileSize = 256;

    // nBudgetBytes: the tiles kept at most, least recently drawn going first;
    // one paint may pass it with the tiles it draws.
    explicit CDisplayCache(size_t nBudgetBytes);

    void Clear();
    // From now on the tiles show the difference of the painted picture
    // against pSource (see MakeDifferenceTile); none or DiffView::Off shows
    // the picture itself. DiffView::HeatMap shows pHeatMap instead, black
    // while there is none. Starts again when any of them changes.
    void SetDifference(const CDib* pSource, DiffView view, const CButteraugliMap* pHeatMap = nullptr);
    // Pictures (not differences) are drawn through this transform from now
    // on; starts again when it changes.
    void SetColour(const CColourTransform& colour);
    // Pictures that may come again at the same address carry a serial:
    // starts again when it changes.
    void SetSerial(uint64_t nSerial);

    // Draws the picture reduced to 1/nReduction (area averaging) with its top
    // left corner at ptOrigin, as far as it lies in rcExposed, for a view
    // whose client area is rcClient. Returns the picture's rectangle on the
    // painter; empty when nothing was drawn.
    QRect Paint(QPainter& dc, const CDib& dib, int nReduction, const QPoint& ptOrigin, const QRect& rcExposed,
                const QRect& rcClient);

    // Draws the picture's pixels rcSrc, each as a block of nFactor x nFactor,
    // with the top left corner at ptDest, as far as they reach rcExposed.
    // Returns the rectangle the blocks cover; empty when nothing was drawn.
    QRect PaintZoomed(QPainter& dc, const CDib& dib, const QRect& rcSrc, const QPoint& ptDest, int nFactor,
                      const QRect& rcExposed, const QRect& rcClient);

    int GetTileCount() const { return m_nTiles; }

private:
    struct Slot {
        QImage image;
        uint64_t nLastUse = 0;
    };
    // What m_imgView shows.
    struct ViewKey {
        QRect rcView;  // the part of the client area it covers
        QPoint ptOrigin;
        bool operator==(const ViewKey&) const = default;
    };

    // Starts again unless the cache already holds this picture at this reduction.
    void Select(const CDib& dib, int nReduction);
    QRect TileRect(int tx, int ty) const;
    // The tile, made when missing; null when memory runs out.
    const QImage* Tile(const CDib& dib, int tx, int ty);
    bool MakeTile(const CDib& dib, const QRect& rcTile, QImage& image) const;
    void Evict(size_t nNeeded);
    // Draws rcWanted (picture coordinates) from the tiles with the picture's origin at ptOrigin.
    void DrawTiles(QPainter& dc, const CDib& dib, const QPoint& ptOrigin, const QRect& rcWanted);
    // Pixels nFirst.. of picture row y (at reduction 1) from the tiles; false when memory runs out.
    bool FetchRow(const CDib& dib, int y, int nFirst, int nCount, uint32_t* pOut);
    // Draws rcWanted of the magnified pixels rcSrc, whose blocks start at
    // ptDest; false when memory runs out, possibly after drawing a part.
    bool DrawMagnified(QPainter& dc, const CDib& dib, const QRect& rcSrc, const QPoint& ptDest, int nFactor,
                       const QRect& rcWanted);

    // What the tiles were made from.
    const CDib* m_pDib = nullptr;
    const uint8_t* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nBitCount = 0;
    int m_nReduction = 0;
    // The difference shown instead, and the source's pixels it was made from.
    const CDib* m_pDiffSource = nullptr;
    DiffView m_diffView = DiffView::Off;
    const uint8_t* m_pDiffBits = nullptr;
    const CButteraugliMap* m_pHeatMap = nullptr;
    CColourTransform m_colour;
    uint64_t m_nSerial = 0;

    QSize m_sizeShown;  // the picture's size at the reduction
    int m_nTilesX = 0;
    std::vector<Slot> m_slots;
    int m_nTiles = 0;
    size_t m_nBytes = 0;
    size_t m_nBudget;
    uint64_t m_nClock = 0;  // counts paints

    QImage m_imgView;    // the view as last composed; not counted in the budget
    ViewKey m_viewKey;   // what m_imgView holds
    ViewKey m_lastWhole; // the last repaint of the whole view drawn from tiles
    std::vector<uint32_t> m_row;  // scratch of DrawMagnified: picture pixels of one row
    QImage m_imgBand;             // scratch of DrawMagnified: screen rows handed to the painter
};
