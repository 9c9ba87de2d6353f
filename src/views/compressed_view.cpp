#include "views/compressed_view.h"

#include "document/vellumine_doc.h"
#include "resources/accessible_table.h"
#include "views/view_frame.h"

CCompressedView::CCompressedView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CVellumineView(pDoc, pFrame, pParent)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_VIEW);
}

QRect CCompressedView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    // No picture until the record's first job has finished.
    const CVellumineDoc* pDoc = GetDocument();
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off);
    return DrawImage(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
}
