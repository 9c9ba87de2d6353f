#pragma once
// The current record's output image, the picture decoded from its last
// finished job, at the source view's reduction and scroll position. Sizes and
// behaviour are the source view's; only the picture differs. In the frame's
// difference view it shows what the compression changed instead; split, the
// source left of a divider and the result right of it; flipped, the source.
// The source's tiles are kept in a cache of their own, so that neither
// switch converts anything again.
// While a job runs, the parts of its result made first are painted over the
// old output.
#include "views/vellumine_view.h"

#include <QRegion>

class CCompressedView : public CVellumineView {
    Q_OBJECT
public:
    CCompressedView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);

    // The first device column of the viewport that shows the result while split.
    int GetDivider() const;
    void SetDivider(int x);
    // The picture column there, at full size; -1 while the view is not split.
    int GetSplitColumn() const;
    // What the last paint drew over the picture (labels, legend, divider), in device pixels.
    QRegion GetOverlayRegion() const { return m_rgnOverlay; }

protected:
    QRect OnDraw(QPainter& dc, const QRect& rcExposed) override;
    void DrawOverlay(QPainter& dc, const QRect& rcExposed) override;
    bool ShowsDifference() const override { return true; }
    void ClearCaches() override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    bool IsSplit() const;
    QRect DrawResult(QPainter& dc, const QRect& rcExposed);
    QRect DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn);

    CDisplayCache m_sourceCache;
    CDisplayCache m_regionCache;
    int m_nDivider = -1;  // -1: the middle of the pane
    bool m_bMovingDivider = false;
    QRegion m_rgnOverlay;
};
