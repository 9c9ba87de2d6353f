#include "views/compressed_zoom_view.h"

#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "resources/accessible_table.h"
#include "views/view_frame.h"
#include "views/zoom_rects.h"

#include <QPainter>
#include <QRegion>

CCompressedZoomView::CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CZoomView(pDoc, pFrame, pParent), m_regionCache(size_t(8) << 20)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_ZOOM);
}

QRect CCompressedZoomView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off);
    const QRect rcDrawn = DrawZoomed(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
    return DrawRegionPieces(dc, rcExposed, rcDrawn);
}

QRect CCompressedZoomView::DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn)
{
    const CVellumineDoc* pDoc = GetDocument();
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
    ComputeZoomRects(rcDest, rcSrc, pSource->GetWidth(), pSource->GetHeight(), nFactor, pFrame->GetZoomCenter());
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
        const QRect rcPart = piece.rcExact & rcSrc;
        if (!rcPart.isEmpty())
            m_regionCache.PaintZoomed(dc, *piece.pImage, rcPart.translated(-piece.rcCut.topLeft()),
                                      covered(rcPart).topLeft(), nFactor, rcExposed, rcClient);
    }
    return rcDrawn.isEmpty() ? rcDest : rcDrawn;
}
