#include "views/compressed_view.h"

#include "document/vellumine_doc.h"

QRect CCompressedView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    // No picture until the record's first job has finished.
    return DrawImage(dc, rcExposed, GetDocument() ? GetDocument()->GetOutputImage() : nullptr);
}
