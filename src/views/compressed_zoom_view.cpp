/*
 * Paints the magnified output image in device pixels, or the source instead of it or beside it.
 * OnDraw picks the picture from the frame's flip state and split column. DrawResult sets the
 * difference, paints the output and hands the rectangle drawn to DrawRegionPieces, which lays
 * finished parts on top. SplitX places the divider for both OnDraw and DrawOverlay, so the label
 * follows the edge between the pictures.
 */
#include "views/compressed_zoom_view.h"

#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "resources/accessible_table.h"
#include "resources/string_table.h"
#include "views/pane_labels.h"
#include "views/view_frame.h"
#include "views/zoom_rects.h"

#include <QPainter>
#include <QRegion>

namespace {

// 24 MB holds 96 full tiles of 256 x 256 pixels at four bytes each.
constexpr size_t kSourceCacheBudget = size_t(24) << 20;

}  // namespace

CCompressedZoomView::CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CZoomView(pDoc, pFrame, pParent), m_sourceCache(kSourceCacheBudget), m_regionCache(size_t(8) << 20)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_ZOOM);
}

void CCompressedZoomView::ClearCaches()
{
    // m_regionCache is not emptied here: it starts again by serial in DrawRegionPieces.
    CZoomView::ClearCaches();
    m_sourceCache.Clear();
}

QRect CCompressedZoomView::DrawResult(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    const ImageEntry* pEntry = pDoc ? pDoc->GetCurrentEntry() : nullptr;
    // Set before drawing, since a change here empties the tiles DrawZoomed would use.
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off,
                                 pEntry ? pEntry->m_score.pHeatMap.get() : nullptr);
    const QRect rcDrawn = DrawZoomed(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
    return DrawRegionPieces(dc, rcExposed, rcDrawn);
}

int CCompressedZoomView::SplitX(const QRect& rcClient) const
{
    const CVellumineDoc* pDoc = GetDocument();
    const int nColumn = GetFrame() ? GetFrame()->GetSplitColumn() : -1;
    QRect rcDest, rcSrc;
    if (nColumn < 0 || !Geometry(pDoc ? pDoc->GetOutputImage() : nullptr, rcClient, rcDest, rcSrc))
        return rcClient.left();
    // With rcDest starting at 10, rcSrc at 100 and factor 4, column 130 lands on 10 + 30 * 4 =
    // 130. The frame exists here, as nColumn would be -1 without one.
    return rcDest.left() + (nColumn - rcSrc.left()) * GetFrame()->GetZoomFactor();
}

QRect CCompressedZoomView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    const CDib* pSource = pDoc ? pDoc->GetSourceImage() : nullptr;
    const bool bResult = pDoc && pDoc->GetOutputImage();
    // A cache holds one picture, so the source has its own and flipping back finds the result's
    // tiles intact.
    if (bResult && GetFrame() && GetFrame()->IsFlipped())
        return DrawZoomedWith(m_sourceCache, dc, rcExposed, pSource);
    const int x = SplitX(DeviceClientRect(dc, size()));
    // Taken without an output too, so that a first job's parts still appear.
    if (!bResult || x <= rcExposed.left())
        return DrawResult(dc, rcExposed);
    // QRect edges are inclusive: exposed columns 0 to 99 with x at 40 split into 0 to 39 and 40 to
    // 99.
    const QRect rcLeft = rcExposed & QRect(QPoint(rcExposed.left(), rcExposed.top()), QPoint(x - 1, rcExposed.bottom()));
    const QRect rcRight = rcExposed & QRect(QPoint(x, rcExposed.top()), rcExposed.bottomRight());
    // Each half is cut to its own part, as the rectangle returned may reach beyond what was
    // exposed.
    QRect rcDrawn = DrawZoomedWith(m_sourceCache, dc, rcLeft, pSource) & rcLeft;
    if (!rcRight.isEmpty())
        rcDrawn |= DrawResult(dc, rcRight) & rcRight;
    return rcDrawn;
}

void CCompressedZoomView::DrawOverlay(QPainter& dc, const QRect& rcClient)
{
    const CVellumineDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->GetOutputImage() || !GetFrame())
        return;
    if (GetFrame()->IsFlipped()) {
        DrawPaneLabel(dc, rcClient, LoadStringId(IDS_FLIP_LABEL), LabelPlace::TopLeft);
        return;
    }
    if (GetFrame()->GetSplitColumn() < 0)
        return;
    const int x = SplitX(rcClient);
    // SplitX returns the left edge when it has no divider to place, which draws no label.
    if (x > rcClient.left() && x <= rcClient.right())
        DrawPaneLabel(dc, rcClient, LoadStringId(IDS_SPLIT_LABEL), LabelPlace::TopAt, x);
}

QRect CCompressedZoomView::DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn)
{
    const CVellumineDoc* pDoc = GetDocument();
    // Comes before the early return, so tiles of earlier parts go even when there is nothing to
    // paint.
    m_regionCache.SetSerial(pDoc ? pDoc->GetRegionSerial() : 0);
    CViewFrame* pFrame = GetFrame();
    const CDib* pSource = pDoc ? pDoc->GetSourceImage() : nullptr;
    if (!pDoc || pDoc->GetRegionPieces().empty() || !pFrame || !pSource || rect().isEmpty() ||
        pFrame->GetDiffView() != DiffView::Off)
        return rcDrawn;
    const QRect rcClient = DeviceClientRect(dc, size());
    QRect rcDest = rcClient;
    QRect rcSrc;
    const int nFactor = pFrame->GetZoomFactor();
    // The source's size serves here because there may be no output yet.
    ComputeZoomRects(rcDest, rcSrc, pSource->GetWidth(), pSource->GetHeight(), nFactor, pFrame->GetZoomCenter());
    // Maps picture pixels to the screen: with rcSrc at column 50, rcDest at 0 and factor 4, column
    // 60 starts at 40.
    const auto covered = [&](const QRect& rcPixels) {
        return QRect(rcDest.topLeft() + (rcPixels.topLeft() - rcSrc.topLeft()) * nFactor,
                     rcPixels.size() * nFactor);
    };
    if (rcDrawn.isEmpty()) {
        // No old output beneath: what the parts leave out gets the window colour.
        QRegion rgnBack = QRegion(rcExposed & rcDest);
        for (const CRegionPiece& piece : pDoc->GetRegionPieces())
            rgnBack -= covered(piece.rcExact & rcSrc);
        for (const QRect& rc : rgnBack)
            dc.fillRect(rc, palette().brush(QPalette::Base));
    }
    m_regionCache.SetDifference(nullptr, DiffView::Off);
    m_regionCache.SetColour(pDoc->GetRegionColour());
    for (const CRegionPiece& piece : pDoc->GetRegionPieces()) {
        // rcExact and rcCut are both in picture coordinates, and rcCut's corner is the piece
        // image's origin: exact column 100 in a cut from 92 is read from column 8.
        const QRect rcPart = piece.rcExact & rcSrc;
        if (!rcPart.isEmpty())
            m_regionCache.PaintZoomed(dc, *piece.pImage, rcPart.translated(-piece.rcCut.topLeft()),
                                      covered(rcPart).topLeft(), nFactor, rcExposed, rcClient);
    }
    // Without old output the background was filled as well, so the whole of rcDest counts as
    // drawn.
    return rcDrawn.isEmpty() ? rcDest : rcDrawn;
}
