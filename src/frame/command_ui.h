#pragma once
// The widget side of the command tables: one QAction per command id, and the
// menu bar, the context menus and the toolbar built from those actions. Every
// action runs through the router.
//
// Keys: the accelerator table answers every key pressed in the window (and in
// its floating bars) before the focused control sees it, matching Ctrl, Shift
// and Alt exactly. The actions carry no QAction shortcuts: Qt would match W
// with Shift held, hand Tab to its own focus chain and let an edit box keep
// Ctrl+C or W for itself. The menus still show the keys after the "\t" of
// their texts.
#include "platform/win_types.h"
#include "resources/menu_table.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <span>

class CCommandRouter;
class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

class CCommandUI : public QObject {
    Q_OBJECT
public:
    // Makes the actions as children of pWindow, where their status prompts
    // go, and answers the accelerator table for pWindow.
    CCommandUI(CCommandRouter& router, QWidget* pWindow);

    // The action of nID; null for ids with no command (and for 32779).
    QAction* GetAction(UINT nID) const { return m_actions.value(nID); }

    // Menu 128 as a menu bar.
    QMenuBar* CreateMenuBar(QWidget* pParent = nullptr);
    // Popup strPopup of menu nMenuId (134, 168, 173); null when there is none.
    QMenu* CreateContextMenu(UINT nMenuId, const QString& strPopup, QWidget* pParent = nullptr);
    // Toolbar 128 with its pictures. Its open button gets a drop-down part;
    // the frame gives that part its menu (GetDropDownButton).
    QToolBar* CreateToolBar(QWidget* pParent = nullptr);
    QToolButton* GetDropDownButton(QToolBar* pToolBar) const;

    // The menu that holds nID's item, searched through pRoot's menus and
    // their submenus (pRoot a menu bar or a menu); null when none does. Where
    // run-time items (tools, recent files) go.
    QMenu* FindMenuHolding(QWidget* pRoot, UINT nID) const;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void createActions();
    // Fills pMenu (a menu bar or a menu) with the rows at nLevel from nIndex
    // on; returns the index of the first row that is not part of it.
    size_t fillMenu(QWidget* pMenu, UINT nMenuId, std::span<const MenuRow> rows, size_t nIndex, int nLevel);
    QAction* actionForItem(UINT nMenuId, const MenuRow& row);
    bool isAcceleratorWindow(const QWidget* pWindow) const;

    CCommandRouter& m_router;
    QPointer<QWidget> m_pWindow;
    QHash<UINT, QAction*> m_actions;
    // Items whose text differs from their command's, by id and text.
    QHash<QPair<UINT, QString>, QAction*> m_itemActions;
};
