/*
 * Presents menu actions to assistive technology as menu items, with their name, place, state and
 * the operations they offer. Once the factory is installed, Qt obtains one of these objects for an
 * action on request. An action has no widget of its own, so geometry, window, parent and state are
 * all taken from the menu or menu bar that Owner finds at the moment of the call. A submenu, where
 * there is one, is the item's single child.
 */
#include "frame/action_accessible.h"

#include "resources/command_table.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QWindow>

namespace {

// Qt tries the class name of the object and then those of its base classes, so a subclass of
// QAction is matched when its base name comes up. Null lets Qt go on looking.
QAccessibleInterface* actionFactory(const QString& strClass, QObject* pObject)
{
    // Qt asks for an action's interface only from the menus that hold it.
    auto* pAction = qobject_cast<QAction*>(pObject);
    return pAction && strClass == QLatin1String("QAction") ? new CActionAccessible(pAction) : nullptr;
}

bool isMenu(const QObject* pObject)
{
    return qobject_cast<const QMenu*>(pObject) || qobject_cast<const QMenuBar*>(pObject);
}

// The keys a menu shows after the tab of its item's text.
QString shownKeys(const QString& strText)
{
    // "Save\tCtrl+S" yields "Ctrl+S"; a text without a tab yields an empty string.
    const qsizetype nTab = strText.indexOf(QLatin1Char('\t'));
    return nTab < 0 ? QString() : strText.mid(nTab + 1);
}

}  // namespace

void CActionAccessible::InstallFactory()
{
    // The static's initialiser runs on the first call only, so calling this again registers
    // nothing more.
    static const bool bInstalled = [] {
        QAccessible::installFactory(&actionFactory);
        return true;
    }();
    (void)bInstalled;
}

CActionAccessible::CActionAccessible(QAction* pAction) : m_pAction(pAction) {}

bool CActionAccessible::isValid() const
{
    // An action taken out of its last menu becomes invalid, even though it still exists.
    return m_pAction && Owner();
}

QObject* CActionAccessible::object() const
{
    return m_pAction;
}

// One action may sit in several menus. The first visible one wins, since that is where the user
// sees the item; with none visible, the first menu found still provides a parent. Only a QMenu or
// QMenuBar is ever returned, which the static casts in the other methods rely on.
QWidget* CActionAccessible::Owner() const
{
    if (!m_pAction)
        return nullptr;
    QWidget* pFirst = nullptr;
    for (QObject* pObject : m_pAction->associatedObjects()) {
        if (!isMenu(pObject))
            continue;
        auto* pMenu = static_cast<QWidget*>(pObject);
        if (pMenu->isVisible())
            return pMenu;
        if (!pFirst)
            pFirst = pMenu;
    }
    return pFirst;
}

QWindow* CActionAccessible::window() const
{
    const QWidget* pOwner = Owner();
    if (!pOwner)
        return nullptr;
    // A top-level widget has no window handle until its native window is created; until then the
    // nearest native ancestor stands in.
    if (QWindow* pWindow = pOwner->window()->windowHandle())
        return pWindow;
    const QWidget* pNative = pOwner->nativeParentWidget();
    return pNative ? pNative->windowHandle() : nullptr;
}

QAccessibleInterface* CActionAccessible::childAt(int x, int y) const
{
    QAccessibleInterface* pChild = child(0);
    // The point is in screen coordinates and is tested against the submenu's rectangle, not the
    // item's own.
    return pChild && pChild->rect().contains(x, y) ? pChild : nullptr;
}

QAccessibleInterface* CActionAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(Owner());
}

QAccessibleInterface* CActionAccessible::child(int nIndex) const
{
    return nIndex == 0 && m_pAction && m_pAction->menu() ? QAccessible::queryAccessibleInterface(m_pAction->menu())
                                                         : nullptr;
}

int CActionAccessible::childCount() const
{
    return m_pAction && m_pAction->menu() ? 1 : 0;
}

int CActionAccessible::indexOfChild(const QAccessibleInterface* pChild) const
{
    // Compares the underlying objects, because the question is which menu is meant, not which
    // interface object describes it.
    return pChild && m_pAction && m_pAction->menu() && pChild->object() == m_pAction->menu() ? 0 : -1;
}

QString CActionAccessible::text(QAccessible::Text t) const
{
    if (!m_pAction)
        return QString();
    switch (t) {
    case QAccessible::Name:
        return AccessibleMenuText(m_pAction->text());
    case QAccessible::Description:
        return m_pAction->statusTip();
    case QAccessible::Accelerator: {
        const QString strKeys = shownKeys(m_pAction->text());
        // Without keys after a tab, the mnemonic is reported instead: "&File" gives Alt+F.
        return strKeys.isEmpty() ? QKeySequence::mnemonic(m_pAction->text()).toString(QKeySequence::NativeText)
                                 : strKeys;
    }
    default:
        return QString();
    }
}

QRect CActionAccessible::rect() const
{
    QWidget* pOwner = Owner();
    if (!pOwner)
        return QRect();
    const QRect rc = qobject_cast<QMenu*>(pOwner) ? static_cast<QMenu*>(pOwner)->actionGeometry(m_pAction)
                                                  : static_cast<QMenuBar*>(pOwner)->actionGeometry(m_pAction);
    // actionGeometry is relative to the menu, while accessibility clients expect screen
    // coordinates.
    return rc.translated(pOwner->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role CActionAccessible::role() const
{
    return m_pAction && m_pAction->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State CActionAccessible::state() const
{
    QAccessible::State s;
    QWidget* pOwner = Owner();
    // Without an action or a menu the state keeps its defaults, with no flag set.
    if (!m_pAction || !pOwner)
        return s;
    s.invisible = !pOwner->isVisible() || !m_pAction->isVisible();
    s.disabled = m_pAction->isSeparator() || !m_pAction->isEnabled();
    s.focusable = !m_pAction->isSeparator();
    // The menu's active action is its highlighted item, which counts here as the focused one.
    const QAction* pActive = qobject_cast<QMenu*>(pOwner) ? static_cast<QMenu*>(pOwner)->activeAction()
                                                          : static_cast<QMenuBar*>(pOwner)->activeAction();
    s.focused = pActive == m_pAction;
    s.hotTracked = pOwner->style()->styleHint(QStyle::SH_Menu_MouseTracking);
    s.checkable = m_pAction->isCheckable();
    s.checked = m_pAction->isChecked();
    s.hasPopup = m_pAction->menu() != nullptr;
    return s;
}

void* CActionAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The cast to the base class must come before the conversion to void*: with several bases,
    // that part of the object may lie at another address.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList CActionAccessible::actionNames() const
{
    if (!m_pAction || m_pAction->isSeparator())
        return {};
    // An item with a submenu offers to show it instead of being pressed; a separator offers
    // nothing.
    return {m_pAction->menu() ? showMenuAction() : pressAction()};
}

void CActionAccessible::doAction(const QString& strAction)
{
    QWidget* pOwner = Owner();
    // A disabled item ignores requests, as it would a click.
    if (!m_pAction || !pOwner || !m_pAction->isEnabled())
        return;
    if (strAction == pressAction()) {
        m_pAction->trigger();
    } else if (strAction == showMenuAction()) {
        // Acts as a toggle: an open submenu is hidden, otherwise the item is made active in its
        // owner, which opens the submenu from its proper place.
        if (QMenu* pMenu = m_pAction->menu(); pMenu && pMenu->isVisible())
            pMenu->hide();
        else if (auto* pOwnerMenu = qobject_cast<QMenu*>(pOwner))
            pOwnerMenu->setActiveAction(m_pAction);
        else
            static_cast<QMenuBar*>(pOwner)->setActiveAction(m_pAction);
    }
}

QStringList CActionAccessible::keyBindingsForAction(const QString& strAction) const
{
    // Only keys written in the item's text count, and only for pressing; unlike the accelerator
    // text, this does not fall back to the mnemonic.
    const QString strKeys = m_pAction && strAction == pressAction() ? shownKeys(m_pAction->text()) : QString();
    return strKeys.isEmpty() ? QStringList() : QStringList{strKeys};
}
