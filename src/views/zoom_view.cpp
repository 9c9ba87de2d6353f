#include "views/zoom_view.h"

#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "resources/accessible_table.h"
#include "views/view_frame.h"
#include "views/zoom_rects.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <QtMath>

namespace {

// The tiles around the centre; a view at x1 needs about as many as an image view.
constexpr size_t kCacheBudget = size_t(24) << 20;

}  // namespace

CZoomView::CZoomView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : QWidget(pParent), m_pDoc(pDoc), m_pFrame(pFrame), m_cache(kCacheBudget)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);  // taken on a click, and handed on at once
    SetAccessibleTexts(this, ACC_SOURCE_ZOOM);
    if (m_pDoc)
        m_pDoc->AddView(this);
}

CZoomView::~CZoomView()
{
    if (m_pDoc)
        m_pDoc->RemoveView(this);
}

void CZoomView::OnUpdate(int /*nHint*/, ImageEntry* /*pEntry*/)
{
    Invalidate(true);
}

void CZoomView::Invalidate(bool /*bErase*/)
{
    ClearCaches();
    InvalidateMagnifier();
}

void CZoomView::InvalidateMagnifier()
{
    m_bPending = true;
    update();
}

bool CZoomView::Geometry(const CDib* pImage, const QRect& rcClient, QRect& rcDest, QRect& rcSrc) const
{
    if (!pImage || pImage->IsEmpty() || !m_pFrame || rcClient.isEmpty())
        return false;
    // Blocks of factor x factor device pixels, centred on the device pixels.
    rcDest = rcClient;
    ComputeZoomRects(rcDest, rcSrc, pImage->GetWidth(), pImage->GetHeight(), m_pFrame->GetZoomFactor(),
                     m_pFrame->GetZoomCenter());
    return true;
}

QRect CZoomView::GetSourceRect() const
{
    const qreal rDpr = devicePixelRatioF();
    const QRect rcClient(0, 0, qCeil(width() * rDpr), qCeil(height() * rDpr));
    QRect rcDest, rcSrc;
    if (!Geometry(m_pDoc ? m_pDoc->GetSourceImage() : nullptr, rcClient, rcDest, rcSrc))
        return {};
    return rcSrc;
}

QRect CZoomView::DrawZoomed(QPainter& dc, const QRect& rcExposed, const CDib* pImage)
{
    return DrawZoomedWith(m_cache, dc, rcExposed, pImage);
}

QRect CZoomView::DrawZoomedWith(CDisplayCache& cache, QPainter& dc, const QRect& rcExposed, const CDib* pImage)
{
    const QRect rcClient = DeviceClientRect(dc, size());
    QRect rcDest, rcSrc;
    if (!Geometry(pImage, rcClient, rcDest, rcSrc)) {
        cache.Clear();
        return {};
    }
    const ImageEntry* pEntry = m_pDoc ? m_pDoc->GetCurrentEntry() : nullptr;
    cache.SetColour(pEntry ? pEntry->ColourOf(pImage) : CColourTransform());
    return cache.PaintZoomed(dc, *pImage, rcSrc, rcDest.topLeft(), m_pFrame->GetZoomFactor(), rcExposed, rcClient);
}

QRect CZoomView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    // The counterpart needs no repaint from here to change together with this
    // view: a window paints every widget with a pending update in one pass,
    // a repaint() of this view included, and repainting it from inside a
    // paint would paint recursively.
    return DrawZoomed(dc, rcExposed, m_pDoc ? m_pDoc->GetSourceImage() : nullptr);
}

void CZoomView::paintEvent(QPaintEvent* pEvent)
{
    m_bPending = false;
    QPainter dc(this);
    const QRect rcExposed = BeginDevicePaint(dc, pEvent->rect());
    const QRect rcDrawn = OnDraw(dc, rcExposed);
    // The strips right of and below the magnified pixels get the window
    // colour, and so does the whole view while there is no picture to show.
    const QRegion rgnBack = QRegion(rcExposed) - rcDrawn;
    const QBrush brush = palette().brush(QPalette::Base);
    for (const QRect& rc : rgnBack)
        dc.fillRect(rc, brush);
    DrawOverlay(dc, DeviceClientRect(dc, size()));
}

void CZoomView::wheelEvent(QWheelEvent* pEvent)
{
    // The wheel belongs to the image view that has the focus.
    pEvent->accept();
    QWidget* pView = m_pFrame ? m_pFrame->GetFocusView() : nullptr;
    if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pView))
        pView = pArea->viewport();  // where a scroll area takes its wheel
    if (pView)
        QCoreApplication::sendEvent(pView, pEvent);
}

void CZoomView::focusInEvent(QFocusEvent* pEvent)
{
    QWidget::focusInEvent(pEvent);
    if (m_pFrame)
        m_pFrame->FocusSourceView();
}

void CZoomView::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::MiddleButton && m_pFrame)
        m_pFrame->SendCommand(CViewFrame::ID_VIEW_ZOOM_FIXED);
    pEvent->accept();
}

void CZoomView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && m_pFrame)
        m_pFrame->SendCommand(CViewFrame::ID_VIEW_ZOOM_FIXED);
    pEvent->accept();
}

void CZoomView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    pEvent->accept();
    if (!m_pFrame)
        return;
    const QPoint ptGlobal =
        pEvent->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : pEvent->globalPos();
    m_pFrame->ShowContextMenu(QString::fromLatin1(CViewFrame::kZoomMenu), ptGlobal);
}
