#pragma once
// The scrolling view of the current record's source image, full size,
// reduced by a whole divisor, or fitted to the pane (the smallest divisor at
// which the whole picture shows, taken anew when the pane's size changes).
// It is also the pointing surface of the magnifier, outlines what the zoom
// views show, scrolls together with the compressed view, drags by hand, and
// turns the wheel and keypad into magnification steps. Space held shows the
// source in the compressed views.
//
// The picture is laid out on device pixels: at x1 one picture pixel is one
// pixel of the screen at any scale factor, and scroll positions, ranges and
// the pointing arithmetic all count device pixels.
#include "document/doc_interfaces.h"
#include "document/vellumine_doc.h"
#include "platform/wheel_notches.h"
#include "views/display_cache.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <cstdint>

class CDib;
class CViewFrame;
class QScrollBar;

class CVellumineView : public QAbstractScrollArea, public CDocView {
    Q_OBJECT
public:
    // Registers with the document for its hints; the frame outlives the view.
    CVellumineView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);
    ~CVellumineView() override;

    void OnInitialUpdate();
    void OnUpdate(int nHint, ImageEntry* pEntry) override;
    // Repaints the whole view from the picture as it is now: the frame calls
    // this after the picture may have been replaced.
    void Invalidate(bool bErase = true);

    QPoint GetScrollPosition() const;
    // The device pixels of the screen the viewport shows, whole ones only.
    QSize GetClientSize() const;
    // Clamped to the scroll range.
    void ScrollToPosition(const QPoint& pt);
    void SyncPartnerScroll();

    // The outline of the zoom views' pixels as drawn last, in device pixels of
    // the viewport; empty when none is drawn.
    QRect GetOutlineRect() const { return m_rcOutline; }
    // Repaints where the outline was and where it goes now.
    void UpdateOutline();
    // Repaints from what is converted already, as for a new overlay.
    void Repaint();

    QSize GetScrollSize() const { return m_sizeScroll; }
    int GetReduction() const { return m_nReduction; }
    bool IsDragging() const { return m_bDragging != 0; }
    int GetCursorId() const { return m_nCursorId; }

protected:
    // Paints the picture into rcExposed; returns the rectangle it covers.
    virtual QRect OnDraw(QPainter& dc, const QRect& rcExposed);
    QRect DrawImage(QPainter& dc, const QRect& rcExposed, const CDib* pImage);
    QRect DrawImageWith(CDisplayCache& cache, QPainter& dc, const QRect& rcExposed, const CDib* pImage);
    // Drawn over the picture, in device pixels: the zoom views' outline here.
    virtual void DrawOverlay(QPainter& dc, const QRect& rcExposed);
    // Drops what was converted from the pictures.
    virtual void ClearCaches() { m_cache.Clear(); }
    // Views of the difference repaint when the score's heat map arrives.
    virtual bool ShowsDifference() const { return false; }
    CVellumineDoc* GetDocument() const { return m_pDoc; }
    CViewFrame* GetFrame() const { return m_pFrame; }
    CDisplayCache& DisplayCache() { return m_cache; }

    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    // The divisor that fits the picture in this pane and in the other image
    // view's, so that both show it whole at the one reduction they share.
    int FitFor(const QSize& sizePicture) const;
    // The viewport in device pixels without scroll bars.
    QSize PaneSize() const;
    QRect OutlineFor(const QRect& rcZoom) const;
    void SetScrollSizes();
    void UpdateScrollRanges();
    // The viewport in device pixels once the scroll bars that sizeScroll
    // calls for are laid out, which Qt does only later.
    QSize ClientSizeFor(const QSize& sizeScroll) const;
    // The device pixel under a point of the viewport given in its own units.
    QPoint DevicePoint(const QPointF& pt) const;
    void OnScrollAction(QScrollBar* pBar, int nPage, int nAction);
    void ScrollPartnerTo(const QPoint& pt);
    // The full-size image pixel under a point of the client area.
    QPoint ImagePixelAt(const QPoint& pt) const;
    void ToggleZoomFixed(const QPoint& pt);
    void UpdateCursor();
    void SetViewCursor(int nId);

    QSize m_sizeScroll{0, 0};
    int32_t m_nReduction = 1;
    QPoint m_ptAnchor{0, 0};
    int32_t m_bDragging = 0;

    QPointer<CVellumineDoc> m_pDoc;
    CViewFrame* m_pFrame;
    ImageEntry* m_pShown = nullptr;  // the record of the last HINT_SHOW_ENTRY, until it is left
    QSize m_sizePage{0, 0};          // page and line steps of the scroll bars
    QSize m_sizeLine{0, 0};
    CWheelNotches m_wheel;
    int m_nCursorId = 0;
    QRect m_rcOutline;
    CDisplayCache m_cache;
};
