#include "frame/tab_bar.h"

#include "frame/file_tab_ctrl.h"
#include "platform/message_box.h"

#include <QLayout>
#include <QResizeEvent>

#include <new>

CTabBar::CTabBar(CTabBarHost* pHost, QWidget* pParent)
    : QToolBar(pParent), m_pHost(pHost)
{
    setObjectName(QStringLiteral("FileTabBar"));
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::TopToolBarArea);
    setOrientation(Qt::Horizontal);
}

CTabBar::~CTabBar()
{
    delete m_pTabCtrl;
    m_pTabCtrl = nullptr;
}

bool CTabBar::CreateTabControl()
{
    try {
        // The control is the bar's child, not one of its items: a toolbar
        // would move an item that does not fit into its overflow menu.
        auto* pTabCtrl = new CFileTabCtrl(m_pHost, this);
        pTabCtrl->setObjectName(QStringLiteral("FileTabCtrl"));
        // The control inherits the bar's font and follows its changes.
        pTabCtrl->setGeometry(QRect(tabCtrlPos(), QSize(kInitialTabWidth, pTabCtrl->sizeHint().height())));
        pTabCtrl->show();
        m_pTabCtrl = pTabCtrl;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
    updateGeometry();
    return true;
}

int CTabBar::AddFileTab(const ImageEntry* pEntry)
{
    if (!m_pTabCtrl)
        return -1;
    const int nTab = m_pTabCtrl->InsertEntryTab(pEntry);
    if (m_pTabCtrl->GetItemCount() > 1 && isHidden())
        show();
    // The first tab fixes the bar's height.
    updateGeometry();
    return nTab;
}

int CTabBar::RemoveFileTab(int nIndex)
{
    if (!m_pTabCtrl)
        return nIndex;
    if (nIndex < 0)
        m_pTabCtrl->DeleteAllItems();
    else if (!m_pTabCtrl->DeleteItem(nIndex))
        return -1;

    const int nCount = m_pTabCtrl->GetItemCount();
    if (nCount == 0) {
        if (!isHidden())
            hide();
        return -1;
    }
    if (nIndex >= nCount)
        nIndex = nCount - 1;
    m_pTabCtrl->SetCurSel(nIndex);
    return nIndex;
}

void CTabBar::SelectFileTab(int nIndex)
{
    if (m_pTabCtrl && nIndex >= 0 && nIndex != m_pTabCtrl->GetCurSel())
        m_pTabCtrl->SetCurSel(nIndex);
}

void CTabBar::CycleFileTab(bool bPrevious, bool bWrap)
{
    if (m_pTabCtrl)
        m_pTabCtrl->CycleFileTab(bPrevious, bWrap);
}

QSize CTabBar::CalcFixedLayout() const
{
    QSize size = QToolBar::sizeHint();
    if (m_pTabCtrl && m_pTabCtrl->GetItemCount() > 0) {
        const QRect rcTab = m_pTabCtrl->tabRect(0);
        // The bottom edge lies just past the tab's last row; the 9 pixels
        // also cover the control's offset in the bar.
        size.setHeight(rcTab.y() + rcTab.height() + kBelowTabs);
    }
    return size;
}

QSize CTabBar::sizeHint() const
{
    return CalcFixedLayout();
}

QSize CTabBar::minimumSizeHint() const
{
    return QSize(QToolBar::minimumSizeHint().width(), CalcFixedLayout().height());
}

void CTabBar::changeEvent(QEvent* pEvent)
{
    QToolBar::changeEvent(pEvent);
    // A new font changes the tabs' height, and with it the bar's.
    if (pEvent->type() == QEvent::FontChange)
        updateGeometry();
}

void CTabBar::resizeEvent(QResizeEvent* pEvent)
{
    QToolBar::resizeEvent(pEvent);
    if (!m_pTabCtrl)
        return;
    // The control keeps its place and takes the rest of the bar, so that its
    // scroll buttons stay inside the bar.
    const QPoint ptPos = m_pTabCtrl->pos();
    m_pTabCtrl->resize(qMax(0, pEvent->size().width() - ptPos.x()), qMax(0, pEvent->size().height() - ptPos.y()));
}

QPoint CTabBar::tabCtrlPos() const
{
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    return QPoint(margins.left(), margins.top());
}
