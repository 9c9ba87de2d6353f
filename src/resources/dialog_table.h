#pragma once
// The dialog templates, keyed by their numbers: caption, size and controls in
// dialog units, controls in tab order.
#include <span>

enum : int {
    IDD_IMAGE_INFO = 171,
    IDD_SETTINGS = 172,
    IDD_TOOL_EDIT = 175,
    IDD_TOOL_LIST = 176,
};

enum : int {
    IDC_STATIC = -1,
    // The framework's buttons.
    IDC_OK = 1,
    IDC_CANCEL = 2,
};

enum DlgItemKind {
    DLG_LABEL,        // static text, left-aligned; a mnemonic focuses the next control
    DLG_LINE,         // etched horizontal line
    DLG_EDIT,         // one-line edit
    DLG_EDIT_RIGHT,   // one-line edit, right-aligned
    DLG_UPDOWN,       // arrows stepping the number in the control before it; the text names it
    DLG_DROPLIST,     // drop-down list; cy is the height of the dropped list
    DLG_LISTBOX,      // list box, not sorted
    DLG_CHECK,        // check box
    DLG_RADIO,        // radio button; consecutive ones form one group
    DLG_GROUP,        // group box
    DLG_BUTTON,       // push button
    DLG_DEFBUTTON,    // default push button
};

struct DlgItem {
    DlgItemKind eKind;
    int nID;
    const char* pszText;  // UTF-8; null for none
    int x, y, cx, cy;
};

struct DlgTemplate {
    int nID;
    const char* pszCaption;  // UTF-8
    int cx, cy;
    std::span<const DlgItem> items;
};

// Template nId; null when there is none.
const DlgTemplate* LoadDialogTemplate(int nId);
// Every template.
std::span<const DlgTemplate> DialogTemplates();
