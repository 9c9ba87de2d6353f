#pragma once
// What the image views need of the main frame. The frame keeps the magnifier
// state that all four views share; the views read and set it here. Everything
// is called on the user-interface thread.
#include "metrics/difference.h"
#include "platform/win_types.h"

#include <QPoint>
#include <QRect>
#include <QString>

class CVellumineView;
class CZoomView;
class QWidget;

class CViewFrame {
public:
    enum : UINT {
        ID_VIEW_ZOOM_FIXED = 32774,  // toggles the fixed flag; the frame repaints the zoom views
    };
    // The popups of menu 134 that the views show.
    static constexpr const char* kSourceMenu = "SrcView";
    static constexpr const char* kZoomMenu = "ZoomView";

    virtual ~CViewFrame() = default;

    // Magnification factor, 1 to 16.
    virtual int GetZoomFactor() const = 0;
    // Centre of both zoom views, in pixels of the full-size image.
    virtual QPoint GetZoomCenter() const = 0;
    virtual void SetZoomCenter(const QPoint& ptCenter) = 0;
    virtual bool IsZoomFixed() const = 0;
    // What the compressed views show instead of the result, Off for the result itself.
    virtual DiffView GetDiffView() const { return DiffView::Off; }
    // The compressed views show the source instead while a key is held.
    virtual bool IsFlipped() const { return false; }
    virtual void SetFlipped(bool /*bFlipped*/) {}
    // The compressed view shows the source left of its divider.
    virtual bool IsSplitCompare() const { return false; }
    // The picture column where the compressed view's result starts; -1 unless split.
    virtual int GetSplitColumn() const { return -1; }
    // The pixels of the full-size image the source zoom view shows; empty
    // while it is hidden or the outline is turned off.
    virtual QRect GetZoomOutline() const { return {}; }
    // A record shown for the first time opens fitted when it is larger than its pane.
    virtual bool OpensFitted() const { return false; }

    // One step of StepZoomValue; then the read-out and both zoom views.
    virtual void StepZoomFactor(bool bUp) = 0;
    // Both zoom views repaint for a new centre, factor or fixed flag
    // (CZoomView::InvalidateMagnifier). A view whose picture was replaced, as
    // by a finished job, is repainted with its Invalidate instead, which drops
    // what it had converted from the old picture.
    virtual void InvalidateZoomViews() = 0;
    // Status pane 4; 0 means the reduction shown last.
    virtual void UpdateZoomReadout(int nDivisor) = 0;
    virtual void CycleFileTab(bool bPrevious, bool bWrap) = 0;
    virtual void StepQuality(bool bUp) = 0;

    // The other image view, and the other zoom view; null while there is none.
    virtual CVellumineView* GetCounterpartView(const CVellumineView* pView) const = 0;
    virtual CZoomView* GetCounterpartZoomView(const CZoomView* pView) const = 0;

    // A command message to the main window (e.g. ID_VIEW_ZOOM_FIXED).
    virtual void SendCommand(UINT nID) = 0;
    // Pops up the named popup of menu 134 at a screen position, its commands
    // going to the main window.
    virtual void ShowContextMenu(const QString& strName, const QPoint& ptGlobal) = 0;
    // A zoom view got the focus: the main window hands it to the source view.
    virtual void FocusSourceView() = 0;
    // The image view that keys and the wheel go to: the source view, or the
    // compressed view while the source panes are hidden.
    virtual QWidget* GetFocusView() const = 0;
};
