#include "views/vellumine_view.h"

#include "document/image_entry.h"
#include "document/reduction_steps.h"
#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "resources/accessible_table.h"
#include "views/view_cursors.h"
#include "views/view_frame.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <QtMath>

#include <algorithm>

namespace {

// Tiles of the visible picture plus a good margin for scrolling back.
constexpr size_t kCacheBudget = size_t(64) << 20;
constexpr int kKeyStep = 1;
constexpr int kKeyStepShift = 16;

}  // namespace

CVellumineView::CVellumineView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pDoc(pDoc), m_pFrame(pFrame), m_cache(kCacheBudget)
{
    // Painting covers every exposed pixel itself; the background is filled
    // only outside the picture.
    setFrameShape(QFrame::NoFrame);  // the splitter draws the pane borders
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    SetViewCursor(IDC_ZOOM_FOLLOW);
    SetAccessibleTexts(this, ACC_SOURCE_VIEW);

    QScrollBar* pBars[] = {horizontalScrollBar(), verticalScrollBar()};
    for (QScrollBar* pBar : pBars) {
        pBar->installEventFilter(this);  // the wheel over the bars is the view's wheel
        const bool bHorizontal = pBar == horizontalScrollBar();
        connect(pBar, &QAbstractSlider::actionTriggered, this, [this, pBar, bHorizontal](int nAction) {
            OnScrollAction(pBar, bHorizontal ? m_sizePage.width() : m_sizePage.height(), nAction);
        });
    }
    if (m_pDoc)
        m_pDoc->AddView(this);
}

CVellumineView::~CVellumineView()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
}

void CVellumineView::OnInitialUpdate()
{
    OnUpdate(0, nullptr);
    SetScrollSizes();
}

void CVellumineView::OnUpdate(int nHint, ImageEntry* pEntry)
{
    switch (nHint) {
    case HINT_SHOW_ENTRY:
        if (!pEntry) {
            m_pShown = nullptr;
            m_nReduction = 1;
            m_sizeScroll = QSize(0, 0);
            SetScrollSizes();
            Invalidate(true);
            return;
        }
        // The shown record with a new reduction: its stored position is the
        // one from when it was last left, so take the current one first.
        if (pEntry == m_pShown)
            pEntry->m_ptScroll = GetScrollPosition() * m_nReduction;
        m_pShown = pEntry;
        if (const CDib* pSrc = pEntry->m_pSrcImage.get()) {
            const QSize sizePicture(pSrc->GetWidth(), pSrc->GetHeight());
            if (!pEntry->m_bPlaced) {
                pEntry->m_bPlaced = true;
                pEntry->m_bFit = m_pFrame && m_pFrame->OpensFitted() && FitFor(sizePicture) > 1;
            }
            if (pEntry->m_bFit)
                pEntry->m_nReduction = FitFor(sizePicture);
        }
        m_nReduction = std::clamp<int32_t>(pEntry->m_nReduction, 1, kMaxReduction);
        if (const CDib* pSrc = pEntry->m_pSrcImage.get())
            m_sizeScroll = QSize(pSrc->GetWidth() / m_nReduction, pSrc->GetHeight() / m_nReduction);
        else
            m_sizeScroll = QSize(0, 0);
        SetScrollSizes();
        ScrollToPosition(QPoint(pEntry->m_ptScroll.x() / m_nReduction, pEntry->m_ptScroll.y() / m_nReduction));
        if (m_pFrame)
            m_pFrame->UpdateZoomReadout(m_nReduction);
        Invalidate(true);
        return;
    case HINT_LEAVE_ENTRY:
        if (pEntry)
            pEntry->m_ptScroll = GetScrollPosition() * m_nReduction;
        if (pEntry == m_pShown)
            m_pShown = nullptr;
        return;
    case HINT_SCORED:
        if (ShowsDifference())
            Invalidate(true);
        return;
    default:
        Invalidate(true);
        return;
    }
}

void CVellumineView::Invalidate(bool /*bErase*/)
{
    ClearCaches();
    viewport()->update();
}

void CVellumineView::Repaint()
{
    viewport()->update();
}

QSize CVellumineView::PaneSize() const
{
    const qreal rDpr = viewport()->devicePixelRatioF();
    const QSize sizeArea = contentsRect().size();
    return QSize(qFloor(sizeArea.width() * rDpr), qFloor(sizeArea.height() * rDpr));
}

int CVellumineView::FitFor(const QSize& sizePicture) const
{
    int nFit = FitReduction(sizePicture, PaneSize());
    const CVellumineView* pOther = m_pFrame ? m_pFrame->GetCounterpartView(this) : nullptr;
    if (pOther && pOther != this && pOther->isVisible() && isVisible())
        nFit = std::max(nFit, FitReduction(sizePicture, pOther->PaneSize()));
    return nFit;
}

QSize CVellumineView::GetClientSize() const
{
    const qreal rDpr = viewport()->devicePixelRatioF();
    return QSize(qFloor(viewport()->width() * rDpr), qFloor(viewport()->height() * rDpr));
}

QPoint CVellumineView::DevicePoint(const QPointF& pt) const
{
    const qreal rDpr = viewport()->devicePixelRatioF();
    return QPoint(qFloor(pt.x() * rDpr), qFloor(pt.y() * rDpr));
}

QPoint CVellumineView::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CVellumineView::ScrollToPosition(const QPoint& pt)
{
    horizontalScrollBar()->setValue(pt.x());
    verticalScrollBar()->setValue(pt.y());
}

void CVellumineView::SyncPartnerScroll()
{
    ScrollPartnerTo(GetScrollPosition());
}

void CVellumineView::ScrollPartnerTo(const QPoint& pt)
{
    CVellumineView* pPartner = m_pFrame ? m_pFrame->GetCounterpartView(this) : nullptr;
    if (pPartner && pPartner != this)
        pPartner->ScrollToPosition(pt);
}

void CVellumineView::SetScrollSizes()
{
    // A page is a tenth of the size, a line a tenth of the page.
    m_sizePage = m_sizeScroll / 10;
    m_sizeLine = QSize(std::max(1, m_sizePage.width() / 10), std::max(1, m_sizePage.height() / 10));
    UpdateScrollRanges();
}

QSize CVellumineView::ClientSizeFor(const QSize& sizeScroll) const
{
    // A bar shows when its range is not empty, and takes room from the other
    // direction, which may then need its bar too.
    const qreal rDpr = viewport()->devicePixelRatioF();
    const QSize sizeArea = contentsRect().size();
    const int nBarHeight = horizontalScrollBar()->sizeHint().height();
    const int nBarWidth = verticalScrollBar()->sizeHint().width();
    bool bHorizontal = false;
    bool bVertical = false;
    QSize sizeClient;
    for (int nPass = 0; nPass < 3; ++nPass) {
        sizeClient = QSize(qFloor((sizeArea.width() - (bVertical ? nBarWidth : 0)) * rDpr),
                           qFloor((sizeArea.height() - (bHorizontal ? nBarHeight : 0)) * rDpr));
        bHorizontal = sizeScroll.width() > sizeClient.width();
        bVertical = sizeScroll.height() > sizeClient.height();
    }
    return sizeClient.expandedTo(QSize(0, 0));
}

void CVellumineView::UpdateScrollRanges()
{
    // Set from the layout the bars will have, so that a position at the end
    // of the range, restored before Qt shows the bars, is not cut short.
    const QSize sizeClient = ClientSizeFor(m_sizeScroll);
    QScrollBar* pH = horizontalScrollBar();
    QScrollBar* pV = verticalScrollBar();
    pH->setRange(0, std::max(0, m_sizeScroll.width() - sizeClient.width()));
    pV->setRange(0, std::max(0, m_sizeScroll.height() - sizeClient.height()));
    // The thumb shows the visible share; paging uses m_sizePage (OnScrollAction).
    pH->setPageStep(std::max(1, sizeClient.width()));
    pV->setPageStep(std::max(1, sizeClient.height()));
    pH->setSingleStep(m_sizeLine.width());
    pV->setSingleStep(m_sizeLine.height());
}

void CVellumineView::OnScrollAction(QScrollBar* pBar, int nPage, int nAction)
{
    if (nAction == QAbstractSlider::SliderPageStepAdd)
        pBar->setSliderPosition(pBar->value() + nPage);
    else if (nAction == QAbstractSlider::SliderPageStepSub)
        pBar->setSliderPosition(pBar->value() - nPage);
    // The bar takes its slider position as the value right after this signal.
    ScrollPartnerTo(QPoint(horizontalScrollBar()->sliderPosition(), verticalScrollBar()->sliderPosition()));
}

void CVellumineView::resizeEvent(QResizeEvent* pEvent)
{
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateScrollRanges();
    // A fitted picture is fitted again; both views take the new divisor.
    if (m_pShown && m_pShown->m_bFit && m_pDoc && m_pShown->m_pSrcImage) {
        const CDib& src = *m_pShown->m_pSrcImage;
        if (FitFor(QSize(src.GetWidth(), src.GetHeight())) != m_nReduction)
            m_pDoc->UpdateAllViews(HINT_SHOW_ENTRY, m_pShown);
    }
}

void CVellumineView::scrollContentsBy(int dx, int dy)
{
    // Only the uncovered strip is painted, where device pixels are view pixels.
    if (viewport()->devicePixelRatioF() == 1)
        viewport()->scroll(dx, dy);
    else
        viewport()->update();
}

QRect CVellumineView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    return DrawImage(dc, rcExposed, m_pDoc ? m_pDoc->GetSourceImage() : nullptr);
}

QRect CVellumineView::DrawImage(QPainter& dc, const QRect& rcExposed, const CDib* pImage)
{
    return DrawImageWith(m_cache, dc, rcExposed, pImage);
}

QRect CVellumineView::DrawImageWith(CDisplayCache& cache, QPainter& dc, const QRect& rcExposed, const CDib* pImage)
{
    if (!pImage || pImage->IsEmpty()) {
        cache.Clear();
        return {};
    }
    const ImageEntry* pEntry = m_pDoc ? m_pDoc->GetCurrentEntry() : nullptr;
    cache.SetColour(pEntry ? pEntry->ColourOf(pImage) : CColourTransform());
    return cache.Paint(dc, *pImage, m_nReduction, -GetScrollPosition(), rcExposed,
                       DeviceClientRect(dc, viewport()->size()));
}

QRect CVellumineView::OutlineFor(const QRect& rcZoom) const
{
    if (rcZoom.isEmpty() || !m_pShown)
        return {};
    // Every shown pixel that a zoomed pixel falls in, so the outline never cuts into what the zoom views show.
    const int n = m_nReduction;
    const QPoint ptScroll = GetScrollPosition();
    const int nLeft = rcZoom.left() / n, nTop = rcZoom.top() / n;
    const int nRight = (rcZoom.right() + n) / n, nBottom = (rcZoom.bottom() + n) / n;
    return QRect(QPoint(nLeft, nTop) - ptScroll, QPoint(nRight - 1, nBottom - 1) - ptScroll);
}

void CVellumineView::UpdateOutline()
{
    const QRect rcNew = OutlineFor(m_pFrame ? m_pFrame->GetZoomOutline() : QRect());
    if (rcNew == m_rcOutline)
        return;
    // Only the two frames: the picture inside comes from the view's copy.
    const qreal rDpr = viewport()->devicePixelRatioF();
    QRegion rgn;
    for (const QRect& rc : {m_rcOutline, rcNew}) {
        if (rc.isEmpty())
            continue;
        const QRect rcView = QRectF(QPointF(rc.topLeft()) / rDpr, QSizeF(rc.size()) / rDpr).toAlignedRect();
        const int nEdge = qCeil(2 / rDpr) + 1;
        rgn += QRegion(rcView.adjusted(-1, -1, 1, 1)) - QRegion(rcView.adjusted(nEdge, nEdge, -nEdge, -nEdge));
    }
    viewport()->update(rgn);
}

void CVellumineView::DrawOverlay(QPainter& dc, const QRect& rcExposed)
{
    m_rcOutline = OutlineFor(m_pFrame ? m_pFrame->GetZoomOutline() : QRect());
    if (m_rcOutline.isEmpty() || !rcExposed.intersects(m_rcOutline))
        return;
    // Black outside, white inside: one of the two shows on any picture.
    auto frame = [&](const QRect& rc, const QColor& colour) {
        dc.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), colour);
        dc.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), colour);
        dc.fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), colour);
        dc.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), colour);
    };
    frame(m_rcOutline.adjusted(-1, -1, 1, 1), Qt::black);
    frame(m_rcOutline, Qt::white);
}

void CVellumineView::paintEvent(QPaintEvent* pEvent)
{
    QPainter dc(viewport());
    const QRect rcExposed = BeginDevicePaint(dc, pEvent->rect());
    const QRect rcDrawn = OnDraw(dc, rcExposed);
    // Everything the picture did not cover gets the window colour: outside
    // the scrollable picture, and inside it while there is no picture to
    // show (the pixels there would be another picture's).
    const QRegion rgnBack = QRegion(rcExposed) - rcDrawn;
    const QBrush brush = palette().brush(QPalette::Base);
    for (const QRect& rc : rgnBack)
        dc.fillRect(rc, brush);
    DrawOverlay(dc, rcExposed);
}

QPoint CVellumineView::ImagePixelAt(const QPoint& pt) const
{
    return (pt + GetScrollPosition()) * m_nReduction;
}

void CVellumineView::SetViewCursor(int nId)
{
    if (nId == m_nCursorId)
        return;
    m_nCursorId = nId;
    viewport()->setCursor(LoadViewCursor(nId));
}

void CVellumineView::UpdateCursor()
{
    if (m_bDragging)
        return;
    SetViewCursor(m_pFrame && m_pFrame->IsZoomFixed() ? IDC_ZOOM_FIXED : IDC_ZOOM_FOLLOW);
}

void CVellumineView::ToggleZoomFixed(const QPoint& pt)
{
    if (!m_pFrame)
        return;
    m_pFrame->SendCommand(CViewFrame::ID_VIEW_ZOOM_FIXED);
    if (!m_pFrame->IsZoomFixed()) {
        m_pFrame->SetZoomCenter(ImagePixelAt(pt));
        m_pFrame->InvalidateZoomViews();
    }
    UpdateCursor();
}

bool CVellumineView::viewportEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Enter)
        UpdateCursor();
    return QAbstractScrollArea::viewportEvent(pEvent);
}

bool CVellumineView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Wheel
        && (pWatched == horizontalScrollBar() || pWatched == verticalScrollBar())) {
        wheelEvent(static_cast<QWheelEvent*>(pEvent));
        return true;
    }
    return QAbstractScrollArea::eventFilter(pWatched, pEvent);
}

void CVellumineView::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint pt = DevicePoint(pEvent->position());
    switch (pEvent->button()) {
    case Qt::LeftButton:
        // The press grabs the mouse until the button is released.
        m_bDragging = 1;
        m_ptAnchor = pt + GetScrollPosition();
        SetViewCursor(IDC_HAND_DRAG);
        break;
    case Qt::MiddleButton:
        ToggleZoomFixed(pt);
        break;
    default:
        break;
    }
    pEvent->accept();
}

void CVellumineView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        m_bDragging = 0;
        UpdateCursor();
    }
    pEvent->accept();
}

void CVellumineView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // The second press of a double click starts no drag.
    if (pEvent->button() == Qt::LeftButton)
        ToggleZoomFixed(DevicePoint(pEvent->position()));
    pEvent->accept();
}

void CVellumineView::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = DevicePoint(pEvent->position());
    pEvent->accept();
    // Without the button the grab is gone, and with it the drag.
    if (m_bDragging && !(pEvent->buttons() & Qt::LeftButton))
        m_bDragging = 0;

    if (m_bDragging) {
        // An axis that fits the client area stays at 0.
        const QSize sizeClient = GetClientSize();
        const int x = sizeClient.width() < m_sizeScroll.width() ? m_ptAnchor.x() - pt.x() : 0;
        const int y = sizeClient.height() < m_sizeScroll.height() ? m_ptAnchor.y() - pt.y() : 0;
        ScrollToPosition(QPoint(x, y));
        SyncPartnerScroll();
        return;
    }
    UpdateCursor();
    if (m_pFrame && !m_pFrame->IsZoomFixed()) {
        m_pFrame->SetZoomCenter(ImagePixelAt(pt));
        m_pFrame->InvalidateZoomViews();
    }
}

void CVellumineView::wheelEvent(QWheelEvent* pEvent)
{
    pEvent->accept();  // the wheel never scrolls this view
    const int nStep = m_wheel.Add(*pEvent);
    if (nStep == 0 || !m_pFrame)
        return;
    const bool bForward = nStep > 0;
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        m_pFrame->CycleFileTab(bForward, false);  // forward: the previous record
    else if (mods == Qt::ControlModifier)
        m_pFrame->StepQuality(bForward);
    else
        m_pFrame->StepZoomFactor(bForward);
}

void CVellumineView::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Space && m_pFrame) {
        if (!pEvent->isAutoRepeat())
            m_pFrame->SetFlipped(false);
        pEvent->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(pEvent);
}

void CVellumineView::focusOutEvent(QFocusEvent* pEvent)
{
    // The release goes to whoever has the focus then: never leave the source showing.
    if (m_pFrame && m_pFrame->IsFlipped())
        m_pFrame->SetFlipped(false);
    QAbstractScrollArea::focusOutEvent(pEvent);
}

void CVellumineView::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bShift = pEvent->modifiers() & Qt::ShiftModifier;
    const int nStep = bShift ? kKeyStepShift : kKeyStep;
    QPoint ptMove;
    switch (pEvent->key()) {
    case Qt::Key_Left:
        ptMove = QPoint(-nStep, 0);
        break;
    case Qt::Key_Right:
        ptMove = QPoint(nStep, 0);
        break;
    case Qt::Key_Up:
        ptMove = QPoint(0, -nStep);
        break;
    case Qt::Key_Down:
        ptMove = QPoint(0, nStep);
        break;
    case Qt::Key_Space:
        if (m_pFrame && !pEvent->isAutoRepeat())
            m_pFrame->SetFlipped(true);
        pEvent->accept();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!(pEvent->modifiers() & Qt::KeypadModifier) || !m_pFrame) {
            pEvent->ignore();
            return;
        }
        m_pFrame->StepZoomFactor(pEvent->key() == Qt::Key_Plus);
        pEvent->accept();
        return;
#ifndef Q_OS_WIN
    case Qt::Key_F10:
        // Windows turns Shift+F10 into a context menu event itself.
        if (bShift) {
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(0, 0), viewport()->mapToGlobal(QPoint(0, 0)));
            contextMenuEvent(&menuEvent);
            pEvent->accept();
            return;
        }
        pEvent->ignore();
        return;
#endif
    default:
        pEvent->ignore();
        return;
    }
    // The platform turns the move into an ordinary mouse move.
    QCursor::setPos(QCursor::pos() + ptMove);
    pEvent->accept();
}

void CVellumineView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    pEvent->accept();
    if (!m_pFrame)
        return;
    const QPoint ptGlobal = pEvent->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(QPoint(0, 0))
                                                                            : pEvent->globalPos();
    m_pFrame->ShowContextMenu(QString::fromLatin1(CViewFrame::kSourceMenu), ptGlobal);
}
