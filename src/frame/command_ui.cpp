/*
 * Turns the command, menu, toolbar and accelerator tables into Qt widgets that share one set of
 * actions. The constructor makes the actions first, since menus and toolbars look them up by id,
 * and hands them to the router, which runs them and refreshes their state. Keys take another path:
 * an application-wide event filter looks them up in the accelerator table and sends the command
 * straight to the router, without going through an action.
 */
#include "frame/command_ui.h"

#include "frame/action_accessible.h"
#include "frame/command_router.h"
#include "resources/accel_table.h"
#include "resources/command_table.h"
#include "resources/icons.h"
#include "resources/menu_table.h"
#include "resources/toolbar_table.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <span>
#include <utility>

CCommandUI::CCommandUI(CCommandRouter& router, QWidget* pWindow)
    : QObject(pWindow),
      m_router(router),
      m_pWindow(pWindow)
{
    createActions();
    CActionAccessible::InstallFactory();
    // On the application: it sees every key before the focused control does.
    qApp->installEventFilter(this);
}

void CCommandUI::createActions()
{
    QHash<int, QActionGroup*> groups;
    for (UINT nID : CommandIds()) {
        auto* pAction = new QAction(CommandMenuText(nID), m_pWindow);
        pAction->setData(nID);
        pAction->setStatusTip(CommandPrompt(nID));
        pAction->setToolTip(CommandToolTip(nID));
        // Menus show no pictures; only the toolbar does.
        pAction->setIconVisibleInMenu(false);
        const CmdMark mark = CommandMark(nID);
        if (mark != MARK_NONE)
            pAction->setCheckable(true);
        // Relies on the radio marks being the last values of CmdMark. Commands with the same mark
        // share one group, and an action group is exclusive by default, so checking one unchecks
        // its siblings.
        if (mark >= MARK_RADIO_SPLIT) {
            QActionGroup*& pGroup = groups[mark];
            if (!pGroup)
                pGroup = new QActionGroup(this);
            pGroup->addAction(pAction);
        }
        m_actions.insert(nID, pAction);
        m_router.AddAction(pAction);
    }
}

// Gives the command's own action when the row has no text or the same text, else a second action
// for that id and wording. Null for an id without a command, which makes fillMenu leave the row
// out. The second action is not entered in m_actions, so GetAction never returns it.
QAction* CCommandUI::actionForItem(UINT nMenuId, const MenuRow& row)
{
    QAction* pAction = GetAction(row.nID);
    if (!pAction || !row.pszText)
        return pAction;
    const QString strText = MenuRowText(nMenuId, row);
    if (strText == pAction->text())
        return pAction;
    // A reference into the hash: a new pair is inserted as null and filled in below, so the same
    // wording met again reuses its action.
    QAction*& pOwn = m_itemActions[qMakePair(row.nID, strText)];
    if (!pOwn) {
        pOwn = new QAction(strText, m_pWindow);
        pOwn->setData(row.nID);
        pOwn->setStatusTip(pAction->statusTip());
        pOwn->setToolTip(pAction->toolTip());
        m_router.AddAction(pOwn);
    }
    return pOwn;
}

// The rows are a tree written depth first. With levels 0, 1, 1, 0, the popup in row 0 recurses
// from index 1 at level 1, takes rows 1 and 2 and returns 3, where the outer loop goes on.
size_t CCommandUI::fillMenu(QWidget* pMenu, UINT nMenuId, std::span<const MenuRow> rows, size_t nIndex, int nLevel)
{
    auto* pPopupMenu = qobject_cast<QMenu*>(pMenu);
    while (nIndex < rows.size() && rows[nIndex].nLevel >= nLevel) {
        const MenuRow& row = rows[nIndex++];
        switch (row.type) {
        case MENU_SEPARATOR:
            if (pPopupMenu)
                pPopupMenu->addSeparator();
            break;
        case MENU_ITEM:
            if (QAction* pAction = actionForItem(nMenuId, row)) {
                // Only a starting state: a watched menu asks the router again each time it is
                // about to show.
                if (row.bGrayed)
                    pAction->setEnabled(false);
                pMenu->addAction(pAction);
            }
            break;
        case MENU_POPUP: {
            const QString strTitle = MenuRowText(nMenuId, row);
            // The cast is unchecked, so pMenu must be a QMenuBar whenever it is not a QMenu.
            QMenu* pPopup = pPopupMenu ? pPopupMenu->addMenu(strTitle) : static_cast<QMenuBar*>(pMenu)->addMenu(strTitle);
            m_router.WatchMenu(pPopup);
            nIndex = fillMenu(pPopup, nMenuId, rows, nIndex, row.nLevel + 1);
            break;
        }
        }
    }
    return nIndex;
}

QMenuBar* CCommandUI::CreateMenuBar(QWidget* pParent)
{
    auto* pBar = new QMenuBar(pParent);
    fillMenu(pBar, IDR_MENU_MAINFRAME, LoadMenuResource(IDR_MENU_MAINFRAME), 0, 0);
    return pBar;
}

QMenu* CCommandUI::CreateContextMenu(UINT nMenuId, const QString& strPopup, QWidget* pParent)
{
    const std::span<const MenuRow> rows = LoadMenuResource(nMenuId);
    for (size_t nIndex = 0; nIndex < rows.size(); ++nIndex) {
        const MenuRow& row = rows[nIndex];
        // Only top-level popups count, and they are matched by the table's raw text, not by what
        // MenuRowText makes of it.
        if (row.nLevel != 0 || row.type != MENU_POPUP || QString::fromUtf8(row.pszText) != strPopup)
            continue;
        auto* pMenu = new QMenu(strPopup, pParent);
        m_router.WatchMenu(pMenu);
        // The popup's rows start right after its own, one level down; the next row at level 0 ends
        // the fill.
        fillMenu(pMenu, nMenuId, rows, nIndex + 1, 1);
        return pMenu;
    }
    return nullptr;
}

QToolBar* CCommandUI::CreateToolBar(QWidget* pParent)
{
    auto* pBar = new QToolBar(pParent);
    pBar->setIconSize(QSize(kButtonImageSize, kButtonImageSize));
    for (const auto& [nBar, nPictures] : {std::pair<UINT, UINT>{IDR_TOOLBAR_MAINFRAME, IDB_TOOLBAR_256},
                                          std::pair<UINT, UINT>{IDR_TOOLBAR_EXTRA, IDB_TOOLBAR_EXTRA}}) {
        const QList<QIcon> icons = LoadIconStrip(nPictures);
        int nImage = 0;
        for (UINT nID : LoadToolBarResource(nBar)) {
            if (nID == ID_SEPARATOR) {
                pBar->addSeparator();
                continue;
            }
            QAction* pAction = GetAction(nID);
            if (!pAction)
                continue;
            // Separators use up no picture: with button, separator, button, the second button
            // takes picture 1. Past the end of the strip, value() gives an empty icon.
            pAction->setIcon(icons.value(nImage++));
            pBar->addAction(pAction);
            // Else a screen reader reads the button's name with its keys.
            if (QWidget* pButton = pBar->widgetForAction(pAction)) {
                pButton->setAccessibleName(AccessibleMenuText(pAction->text()));
                pButton->setAccessibleDescription(pAction->statusTip());
            }
        }
    }
    if (QToolButton* pButton = GetDropDownButton(pBar))
        pButton->setPopupMode(QToolButton::MenuButtonPopup);
    // A toolbar has no moment of being about to show, so its buttons are refreshed when idle
    // instead.
    m_router.WatchIdle(pBar);
    return pBar;
}

QToolButton* CCommandUI::GetDropDownButton(QToolBar* pToolBar) const
{
    // The first button, open, carries the recent folders.
    return qobject_cast<QToolButton*>(pToolBar->widgetForAction(GetAction(LoadToolBarResource(IDR_TOOLBAR_MAINFRAME)[0])));
}

// Searches depth first and compares action pointers, so an item that actionForItem gave its own
// wording is not a match. An action lying directly on a menu bar yields null, as the bar is no
// QMenu.
QMenu* CCommandUI::FindMenuHolding(QWidget* pRoot, UINT nID) const
{
    QAction* pTarget = GetAction(nID);
    if (!pRoot || !pTarget)
        return nullptr;
    for (QAction* pAction : pRoot->actions()) {
        if (pAction == pTarget)
            return qobject_cast<QMenu*>(pRoot);
        if (QMenu* pSub = pAction->menu())
            if (QMenu* pFound = FindMenuHolding(pSub, nID))
                return pFound;
    }
    return nullptr;
}

bool CCommandUI::isAcceleratorWindow(const QWidget* pWindow) const
{
    if (!m_pWindow || !pWindow)
        return false;
    if (pWindow == m_pWindow)
        return true;
    // A floating bar is a window of its own but still part of the frame;
    // dialogs and popup menus are not.
    const bool bBar = qobject_cast<const QToolBar*>(pWindow) || qobject_cast<const QDockWidget*>(pWindow);
    return bBar && pWindow->parentWidget() && pWindow->parentWidget()->window() == m_pWindow;
}

bool CCommandUI::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Qt also passes key events through window objects that are not widgets; skipping those keeps
    // one press from running its command twice.
    const auto* pWidget = qobject_cast<const QWidget*>(pWatched);
    if (!pWidget || !isAcceleratorWindow(pWidget->window()))
        return false;
    const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
    const UINT nCmd = TranslateAccelerator(IDR_ACCEL_MAINFRAME, pKey->key(), pKey->modifiers());
    if (nCmd == 0)
        return false;
    // Claiming the override keeps Qt's shortcuts off the key; the press then comes here.
    if (type == QEvent::KeyPress)
        m_router.OnCommand(nCmd);
    // Taken even when the router did not run the command, so the key of a disabled command does
    // not fall through to the focused control.
    pEvent->accept();
    return true;
}
