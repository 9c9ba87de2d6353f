#pragma once
// The magnified view of the current record's output image, around the same
// centre and at the same factor as the source's. It follows the compressed
// view: the difference, the source while flipped, and the source left of the
// divider's picture column while split.
// While a job runs, the parts of its result made first are painted over the
// old output.
#include "views/zoom_view.h"

class CCompressedZoomView : public CZoomView {
    Q_OBJECT
public:
    CCompressedZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);

protected:
    QRect OnDraw(QPainter& dc, const QRect& rcExposed) override;
    void DrawOverlay(QPainter& dc, const QRect& rcClient) override;
    void ClearCaches() override;

private:
    QRect DrawResult(QPainter& dc, const QRect& rcExposed);
    QRect DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn);
    // The first device column that shows the result while split: at or
    // left of 0 when the whole view does, past its width when none does.
    int SplitX(const QRect& rcClient) const;

    CDisplayCache m_sourceCache;
    CDisplayCache m_regionCache;
};
