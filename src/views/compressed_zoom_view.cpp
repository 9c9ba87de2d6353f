#include "views/compressed_zoom_view.h"

#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "resources/accessible_table.h"
#include "resources/string_table.h"
#include "views/pane_labels.h"
#include "views/view_frame.h"

#include <QPainter>

namespace {

constexpr size_t kSourceCacheBudget = size_t(24) << 20;

}  // namespace

CCompressedZoomView::CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CZoomView(pDoc, pFrame, pParent), m_sourceCache(kSourceCacheBudget)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_ZOOM);
}

void CCompressedZoomView::ClearCaches()
{
    CZoomView::ClearCaches();
    m_sourceCache.Clear();
}

QRect CCompressedZoomView::DrawResult(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    const ImageEntry* pEntry = pDoc ? pDoc->GetCurrentEntry() : nullptr;
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off,
                                 pEntry ? pEntry->m_score.pHeatMap.get() : nullptr);
    return DrawZoomed(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
}

int CCompressedZoomView::SplitX(const QRect& rcClient) const
{
    const CVellumineDoc* pDoc = GetDocument();
    const int nColumn = GetFrame() ? GetFrame()->GetSplitColumn() : -1;
    QRect rcDest, rcSrc;
    if (nColumn < 0 || !Geometry(pDoc ? pDoc->GetOutputImage() : nullptr, rcClient, rcDest, rcSrc))
        return rcClient.left();
    return rcDest.left() + (nColumn - rcSrc.left()) * GetFrame()->GetZoomFactor();
}

QRect CCompressedZoomView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    const CDib* pSource = pDoc ? pDoc->GetSourceImage() : nullptr;
    const bool bResult = pDoc && pDoc->GetOutputImage();
    if (bResult && GetFrame() && GetFrame()->IsFlipped())
        return DrawZoomedWith(m_sourceCache, dc, rcExposed, pSource);
    const int x = SplitX(DeviceClientRect(dc, size()));
    if (!bResult || x <= rcExposed.left())
        return DrawResult(dc, rcExposed);
    const QRect rcLeft = rcExposed & QRect(QPoint(rcExposed.left(), rcExposed.top()), QPoint(x - 1, rcExposed.bottom()));
    const QRect rcRight = rcExposed & QRect(QPoint(x, rcExposed.top()), rcExposed.bottomRight());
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
    if (x > rcClient.left() && x <= rcClient.right())
        DrawPaneLabel(dc, rcClient, LoadStringId(IDS_SPLIT_LABEL), LabelPlace::TopAt, x);
}
