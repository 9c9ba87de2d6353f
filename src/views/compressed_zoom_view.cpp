#include "views/compressed_zoom_view.h"

#include "document/vellumine_doc.h"
#include "resources/accessible_table.h"
#include "views/view_frame.h"

CCompressedZoomView::CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CZoomView(pDoc, pFrame, pParent)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_ZOOM);
}

QRect CCompressedZoomView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off);
    return DrawZoomed(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
}
