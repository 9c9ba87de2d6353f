#include "views/compressed_zoom_view.h"

#include "document/vellumine_doc.h"

QRect CCompressedZoomView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    return DrawZoomed(dc, rcExposed, GetDocument() ? GetDocument()->GetOutputImage() : nullptr);
}
