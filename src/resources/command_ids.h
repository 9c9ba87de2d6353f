#pragma once
// The command identifiers that menus, toolbar buttons and keys send, each
// named once. The same number keys the command's prompt in the string table.
#include "platform/win_types.h"

enum : UINT {
    // File
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_CLOSE_ALL = 32812,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_TWAIN_ACQUIRE = 32805,
    ID_FILE_TWAIN_SELECT = 32806,
    ID_FILE_MRU_FIRST = 57616,  // the recent files, 16 at most
    ID_FILE_MRU_LAST = 57631,
    ID_APP_EXIT = 57665,

    // Edit
    ID_EDIT_COPY = 57634,
    ID_EDIT_COPY_OUTPUT = 32804,
    ID_EDIT_PASTE = 57637,
    ID_OPTION_PROGRESSIVE = 32819,
    ID_OPTION_GRAYSCALE = 32783,

    // View: bars, tabs, panes, splitting
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_FILE_TAB = 59396,
    ID_WINDOW_NEXT = 32801,
    ID_WINDOW_PREV = 32802,
    ID_VIEW_ZOOM = 32773,
    ID_VIEW_SOURCE = 32782,
    ID_VIEW_SPLIT_HORZ = 32780,
    ID_VIEW_SPLIT_VERT = 32781,
    ID_VIEW_SPLIT_EQUAL = 32772,
    ID_VIEW_ZOOM_FIXED = 32774,
    ID_IMAGE_INFO = 32800,

    // Reduction of the source and compressed views: x1, x1/2, x1/4, x1/8
    ID_VIEW_REDUCE_1 = 32813,
    ID_VIEW_REDUCE_2 = 32814,
    ID_VIEW_REDUCE_4 = 32815,
    ID_VIEW_REDUCE_8 = 32816,

    // Magnification of the zoom views: x1, x2, x4, x8. x16 has a string only:
    // nothing sends it, the factor 16 is reached by stepping.
    ID_ZOOM_1 = 32775,
    ID_ZOOM_2 = 32776,
    ID_ZOOM_4 = 32777,
    ID_ZOOM_8 = 32778,
    ID_ZOOM_16 = 32779,

    // Tools
    ID_TOOL_SETTINGS = 32807,
    ID_TOOL_REGISTER = 32810,
    ID_TOOL_CLEAR_HISTORY = 32811,
    ID_TOOL_FIRST = 32848,  // the registered tools, 10 at most
    ID_TOOL_LAST = 32857,

    // Help
    ID_HELP = 57670,
    ID_APP_ABOUT = 57664,

    // The recent folders of the open button's drop-down, 10 at most
    ID_FOLDER_MRU_FIRST = 32784,
    ID_FOLDER_MRU_LAST = 32793,

    // Keyboard focus around the panes and bars (Tab, Shift+Tab)
    ID_NEXT_FOCUS = 32808,
    ID_PREV_FOCUS = 32809,

    // What the compression changed, in place of the result (View menu, D, Shift+D)
    ID_VIEW_DIFFERENCE = 33040,
    ID_DIFF_TIMES_1 = 33041,
    ID_DIFF_TIMES_4 = 33042,
    ID_DIFF_TIMES_16 = 33043,
    ID_DIFF_FALSE_COLOUR = 33044,
    ID_DIFF_NEXT_SCALE = 33045,

    // The compressed size at every quality, and a target size (Tools menu)
    ID_TOOL_SIZE_CURVE = 33050,
    // Turning photographs upright and the metadata saving keeps (Tools menu)
    ID_TOOL_PHOTO_SETTINGS = 33051,
    // Many pictures compressed at once, from the window or the command line (File menu)
    ID_FILE_BATCH = 33120,

    // Huffman tables made for each picture (View menu)
    ID_OPTION_OPTIMIZE_CODING = 33070,
    // The whole picture and comparing in place (View menu, the views' menu, keys)
    ID_VIEW_REDUCE_FIT = 33080,   // the largest reduction at which the picture fits its pane
    ID_VIEW_REDUCE_3 = 33081,
    ID_VIEW_REDUCE_6 = 33082,
    ID_VIEW_REDUCE_16 = 33083,
    ID_VIEW_REDUCE_LESS = 33084,  // one step towards x1
    ID_VIEW_REDUCE_MORE = 33085,  // one step away from x1
    ID_VIEW_ZOOM_OUTLINE = 33086, // the outline of what the zoom views show, on or off
    ID_VIEW_OPEN_FITTED = 33087,  // pictures larger than the pane open fitted
    ID_VIEW_SPLIT_COMPARE = 33088,
    ID_DIFF_HEAT_MAP = 33089,
    // The size a picture is judged and saved at (View menu: to the size bar)
    ID_VIEW_OUTPUT_SIZE = 33100,
};
