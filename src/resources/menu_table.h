#pragma once
// The menus, keyed by their numbers: the menu bar (128) and the menus whose
// popups are shown as context menus (134, 168, 173). An item shows its
// command's menu text unless it has a text of its own.
#include "platform/win_types.h"

#include <QString>

#include <span>

enum : UINT {
    IDR_MENU_MAINFRAME = 128,
    IDR_MENU_CONTEXT = 134,  // popups "SrcView", "ZoomView", "dummy"
    IDR_MENU_FOLDERS = 168,  // popup "FolderList"
    IDR_MENU_FILE_TAB = 173, // popup "FileTab"
};

enum MenuRowType { MENU_POPUP, MENU_ITEM, MENU_SEPARATOR };

// One line of a menu, as a resource script would list it: rows one level
// deeper than a popup row, up to the next row at its level, belong to it.
struct MenuRow {
    int nLevel;  // 0 for the popups of the bar (or of a context-menu resource)
    MenuRowType type;
    UINT nID;             // items only
    const char* pszText;  // a popup's title, or an item's own text; UTF-8
    bool bGrayed;         // the item starts disabled
};

// The rows of menu nId; empty when there is no such menu.
std::span<const MenuRow> LoadMenuResource(UINT nId);
// A row's own text of menu nMenuId in the installed language; empty for none.
QString MenuRowText(UINT nMenuId, const MenuRow& row);
