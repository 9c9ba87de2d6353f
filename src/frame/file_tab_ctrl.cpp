#include "frame/file_tab_ctrl.h"

#include "document/image_entry.h"
#include "resources/icons.h"
#include "resources/menu_table.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QWheelEvent>

namespace {

QIcon desktopFileIcon(const QString& strPath)
{
    return QFileIconProvider().icon(QFileInfo(strPath));
}

// The characters after the last dot of the file name, lower-cased; empty
// without a dot. A dot in a folder name is no extension.
QString extensionKey(const QString& strPath)
{
    qsizetype nNameStart = strPath.lastIndexOf(u'/') + 1;
#ifdef Q_OS_WIN
    nNameStart = qMax(nNameStart, strPath.lastIndexOf(u'\\') + 1);
#endif
    const qsizetype nDot = strPath.lastIndexOf(u'.');
    if (nDot < nNameStart)
        return QString();
    return strPath.mid(nDot + 1).toLower();
}

}  // namespace

CFileTabCtrl::CFileTabCtrl(CTabBarHost* pHost, QWidget* pParent)
    : QTabBar(pParent), m_pHost(pHost), m_iconSource(desktopFileIcon)
{
    setShape(QTabBar::RoundedNorth);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setFocusPolicy(Qt::StrongFocus);
    // A right click opens our own menu; the main window's bar menu must not follow it.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The padding around icon and label stays the style's own: a metric
    // changed in a proxy of ours sizes the tab but does not reach a style that
    // is itself a proxy (as platform themes' are), which then clips the label.
    setIconSize(QSize(kIconSize, kIconSize));

    // Bitmap 170: file, clipboard, scanner; the indices equal the origins.
    m_imageList = LoadIconStrip(IDB_TAB_ICONS);

    connect(this, &QTabBar::currentChanged, this, &CFileTabCtrl::onCurrentChanged);
}

int CFileTabCtrl::InsertEntryTab(const ImageEntry* pEntry)
{
    if (!pEntry)
        return -1;
    const int nImage = pEntry->m_nSource != SOURCE_FILE ? pEntry->m_nSource : GetExtensionIcon(pEntry->m_strPath);
    const QIcon icon = m_imageList.value(nImage);

    int nTab = -1;
    {
        QScopedValueRollback quiet(m_bQuiet, true);
        // A lone "&" would be taken for a mnemonic and vanish from the name.
        QString strText = pEntry->m_strName;
        strText.replace(u'&', QStringLiteral("&&"));
        nTab = insertTab(count(), icon, strText);
    }
    if (nTab < 0)
        return -1;
    setTabData(nTab, nImage);
    SetCurSel(nTab);
    if (currentIndex() != nTab)
        return -1;
    return nTab;
}

int CFileTabCtrl::GetExtensionIcon(const QString& strPath)
{
    const QString strKey = extensionKey(strPath);
    const auto it = m_iconCache.constFind(strKey);
    if (it != m_iconCache.constEnd())
        return *it;

    // The first file of an extension gives the icon for all of them.
    const QIcon icon = m_iconSource ? m_iconSource(strPath) : QIcon();
    if (icon.isNull())
        return 0;
    const int nImage = int(m_imageList.size());
    m_imageList.append(icon);
    m_iconCache.insert(strKey, nImage);
    return nImage;
}

int CFileTabCtrl::SetCurSel(int nTab)
{
    if (nTab < 0 || nTab >= count())
        return -1;
    const int nPrevious = currentIndex();
    QScopedValueRollback quiet(m_bQuiet, true);
    setCurrentIndex(nTab);
    return nPrevious;
}

bool CFileTabCtrl::DeleteItem(int nTab)
{
    if (nTab < 0 || nTab >= count())
        return false;
    QScopedValueRollback quiet(m_bQuiet, true);
    removeTab(nTab);
    return true;
}

void CFileTabCtrl::DeleteAllItems()
{
    QScopedValueRollback quiet(m_bQuiet, true);
    while (count() > 0)
        removeTab(count() - 1);
}

void CFileTabCtrl::CycleFileTab(bool bPrevious, bool bWrap)
{
    const int nCount = count();
    const int nCurrent = currentIndex();
    int nTarget = -1;
    if (!bPrevious) {
        nTarget = nCurrent + 1;
        if (nTarget >= nCount) {
            if (!bWrap || nCount < 1)
                return;
            nTarget = 0;
        }
    } else if (nCurrent >= 1) {
        nTarget = nCurrent - 1;
    } else if (bWrap && nCount >= 1) {
        nTarget = nCount - 1;
    } else {
        return;
    }
    if (nTarget == nCurrent)
        return;
    SetCurSel(nTarget);
    if (m_pHost)
        m_pHost->SelectEntry(nTarget);
}

int CFileTabCtrl::GetItemImage(int nTab) const
{
    if (nTab < 0 || nTab >= count())
        return -1;
    return tabData(nTab).toInt();
}

void CFileTabCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::RightButton) {
        QTabBar::mousePressEvent(pEvent);
        return;
    }
    pEvent->accept();
    const int nTab = tabAt(pEvent->position().toPoint());
    if (nTab < 0 || nTab > count() - 1 || !m_pHost)
        return;
    // The menu's commands act on the current picture, so the tab becomes it first.
    if (nTab != currentIndex()) {
        m_pHost->SelectEntry(nTab);
        SetCurSel(nTab);
    }
    QRect rcTab = tabRect(nTab).adjusted(-2, -2, 1, 1);
    rcTab.moveTopLeft(mapToGlobal(rcTab.topLeft()));
    // Just below the tab: the rectangle's bottom edge is its last row plus one.
    const QPoint ptMenu(rcTab.left(), rcTab.top() + rcTab.height());
    m_pHost->TrackPopupMenu(IDR_MENU_FILE_TAB, QStringLiteral("FileTab"), ptMenu, rcTab);
}

void CFileTabCtrl::wheelEvent(QWheelEvent* pEvent)
{
    // The wheel steps the tabs only while they have the keyboard focus;
    // otherwise it switches nothing here.
    if (!hasFocus()) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    // Turned away from the user: the previous tab. No wrapping at the ends.
    if (const int nStep = m_wheel.Add(*pEvent))
        CycleFileTab(nStep > 0, false);
}

void CFileTabCtrl::onCurrentChanged()
{
    if (m_bQuiet || !m_pHost)
        return;
    const int nTab = currentIndex();
    if (nTab >= 0)
        m_pHost->SelectEntry(nTab);
}
