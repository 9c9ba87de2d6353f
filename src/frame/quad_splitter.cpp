/*
 * Lays out four views in a two by two grid, separated by two draggable bars, and paints a sunken
 * edge around each visible pane. The stored column and row percentages drive the layout:
 * ApplyPercents turns them into ideal pixel sizes, and LayoutPanes caps those to the window and
 * places the panes. A drag runs the other way, changing the ideal sizes and leaving the
 * percentages stale under m_bUserAdjusted. RefreshPercents measures them later, so code that
 * changes a percentage calls it first unless it means to drop the drag.
 */
#include "frame/quad_splitter.h"

#include "platform/mul_div.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>

namespace {

// What the two panes of one axis share once the outer borders and the bar are taken.
int paneSpace(int nClient)
{
    // Never negative, even in a tiny window, so DragTo can use it as the upper bound of std::clamp
    // with 0 as the lower.
    return std::max(0, nClient - 2 * CQuadSplitter::kBorder - CQuadSplitter::kBarSize);
}

// Column 0's width or row 0's height for a client extent. Beyond 0..100 the
// first pane is already hidden or full, so clamping changes nothing but keeps
// MulDiv from overflowing on a wild profile value.
int idealSize(int nClient, int nPercent)
{
    const int nIdeal = MulDiv(nClient - CQuadSplitter::kBarSize, std::clamp(nPercent, 0, 100), 100)
                       - CQuadSplitter::kBarSize / 2;
    // At 0 percent, taking off half a bar would go below zero; the pane is then simply hidden.
    return std::max(0, nIdeal);
}

// nSize of nSpace as a percentage; nOld when there is no space to measure against.
int percentOf(int nSize, int nClient, int nOld)
{
    const int nSpace = nClient - 2 * CQuadSplitter::kBorder - CQuadSplitter::kBarSize;
    // With 600 pixels of pane space, a first pane of 150 gives 25. A window with no pane space
    // keeps the old percentage, which also avoids dividing by zero.
    return nSpace > 0 ? MulDiv(nSize, 100, nSpace) : nOld;
}

}  // namespace

CQuadSplitter::CQuadSplitter(QWidget* pParent) : QWidget(pParent)
{
    setMouseTracking(true);  // the split cursors follow the pointer over the bars
}

bool CQuadSplitter::Create(const ViewFactory& factory, bool bHorizontal, int nColPercent,
                           int nRowPercent)
{
    if (m_bCreated)
        return false;
    struct Slot {
        EView eView;
        int nRow, nCol;
    };
    // In both layouts the source view is at 0,0 and the compressed zoom view at 1,1. Only the
    // other two cells differ, which is why SetOrientation can switch layouts with a single swap.
    const Slot aHorizontal[] = {{VIEW_SOURCE, 0, 0},
                                {VIEW_COMPRESSED, 1, 0},
                                {VIEW_SOURCE_ZOOM, 0, 1},
                                {VIEW_COMPRESSED_ZOOM, 1, 1}};
    const Slot aVertical[] = {{VIEW_SOURCE, 0, 0},
                              {VIEW_COMPRESSED, 0, 1},
                              {VIEW_SOURCE_ZOOM, 1, 0},
                              {VIEW_COMPRESSED_ZOOM, 1, 1}};
    for (const Slot& slot : bHorizontal ? aHorizontal : aVertical) {
        QWidget* pView = factory(slot.eView, this);
        if (!pView) {
            // A failed view undoes the ones made before it. The cells go back to null and
            // m_bCreated stays false, so no dangling pane is left and Create may be called again.
            for (auto& apRow : m_apPanes) {
                for (QWidget*& pPane : apRow) {
                    delete pPane;
                    pPane = nullptr;
                }
            }
            return false;
        }
        // A factory may ignore the parent it was given. The view must still become a child here,
        // since pane rectangles are in this widget's coordinates and Qt deletes children with
        // their parent.
        if (pView->parentWidget() != this)
            pView->setParent(this);
        m_apPanes[slot.nRow][slot.nCol] = pView;
    }
    m_bCreated = true;
    m_bHorizontal = bHorizontal;
    m_nColPercent = nColPercent;
    m_nRowPercent = nRowPercent;
    ApplyPercents(width(), height());
    return true;
}

QWidget* CQuadSplitter::GetMainView(int n) const
{
    if (n == 0)
        return m_apPanes[0][0];
    return m_bHorizontal ? m_apPanes[1][0] : m_apPanes[0][1];
}

QWidget* CQuadSplitter::GetZoomView(int n) const
{
    if (n == 0)
        return m_bHorizontal ? m_apPanes[0][1] : m_apPanes[1][0];
    return m_apPanes[1][1];
}

void CQuadSplitter::EqualSplit()
{
    m_bUserAdjusted = false;  // the drag is discarded, not measured
    m_nColPercent = 50;
    m_nRowPercent = 50;
    ApplyPercents(width(), height());
}

void CQuadSplitter::ToggleZoomViews()
{
    RefreshPercents();
    // The zoom views fill column 1 in the horizontal layout and row 1 in the vertical one, so
    // giving the first pane of that axis 100 percent hides them. From 70, one call saves 70 and
    // sets 100, and the next restores 70.
    int& nPercent = m_bHorizontal ? m_nColPercent : m_nRowPercent;
    int& nSaved = m_bHorizontal ? m_nSavedColPercent : m_nSavedRowPercent;
    if (nPercent == 100) {
        // The saved value can itself be 100, because ToggleSourcePanes uses the same field for
        // this axis in the other orientation. Restoring it would leave the zoom views hidden, so
        // the split falls back to half.
        if (nSaved == 100)
            nSaved = 50;
        nPercent = nSaved;
    } else {
        nSaved = nPercent;
        nPercent = 100;
    }
    ApplyPercents(width(), height());
}

void CQuadSplitter::ToggleSourcePanes()
{
    RefreshPercents();
    int& nPercent = m_bHorizontal ? m_nRowPercent : m_nColPercent;
    int& nSaved = m_bHorizontal ? m_nSavedRowPercent : m_nSavedColPercent;
    if (nPercent != 0) {
        nSaved = nPercent;
        nPercent = 0;
    } else {
        // ToggleZoomViews may have saved 0 for this axis in the other orientation; half is used so
        // that the source panes do reappear.
        if (nSaved == 0)
            nSaved = 50;
        nPercent = nSaved;
    }
    ApplyPercents(width(), height());
}

void CQuadSplitter::SetOrientation(bool bHorizontal)
{
    if (!m_bCreated || bHorizontal == m_bHorizontal)
        return;
    // Measure a drag first; otherwise the stale percentages would throw it away.
    RefreshPercents();
    m_bHorizontal = bHorizontal;
    // The percentages follow the views to their new axis: 70 for columns and 50 for rows become 50
    // and 70, so zoom views hidden at 100 stay hidden.
    std::swap(m_apPanes[0][1], m_apPanes[1][0]);
    // The saved percentages belong to their axis and stay where they are.
    std::swap(m_nColPercent, m_nRowPercent);
    ApplyPercents(width(), height());
}

bool CQuadSplitter::IsZoomShown() const
{
    return (m_bHorizontal ? m_nColPercent : m_nRowPercent) != 100;
}

bool CQuadSplitter::IsSourceShown() const
{
    return (m_bHorizontal ? m_nRowPercent : m_nColPercent) != 0;
}

std::pair<int, int> CQuadSplitter::GetSplitPercents()
{
    RefreshPercents();
    return {m_nColPercent, m_nRowPercent};
}

void CQuadSplitter::ApplyPercents(int nWidth, int nHeight)
{
    m_nColIdeal = idealSize(nWidth, m_nColPercent);
    m_nRowIdeal = idealSize(nHeight, m_nRowPercent);
    LayoutPanes(QSize(nWidth, nHeight));
}

void CQuadSplitter::RefreshPercents()
{
    // Without a drag the percentages are left alone. Measuring after each layout would add
    // rounding errors, and shrinking the window to nothing would lose the split.
    if (!m_bUserAdjusted)
        return;
    m_bUserAdjusted = false;
    // Measured against the size last laid out, not width(), which in resizeEvent is already the
    // new one.
    m_nColPercent = percentOf(m_nColSize, m_sizeLayout.width(), m_nColPercent);
    m_nRowPercent = percentOf(m_nRowSize, m_sizeLayout.height(), m_nRowPercent);
}

void CQuadSplitter::resizeEvent(QResizeEvent* pEvent)
{
    // The pane sizes still belong to the old size, so a drag is measured first.
    RefreshPercents();
    ApplyPercents(pEvent->size().width(), pEvent->size().height());
}

void CQuadSplitter::LayoutPanes(QSize size)
{
    m_sizeLayout = size;
    // Only the size in use is capped; the ideal size keeps its value.
    m_nColSize = std::min(m_nColIdeal, paneSpace(size.width()));
    m_nRowSize = std::min(m_nRowIdeal, paneSpace(size.height()));
    for (int nRow = 0; nRow < 2; ++nRow) {
        for (int nCol = 0; nCol < 2; ++nCol) {
            QWidget* pPane = m_apPanes[nRow][nCol];
            if (!pPane)
                continue;
            const QRect rc = PaneRect(nRow, nCol);
            pPane->setGeometry(rc);
            pPane->setVisible(!rc.isEmpty());
        }
    }
    update();
}

QRect CQuadSplitter::PaneRect(int nRow, int nCol) const
{
    const int nLeft = nCol == 0 ? kBorder : kBorder + m_nColSize + kBarSize;
    const int nTop = nRow == 0 ? kBorder : kBorder + m_nRowSize + kBarSize;
    // The second pane takes whatever the first leaves, so the two always add up to the pane space.
    const int nWidth = nCol == 0 ? m_nColSize : paneSpace(m_sizeLayout.width()) - m_nColSize;
    const int nHeight = nRow == 0 ? m_nRowSize : paneSpace(m_sizeLayout.height()) - m_nRowSize;
    return QRect(nLeft, nTop, nWidth, nHeight);
}

void CQuadSplitter::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    painter.fillRect(pEvent->rect(), palette().brush(QPalette::Button));
    // Sunken: the button shadow on top and left, the button highlight on bottom and right.
    const QColor clrShadow = palette().color(QPalette::Dark);
    const QColor clrHighlight = palette().color(QPalette::Light);
    for (int nRow = 0; nRow < 2; ++nRow) {
        for (int nCol = 0; nCol < 2; ++nCol) {
            const QRect rcPane = PaneRect(nRow, nCol);
            if (!m_apPanes[nRow][nCol] || rcPane.isEmpty())
                continue;
            const QRect rc = rcPane.adjusted(-kBorder, -kBorder, kBorder, kBorder);
            // The shadow lines stop one pixel short, leaving the top right and bottom left corners
            // to the highlight.
            painter.fillRect(rc.left(), rc.top(), rc.width() - 1, 1, clrShadow);
            painter.fillRect(rc.left(), rc.top(), 1, rc.height() - 1, clrShadow);
            painter.fillRect(rc.right(), rc.top(), 1, rc.height(), clrHighlight);
            painter.fillRect(rc.left(), rc.bottom(), rc.width(), 1, clrHighlight);
        }
    }
}

int CQuadSplitter::HitTest(QPoint pt) const
{
    int nHit = HIT_NONE;
    const int nBarX = kBorder + m_nColSize;
    const int nBarY = kBorder + m_nRowSize;
    // Where the bars cross, both bits are set and a drag moves both. A bar next to a hidden pane
    // can still be hit, so the pane can be dragged open again.
    if (pt.x() >= nBarX && pt.x() < nBarX + kBarSize)
        nHit |= HIT_COL_BAR;
    if (pt.y() >= nBarY && pt.y() < nBarY + kBarSize)
        nHit |= HIT_ROW_BAR;
    return nHit;
}

void CQuadSplitter::UpdateCursor(int nHit)
{
    switch (nHit) {
    case HIT_COL_BAR:
        setCursor(Qt::SplitHCursor);
        break;
    case HIT_ROW_BAR:
        setCursor(Qt::SplitVCursor);
        break;
    case HIT_CROSSING:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void CQuadSplitter::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    const int nHit = HitTest(pt);
    if (pEvent->button() != Qt::LeftButton || nHit == HIT_NONE || m_nDragHit != HIT_NONE) {
        QWidget::mousePressEvent(pEvent);
        return;
    }
    m_nDragHit = nHit;
    // Remembers where in the bar it was grabbed, so it doesn't jump to the pointer. A bar starting
    // at x 300 and pressed at 302 gives 2, and moving to 350 puts it at 348.
    m_ptDragOffset = pt - QPoint(kBorder + m_nColSize, kBorder + m_nRowSize);
    m_bUserAdjusted = true;
    UpdateCursor(nHit);
    pEvent->accept();
}

void CQuadSplitter::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint pt = pEvent->position().toPoint();
    if (m_nDragHit != HIT_NONE)
        DragTo(pt);
    else
        UpdateCursor(HitTest(pt));
}

void CQuadSplitter::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton || m_nDragHit == HIT_NONE) {
        QWidget::mouseReleaseEvent(pEvent);
        return;
    }
    const QPoint pt = pEvent->position().toPoint();
    // Must run before m_nDragHit is cleared, since DragTo reads it to know which bars to move.
    DragTo(pt);
    m_nDragHit = HIT_NONE;
    UpdateCursor(HitTest(pt));
}

void CQuadSplitter::DragTo(QPoint pt)
{
    // Panes follow the bar live; the percentages are measured when next needed.
    if (m_nDragHit & HIT_COL_BAR)
        m_nColIdeal = std::clamp(pt.x() - m_ptDragOffset.x() - kBorder, 0, paneSpace(width()));
    if (m_nDragHit & HIT_ROW_BAR)
        m_nRowIdeal = std::clamp(pt.y() - m_ptDragOffset.y() - kBorder, 0, paneSpace(height()));
    // Set on every move, as a resize or toggle during the drag clears it through RefreshPercents.
    m_bUserAdjusted = true;
    LayoutPanes(size());
}
