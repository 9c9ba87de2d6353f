#pragma once
// The magnified view of the current record's output image, around the same
// centre and at the same factor as the source's; while a job runs, the parts
// of its result made first over the old output.
#include "views/zoom_view.h"

class CCompressedZoomView : public CZoomView {
    Q_OBJECT
public:
    CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);

protected:
    QRect OnDraw(QPainter& dc, const QRect& rcExposed) override;

private:
    QRect DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn);

    CDisplayCache m_regionCache;
};
