/*
 * Paints one pane in device pixels, using separate tile caches for the result, the source and the
 * parts of a running job. OnDraw chooses between the source, the result and a split of both;
 * DrawResult paints the output or its difference and lets DrawRegionPieces put the finished parts
 * on top. Each returns the rectangle it covered. DrawOverlay adds labels, legend and divider and
 * records where they lie. Mouse and arrow keys move the divider through SetDivider, the one place
 * that stores it.
 */
#include "views/compressed_view.h"

#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "resources/accessible_table.h"
#include "resources/string_table.h"
#include "views/pane_labels.h"
#include "views/view_frame.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QtMath>

#include <algorithm>

namespace {

// As much as the view's own: the two are shown in turn.
constexpr size_t kSourceCacheBudget = size_t(64) << 20;
// How near the divider a press takes it, in the view's units.
constexpr int kDividerGrip = 4;
// Steps are in device pixels and, unlike the grip, are not scaled by the device pixel ratio.
constexpr int kDividerStep = 1;
constexpr int kDividerStepShift = 16;

}  // namespace

CCompressedView::CCompressedView(CVellumineDoc* pDoc, CViewFrame* pFrame, QWidget* pParent)
    : CVellumineView(pDoc, pFrame, pParent), m_sourceCache(kSourceCacheBudget), m_regionCache(size_t(16) << 20)
{
    SetAccessibleTexts(this, ACC_COMPRESSED_VIEW);
}

bool CCompressedView::IsSplit() const
{
    return GetFrame() && GetFrame()->IsSplitCompare();
}

int CCompressedView::GetDivider() const
{
    const int nWidth = GetClientSize().width();
    // Limited on reading, so the stored position survives a narrow pane: 500 reads as 300 in a
    // pane 300 wide and as 500 again once there is room.
    return m_nDivider < 0 ? nWidth / 2 : std::min(m_nDivider, nWidth);
}

void CCompressedView::SetDivider(int x)
{
    const int nDivider = std::clamp(x, 0, GetClientSize().width());
    // The second test lets the middle be stored explicitly: at width 800, SetDivider(400) on the
    // default -1 must still write 400, or the divider would go on following the middle when the
    // pane is resized.
    if (nDivider == GetDivider() && m_nDivider >= 0)
        return;
    m_nDivider = nDivider;
    Repaint();
    if (GetFrame())
        GetFrame()->InvalidateZoomViews();
}

int CCompressedView::GetSplitColumn() const
{
    if (!IsSplit())
        return -1;
    // Divider 200, scrolled by 50 at reduction 2, gives picture column 500. Nothing limits this to
    // the picture's width.
    return (GetDivider() + GetScrollPosition().x()) * GetReduction();
}

QRect CCompressedView::DrawResult(QPainter& dc, const QRect& rcExposed)
{
    // No picture until the record's first job has finished.
    const CVellumineDoc* pDoc = GetDocument();
    const ImageEntry* pEntry = pDoc ? pDoc->GetCurrentEntry() : nullptr;
    const DiffView view = GetFrame() ? GetFrame()->GetDiffView() : DiffView::Off;
    // Set on each paint before drawing, because the source, the view and the heat map can all
    // differ from those of the last paint.
    DisplayCache().SetDifference(pDoc ? pDoc->GetSourceImage() : nullptr, view,
                                 pEntry ? pEntry->m_score.pHeatMap.get() : nullptr);
    const QRect rcDrawn = DrawImage(dc, rcExposed, pDoc ? pDoc->GetOutputImage() : nullptr);
    return DrawRegionPieces(dc, rcExposed, rcDrawn);
}

QRect CCompressedView::DrawRegionPieces(QPainter& dc, const QRect& rcExposed, const QRect& rcDrawn)
{
    const CVellumineDoc* pDoc = GetDocument();
    // Passed on ahead of the early return, so the cache is told the current serial even by a paint
    // that shows no parts.
    m_regionCache.SetSerial(pDoc ? pDoc->GetRegionSerial() : 0);
    const int r = GetReduction();
    const CDib* pSource = pDoc ? pDoc->GetSourceImage() : nullptr;
    // Parts are never differences.
    if (!pSource || pDoc->GetRegionPieces().empty() ||
        !RegionPaintsExactly(r, QSize(pSource->GetWidth(), pSource->GetHeight())) ||
        (GetFrame() && GetFrame()->GetDiffView() != DiffView::Off))
        return rcDrawn;
    const QPoint ptScroll = GetScrollPosition();
    const CDib& source = *pSource;
    // A reduced picture shows whole blocks of r x r pixels only.
    const QRect rcPicture(-ptScroll, QSize(source.GetWidth() / r, source.GetHeight() / r));
    // Each part starts on the unit grid, which is even, and ends there or at
    // the picture's edge: its reduced pixels are the whole picture's.
    const auto shown = [&](const QRect& rc) {
        // Corners are inclusive, hence the + 1 and - 1. At r = 2, columns 0 to 63 become 0 to 31;
        // in a picture 101 wide, a part ending at column 100 ends at 49, which drops the half
        // block just as 101 / 2 = 50 columns does.
        return QRect(QPoint(rc.left() / r, rc.top() / r), QPoint((rc.right() + 1) / r - 1, (rc.bottom() + 1) / r - 1))
            .translated(-ptScroll);
    };
    if (rcDrawn.isEmpty()) {
        // No old output beneath: what the parts leave out gets the window colour.
        QRegion rgnBack = QRegion(rcExposed & rcPicture);
        for (const CRegionPiece& piece : pDoc->GetRegionPieces())
            rgnBack -= shown(piece.rcExact);
        for (const QRect& rc : rgnBack)
            dc.fillRect(rc, palette().brush(QPalette::Base));
    }
    m_regionCache.SetDifference(nullptr, DiffView::Off);
    m_regionCache.SetColour(pDoc->GetRegionColour());
    const QRect rcClient = DeviceClientRect(dc, viewport()->size());
    for (const CRegionPiece& piece : pDoc->GetRegionPieces()) {
        // The image is placed by rcCut but clipped to rcExact. With a cut from 48, an exact area
        // from 64, r = 2 and scroll 10, the image starts at column 14 and shows from column 22.
        const QPoint ptOrigin = QPoint(piece.rcCut.left() / r, piece.rcCut.top() / r) - ptScroll;
        m_regionCache.Paint(dc, *piece.pImage, r, ptOrigin, rcExposed & shown(piece.rcExact), rcClient);
    }
    // With no output beneath, parts and background together fill the exposed picture, so the whole
    // picture counts as drawn.
    return rcDrawn.isEmpty() ? rcPicture : rcDrawn;
}

QRect CCompressedView::OnDraw(QPainter& dc, const QRect& rcExposed)
{
    const CVellumineDoc* pDoc = GetDocument();
    const CDib* pSource = pDoc ? pDoc->GetSourceImage() : nullptr;
    const bool bResult = pDoc && pDoc->GetOutputImage();
    // Flipping wins over splitting. Without an output neither applies, and the parts of a first
    // job use the full pane.
    if (bResult && GetFrame() && GetFrame()->IsFlipped())
        return DrawImageWith(m_sourceCache, dc, rcExposed, pSource);
    if (!bResult || !IsSplit())
        return DrawResult(dc, rcExposed);
    const int nDivider = GetDivider();
    // Inclusive corners again: divider 200 ends the left side at column 199 and starts the right
    // one at 200.
    const QRect rcLeft = rcExposed & QRect(QPoint(rcExposed.left(), rcExposed.top()), QPoint(nDivider - 1, rcExposed.bottom()));
    const QRect rcRight = rcExposed & QRect(QPoint(nDivider, rcExposed.top()), rcExposed.bottomRight());
    QRect rcDrawn;
    if (!rcLeft.isEmpty())
        rcDrawn |= DrawImageWith(m_sourceCache, dc, rcLeft, pSource) & rcLeft;
    // Cut to its side, since DrawResult may return the whole picture rather than the area asked
    // for.
    if (!rcRight.isEmpty())
        rcDrawn |= DrawResult(dc, rcRight) & rcRight;
    return rcDrawn;
}

void CCompressedView::ClearCaches()
{
    CVellumineView::ClearCaches();
    m_sourceCache.Clear();
}

// Rebuilds m_rgnOverlay from empty, even when it returns early, so GetOverlayRegion does not
// report labels of an earlier paint.
void CCompressedView::DrawOverlay(QPainter& dc, const QRect& /*rcExposed*/)
{
    // Labels are small: drawn whole, the paint clips them.
    m_rgnOverlay = QRegion();
    const CVellumineDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->GetOutputImage() || !GetFrame())
        return;
    const QRect rcClient(QPoint(0, 0), GetClientSize());
    if (GetFrame()->IsFlipped()) {
        m_rgnOverlay = DrawPaneLabel(dc, rcClient, LoadStringId(IDS_FLIP_LABEL), LabelPlace::TopLeft);
        return;
    }
    const DiffView view = GetFrame()->GetDiffView();
    if (IsSplit()) {
        const int nDivider = GetDivider();
        // The divider is the result's first column, drawn over it.
        const QRect rcDivider(nDivider, 0, 1, rcClient.height());
        dc.fillRect(rcDivider, QColor(255, 255, 255));
        m_rgnOverlay += rcDivider;
        // The split label takes the place of the difference's name; the legend below still
        // appears.
        m_rgnOverlay += DrawPaneLabel(dc, rcClient, LoadStringId(IDS_SPLIT_LABEL), LabelPlace::TopAt, nDivider);
    } else if (view != DiffView::Off) {
        m_rgnOverlay += DrawPaneLabel(dc, rcClient, DiffViewLabel(view), LabelPlace::TopLeft);
    }
    if (view == DiffView::Off)
        return;
    const ImageEntry* pEntry = pDoc->GetCurrentEntry();
    if (view == DiffView::HeatMap && !(pEntry && pEntry->m_score.pHeatMap))
        m_rgnOverlay += DrawPaneLabel(dc, rcClient, LoadStringId(IDS_HEAT_PENDING), LabelPlace::TopAt,
                                      rcClient.center().x());
    m_rgnOverlay += DrawDiffLegend(dc, rcClient, view);
}

void CCompressedView::mousePressEvent(QMouseEvent* pEvent)
{
    const qreal rDpr = viewport()->devicePixelRatioF();
    // Events come in logical units, the divider is in device pixels. At ratio 1.5, position 100.4
    // is column 150 and the grip reaches 6 columns to either side.
    const int x = qFloor(pEvent->position().x() * rDpr);
    if (IsSplit() && pEvent->button() == Qt::LeftButton && std::abs(x - GetDivider()) <= qCeil(kDividerGrip * rDpr)) {
        m_bMovingDivider = true;
        pEvent->accept();
        return;
    }
    CVellumineView::mousePressEvent(pEvent);
}

void CCompressedView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bMovingDivider && (pEvent->buttons() & Qt::LeftButton)) {
        SetDivider(qFloor(pEvent->position().x() * viewport()->devicePixelRatioF()));
        pEvent->accept();
        return;
    }
    // A move without the left button ends the drag, so a release that never arrived cannot leave
    // the divider stuck to the pointer.
    m_bMovingDivider = false;
    CVellumineView::mouseMoveEvent(pEvent);
}

void CCompressedView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The base view never saw the press that began this drag, so it does not get the release
    // either.
    if (m_bMovingDivider && pEvent->button() == Qt::LeftButton) {
        m_bMovingDivider = false;
        pEvent->accept();
        return;
    }
    CVellumineView::mouseReleaseEvent(pEvent);
}

void CCompressedView::keyPressEvent(QKeyEvent* pEvent)
{
    if (IsSplit() && (pEvent->key() == Qt::Key_Left || pEvent->key() == Qt::Key_Right)) {
        const int nStep = pEvent->modifiers() & Qt::ShiftModifier ? kDividerStepShift : kDividerStep;
        // Steps from the position shown, so the first key press also fixes a centred divider:
        // Right at width 800 stores 401. SetDivider stops at the edges; Shift+Left from 5 gives 0.
        SetDivider(GetDivider() + (pEvent->key() == Qt::Key_Left ? -nStep : nStep));
        pEvent->accept();
        return;
    }
    CVellumineView::keyPressEvent(pEvent);
}
