#include "views/compressed_view.h"

#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "resources/accessible_table.h"
#include "views/view_frame.h"

#include <QPainter>
#include <QRegion>

CCompressedView::CCompressedView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CVellumineView(pDoc, pFrame, pParent), m_regionCache(size_t(16) << 20)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_VIEW);
}

QRect CCompressedView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    // No picture until the record's first job has finished.
    const CVellumineDoc* pDoc = GetDocument();
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off);
    const QRect rcDrawn = DrawImage(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
    return DrawRegionPieces(dc, rcExposed, rcDrawn);
}

QRect CCompressedView::DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn)
{
    const CVellumineDoc* pDoc = GetDocument();
    m_regionCache.SetSerial(pDoc ? pDoc->GetRegionSerial() : 0);
    const int r = GetReduction();
    const CDib* pSource = pDoc ? pDoc->GetSourceImage() : nullptr;
    // Parts are never differences.
    if (!pSource || pDoc->GetRegionPieces().empty() ||
        !RegionPaintsExactly(r, QSize(pSource->GetWidth(), pSource->GetHeight())) ||
        (GetFrame() && GetFrame()->GetDiffView() != DiffView::Off))
        return rcDrawn;
    const QPoint ptScroll = GetScrollPosition();
    const CDib& source = *pSource;
    // A reduced picture shows whole blocks of r x r pixels only.
    const QRect rcPicture(-ptScroll, QSize(source.GetWidth() / r, source.GetHeight() / r));
    // Each part starts on the unit grid, which is even, and ends there or at
    // the picture's edge: its reduced pixels are the whole picture's.
    const auto shown = [&](const QRect& rc) {
        return QRect(QPoint(rc.left() / r, rc.top() / r), QPoint((rc.right() + 1) / r - 1, (rc.bottom() + 1) / r - 1))
            .translated(-ptScroll);
    };
    if (rcDrawn.isEmpty()) {
        // No old output beneath: what the parts leave out gets the window colour.
        QRegion rgnBack = QRegion(rcExposed & rcPicture);
        for (const CRegionPiece& piece : pDoc->GetRegionPieces())
            rgnBack -= shown(piece.rcExact);
        for (const QRect& rc : rgnBack)
            dc.fillRect(rc, palette().brush(QPalette::Base));
    }
    m_regionCache.SetDifference(nullptr, DiffView::Off);
    m_regionCache.SetColour(pDoc->GetRegionColour());
    const QRect rcClient = DeviceClientRect(dc, viewport()->size());
    for (const CRegionPiece& piece : pDoc->GetRegionPieces()) {
        const QPoint ptOrigin = QPoint(piece.rcCut.left() / r, piece.rcCut.top() / r) - ptScroll;
        m_regionCache.Paint(dc, *piece.pImage, r, ptOrigin, rcExposed & shown(piece.rcExact), rcClient);
    }
    return rcDrawn.isEmpty() ? rcPicture : rcDrawn;
}
