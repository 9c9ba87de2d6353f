/*
 * Paints the document's output image through the base view's DrawImage, first telling the display
 * cache whether and how to compare it with the source image.
 */
#include "views/compressed_view.h"

#include "document/vellumine_doc.h"
#include "views/view_frame.h"

QRect CCompressedView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    // No picture until the record's first job has finished.
    const CVellumineDoc* pDoc = GetDocument();
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr,
                                 GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off);
    return DrawImage(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
}
