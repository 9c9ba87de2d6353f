#pragma once
// The current record's output image, the picture decoded from its last
// finished job, at the source view's reduction and scroll position. Sizes and
// behaviour are the source view's; only the picture differs. In the frame's
// difference view it shows what the compression changed instead. While a job
// runs, the parts of its result made first are painted over the old output.
#include "views/vellumine_view.h"

class CCompressedView : public CVellumineView {
    Q_OBJECT
public:
    CCompressedView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);

protected:
    QRect OnDraw(QPainter& dc, const QRect& rcExposed) override;

private:
    QRect DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn);

    CDisplayCache m_regionCache;
};
