/*
 * Builds each menu as a flat constant array of rows and hands the arrays out by menu number. Four
 * small builders fill in the fields that a kind of row does not use, so a table reads like an
 * indented outline, but only the level number carries the nesting. LoadMenuResource picks the
 * array. The rows hold just the source text, and MenuRowText passes it through TranslatedText when
 * a caller asks for it, so the tables stay the same in every language.
 */
#include "resources/menu_table.h"

#include "resources/command_ids.h"
#include "resources/translation.h"

namespace {

// The command number is 0 because a popup only opens its rows. Code that walks a table should test
// the type before it uses nID.
constexpr MenuRow popup(int nLevel, const char* pszText)
{
    return {nLevel, MENU_POPUP, 0, pszText, false};
}

// Leaves the text null, which marks the row as taking its command's menu text. A command listed in
// several menus, such as ID_VIEW_ZOOM_FIXED, therefore needs no text repeated here.
constexpr MenuRow item(int nLevel, UINT nID, bool bGrayed = false)
{
    return {nLevel, MENU_ITEM, nID, nullptr, bGrayed};
}

// An item whose text differs from its command's menu text.
constexpr MenuRow itemText(int nLevel, UINT nID, const char* pszText)
{
    // The row starts enabled, as this builder takes no flag for a disabled start.
    return {nLevel, MENU_ITEM, nID, pszText, false};
}

// A separator needs the right level like any other row: separator(2) draws its line inside a
// nested popup, while separator(1) in the same place would end that popup and put the line in its
// parent.
constexpr MenuRow separator(int nLevel)
{
    return {nLevel, MENU_SEPARATOR, 0, nullptr, false};
}

// Order is the order on screen, and a change of level opens or ends a popup. For example, the
// split direction popup at level 1 owns the two level 2 rows after it, and ID_VIEW_SPLIT_EQUAL,
// back at level 1, is its sibling. Indentation has no effect, so a moved row must have its level
// number corrected too.
const MenuRow kMainMenu[] = {
    popup(0, "ファイル(&F)"),
        item(1, ID_FILE_OPEN),
        item(1, ID_FILE_CLOSE),
        item(1, ID_FILE_CLOSE_ALL),
        separator(1),
        item(1, ID_FILE_SAVE_AS),
        separator(1),
        item(1, ID_FILE_TWAIN_ACQUIRE),
        item(1, ID_FILE_TWAIN_SELECT),
        separator(1),
        item(1, ID_FILE_MRU_FIRST, true),  // stands for the recent-file list
        separator(1),
        item(1, ID_APP_EXIT),
        separator(1),
        item(1, ID_FILE_BATCH),
    popup(0, "編集(&E)"),
        item(1, ID_EDIT_COPY),
        item(1, ID_EDIT_COPY_OUTPUT),
        item(1, ID_EDIT_PASTE),
        separator(1),
        item(1, ID_OPTION_PROGRESSIVE),
        item(1, ID_OPTION_GRAYSCALE),
    popup(0, "表示(&V)"),
        item(1, ID_VIEW_TOOLBAR),
        item(1, ID_VIEW_STATUS_BAR),
        item(1, ID_VIEW_FILE_TAB),
        separator(1),
        item(1, ID_WINDOW_NEXT),
        item(1, ID_WINDOW_PREV),
        separator(1),
        item(1, ID_VIEW_ZOOM),
        item(1, ID_VIEW_SOURCE),
        separator(1),
        popup(1, "分割方向(S)"),
            item(2, ID_VIEW_SPLIT_HORZ),
            item(2, ID_VIEW_SPLIT_VERT),
        item(1, ID_VIEW_SPLIT_EQUAL),
        item(1, ID_VIEW_ZOOM_FIXED),
        separator(1),
        item(1, ID_IMAGE_INFO),
        item(1, ID_VIEW_OUTPUT_SIZE),
        separator(1),
        popup(1, "縮小表示(&R)"),
            item(2, ID_VIEW_REDUCE_FIT),
            item(2, ID_VIEW_REDUCE_1),
            item(2, ID_VIEW_REDUCE_2),
            item(2, ID_VIEW_REDUCE_3),
            item(2, ID_VIEW_REDUCE_4),
            item(2, ID_VIEW_REDUCE_6),
            item(2, ID_VIEW_REDUCE_8),
            item(2, ID_VIEW_REDUCE_16),
            separator(2),
            item(2, ID_VIEW_REDUCE_LESS),
            item(2, ID_VIEW_REDUCE_MORE),
            separator(2),
            item(2, ID_VIEW_OPEN_FITTED),
        item(1, ID_VIEW_ZOOM_OUTLINE),
        item(1, ID_VIEW_SPLIT_COMPARE),
        separator(1),
        item(1, ID_VIEW_DIFFERENCE),
        popup(1, "差分の強調(&E)"),
            item(2, ID_DIFF_TIMES_1),
            item(2, ID_DIFF_TIMES_4),
            item(2, ID_DIFF_TIMES_16),
            item(2, ID_DIFF_FALSE_COLOUR),
            item(2, ID_DIFF_HEAT_MAP),
            separator(2),
            item(2, ID_DIFF_NEXT_SCALE),
        separator(1),
        item(1, ID_OPTION_OPTIMIZE_CODING),
    popup(0, "ツール(&T)"),
        item(1, ID_TOOL_SETTINGS),
        separator(1),
        item(1, ID_TOOL_REGISTER),  // the tools go in just before this item
        separator(1),
        item(1, ID_TOOL_CLEAR_HISTORY),
        separator(1),
        item(1, ID_TOOL_SIZE_CURVE),
        item(1, ID_TOOL_PHOTO_SETTINGS),
    popup(0, "ヘルプ(&H)"),
        item(1, ID_HELP),
        item(1, ID_APP_ABOUT),
};

// Each level 0 row starts a separate context menu, so rows must stay under their own popup. The
// reduction commands are the ones in the main menu, in another order.
const MenuRow kContextMenu[] = {
    popup(0, "SrcView"),
        item(1, ID_VIEW_ZOOM_FIXED),
        separator(1),
        popup(1, "縮小表示(Z)"),
            item(2, ID_VIEW_REDUCE_1),
            item(2, ID_VIEW_REDUCE_2),
            item(2, ID_VIEW_REDUCE_4),
            item(2, ID_VIEW_REDUCE_8),
            separator(2),
            item(2, ID_VIEW_REDUCE_FIT),
            item(2, ID_VIEW_REDUCE_3),
            item(2, ID_VIEW_REDUCE_6),
            item(2, ID_VIEW_REDUCE_16),
        separator(1),
        item(1, ID_VIEW_SPLIT_HORZ),
        item(1, ID_VIEW_SPLIT_VERT),
        separator(1),
        item(1, ID_IMAGE_INFO),
    popup(0, "ZoomView"),
        item(1, ID_VIEW_ZOOM_FIXED),
        separator(1),
        item(1, ID_ZOOM_1),
        item(1, ID_ZOOM_2),
        item(1, ID_ZOOM_4),
        item(1, ID_ZOOM_8),
    // Never shown: it gives the two focus commands a home.
    popup(0, "dummy"),
        item(1, ID_NEXT_FOCUS),
        item(1, ID_PREV_FOCUS),
};

// Unlike the recent-file row of the main menu, this placeholder is not greyed.
const MenuRow kFolderMenu[] = {
    popup(0, "FolderList"),
        item(1, ID_FOLDER_MRU_FIRST),  // replaced by the recent folders
};

const MenuRow kFileTabMenu[] = {
    popup(0, "FileTab"),
        item(1, ID_FILE_CLOSE),
        itemText(1, ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."),  // without the key
        separator(1),
        item(1, ID_IMAGE_INFO),
};

}  // namespace

// The span points into a constant array that lasts as long as the program, so callers may keep it
// and need not free anything. Its length comes from the array type, so rows can be added without
// updating a count.
std::span<const MenuRow> LoadMenuResource(UINT nId)
{
    switch (nId) {
    case IDR_MENU_MAINFRAME:
        return kMainMenu;
    case IDR_MENU_CONTEXT:
        return kContextMenu;
    case IDR_MENU_FOLDERS:
        return kFolderMenu;
    case IDR_MENU_FILE_TAB:
        return kFileTabMenu;
    default:
        return {};
    }
}

QString MenuRowText(UINT nMenuId, const MenuRow& row)
{
    // The menu number goes along as the key, so the same words in two menus reach the lookup with
    // different keys. The text pointer is null for separators and for rows made by item().
    return TranslatedText(kMenuContext, row.pszText, nMenuId);
}
