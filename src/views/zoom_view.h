#pragma once
// The magnified view of the current record's source image around the
// frame's magnifier centre, by whole pixels. It keeps no state of its own
// and never keeps the focus: keys and the wheel belong to the image views.
#include "document/doc_interfaces.h"
#include "document/vellumine_doc.h"
#include "views/display_cache.h"

#include <QPointer>
#include <QWidget>

class CDib;
class CViewFrame;

class CZoomView : public QWidget, public CDocView {
    Q_OBJECT
public:
    // Registers with the document for its hints; the frame outlives the view.
    CZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent = nullptr);
    ~CZoomView() override;

    void OnUpdate(int nHint, ImageEntry* pEntry) override;
    // Repaints the whole view from the picture as it is now: after the
    // picture may have been replaced, what was converted from it is dropped.
    void Invalidate(bool bErase = true);
    // Repaints for a new centre, factor or fixed flag over the same picture.
    void InvalidateMagnifier();
    // A repaint asked for by either that has not been painted yet.
    bool IsUpdatePending() const { return m_bPending; }
    // The full-size image pixels the view shows now; empty without a picture.
    QRect GetSourceRect() const;

protected:
    // Paints into rcExposed; returns the rectangle the magnified pixels cover.
    virtual QRect OnDraw(QPainter& dc, const QRect& rcExposed);
    QRect DrawZoomed(QPainter& dc, const QRect& rcExposed, const CDib* pImage);
    QRect DrawZoomedWith(CDisplayCache& cache, QPainter& dc, const QRect& rcExposed, const CDib* pImage);
    // Where the image pixels land in rcClient (device pixels); false without a picture.
    bool Geometry(const CDib* pImage, const QRect& rcClient, QRect& rcDest, QRect& rcSrc) const;
    // Drawn over the pixels in device pixels; nothing here.
    virtual void DrawOverlay(QPainter& /*dc*/, const QRect& /*rcClient*/) {}
    virtual void ClearCaches() { m_cache.Clear(); }
    CVellumineDoc* GetDocument() const { return m_pDoc; }
    CViewFrame* GetFrame() const { return m_pFrame; }
    CDisplayCache& DisplayCache() { return m_cache; }

    void paintEvent(QPaintEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    QPointer<CVellumineDoc> m_pDoc;
    CViewFrame* m_pFrame;
    bool m_bPending = false;
    CDisplayCache m_cache;
};
