#pragma once
// The string table: every text the user sees, keyed by its number.
#include <QString>

#include <vector>

enum : unsigned {
    IDR_MAINFRAME = 128,  // the document template; its first line is the window title
    IDS_SOURCE_SIZE = 129,
    IDS_COMPRESSED_SIZE = 130,
    IDS_SAVE_FILTER = 131,
    IDS_OPEN_FILTER = 132,
    IDS_PASTE_NAME = 135,
    IDS_TWAIN_NAME = 138,
    IDS_TWAIN_DSM_NAME = 139,  // the scanner manager's library
    // The first texts of status panes 1 to 4.
    IDS_PANE_INFO = 160,
    IDS_PANE_ORIGINAL = 161,
    IDS_PANE_COMPRESSED = 162,
    IDS_PANE_ZOOM = 163,
    IDS_WORK_FILE_ERROR = 192,
    IDS_NOT_READABLE = 193,
    IDS_NOT_FOUND = 194,
    IDS_ASK_CLEAR_CLIPBOARD = 196,
    IDS_ASK_SAVE_ALL = 197,
    IDS_SAVE_WRITE_ERROR = 198,
    IDS_TOO_LARGE_FOR_JPEG = 199,  // %s: the picture's name, %d: the largest side
    // The quality bar's controls (dialog 102): prompt, then after "\n" the tool tip.
    IDC_QUALITY_EDIT = 1001,
    IDC_QUALITY_FRAME = 1004,
    IDC_SAMPLING_COMBO = 1039,
    IDS_ALL_FILES_FILTER = 61442,
    IDS_UNTITLED = 61443,
    IDS_OUT_OF_MEMORY = 61475,
    IDS_SAVE_FAILED = 61698,
    IDS_ASK_SAVE_FILE = 61699,
    IDS_PARSE_INT = 61712,  // the validation message for a field that must be an integer
    AFX_IDS_IDLEMESSAGE = 57345,  // status pane 0 when no prompt is shown
    IDS_TOOL_FILTER = 133,
    IDS_RGB = 136,
    IDS_GRAYSCALE = 137,
    IDS_PLUGIN_FOLDER_TITLE = 140,
    IDS_PROGRESSIVE = 141,
    IDS_TOO_MANY_TOOLS = 195,
    IDS_TOOL_START_FAILED = 220,  // %s: the tool's command
    IDS_PARSE_INT_RANGE = 61714,  // %1 and %2: the lowest and highest value
    IDS_PARSE_UINT = 61719,
    // Texts of our own, numbered apart from the ranges above.
    IDS_SETTINGS_NOT_SAVED = 34100,  // %1: the INI file, %2: the system's reason
    IDS_CURVE_SEARCH_STOPPED = 34101,
    IDS_TOOL_NOT_EXECUTABLE = 34102,  // %s: the tool's command
    IDS_TOOL_COMMAND_HINT = 34103,    // the tool setting dialog's command field
    IDS_ASK_OPEN_LARGE = 34104,       // %s: the file's name, %u x %u: its size, %s: gigabytes
    IDS_HELP_PAGE_MISSING = 34110,    // %1: the help page's path
    IDS_HELP_TITLE = 34111,
    IDS_HELP_OPEN_IN_BROWSER = 34112,
    IDS_HELP_BROWSER_FAILED = 34113,  // %1: the help page's path
    IDS_HELP_FIND = 34114,
    IDS_HELP_FIND_LABEL = 34115,
    IDS_HELP_FIND_PREVIOUS = 34116,
    IDS_HELP_FIND_NEXT = 34117,
    IDS_HELP_FIND_CLOSE = 34118,
    IDS_HELP_NOT_FOUND = 34119,
    IDS_FILE_TYPE_FOLDER = 34120,  // the file dialogs' type column
    IDS_FILE_TYPE_DRIVE = 34121,
    IDS_FILE_TYPE_SHORTCUT = 34122,
    IDS_FILE_TYPE_UNKNOWN = 34123,
    IDS_SCORE_TIP = 34130,            // the score pane's tooltip for colour output
    IDS_SCORE_GRAY_TIP = 34131,       // the same for grayscale output
    IDS_SCORE_SCALE_TIP = 34140,      // %1, %3: the butteraugli limits; %2, %4, %5: the words below, between, above
    // The batch: its messages, the window's labels (several in one text, one a line) and the report.
    IDS_BATCH_TITLE = 34210,
    IDS_BATCH_NOT_READABLE = 34211,
    IDS_BATCH_NOT_COMPRESSED = 34212,
    IDS_BATCH_NO_MEMORY = 34213,
    IDS_BATCH_ORIGINAL = 34214,
    IDS_BATCH_SAME_OUTPUT = 34215,
    IDS_BATCH_EXISTS = 34216,
    IDS_BATCH_NO_FOLDER = 34217,
    IDS_BATCH_WRITE_ERROR = 34218,   // %1: what the system said, or the file
    IDS_BATCH_SIZE_MISSED = 34219,
    IDS_BATCH_SCORE_MISSED = 34220,
    IDS_BATCH_REFUSED = 34221,       // %1: the sources, one a line
    IDS_BATCH_ASK_REPLACE = 34222,   // %1: the output file
    IDS_BATCH_COLUMNS = 34223,       // the report's columns
    IDS_BATCH_TOTAL = 34224,         // %1 files, %2 done, %3 skipped, %4 failed, %5 -> %6 bytes, %7 the change
    IDS_BATCH_ADD_OPEN = 34225,
    IDS_BATCH_SAVE_CSV = 34226,
    IDS_BATCH_INPUT_LABELS = 34227,
    IDS_BATCH_RULES = 34228,
    IDS_BATCH_OUTPUT_LABELS = 34229,
    IDS_BATCH_RUN = 34230,
    IDS_BATCH_CANCEL = 34231,
    IDS_BATCH_PROGRESS = 34232,      // %1 of %2 files, %3: the time left
    IDS_BATCH_LIST_COLUMNS = 34233,
    IDS_BATCH_STATUS = 34234,        // done, skipped, failed
    IDS_BATCH_NO_OUTPUT = 34235,
    IDS_BATCH_BAD_PATTERN = 34236,
    IDS_BATCH_NOTHING = 34237,
    IDS_BATCH_CSV_FILTER = 34238,
    IDS_BATCH_BAD_SIZE = 34239,
    IDS_SOURCE_RATIO_SMALLER = 34160,  // %1: how much smaller than the source file, "35.2"
    IDS_SOURCE_RATIO_LARGER = 34161,   // %1: how much larger
    IDS_SPLIT_LABEL = 34170,          // inside the compressed view while it is split
    IDS_FLIP_LABEL = 34171,           // inside the compressed views while they show the source
    IDS_HEAT_PENDING = 34172,         // the heat map before the score has finished
    IDS_DIFF_LABEL = 34173,           // %1: the amplification's name
    IDS_DIFF_FALSE_COLOUR_NAME = 34174,
    IDS_DIFF_HEAT_NAME = 34175,
    IDS_LEGEND_MAGNITUDE = 34176,     // the false colour legend's heading
    IDS_LEGEND_BUTTERAUGLI = 34177,   // the heat map legend's heading
    IDS_OUTPUT_SIZE_LABEL = 34190,    // the size bar
    IDS_OUTPUT_ORIGINAL = 34191,
    IDS_OUTPUT_LONG_EDGE = 34192,     // %1: pixels
    IDS_OUTPUT_ASPECT_LINK = 34193,
    IDS_OUTPUT_SIZE_SYNTAX = 34194,   // a typed size that does not read
    IDS_OUTPUT_SIZE_INFO = 34195,     // the image information dialog; %1 x %2: pixels
    IDC_OUTPUT_SIZE_COMBO = 34196,    // prompts of the size bar's controls
    IDC_OUTPUT_ASPECT_LINK = 34197,
    IDS_SCORE_BA_PENDING = 34240,     // the score pane while the distance is computed
    IDS_OPENING_FILES = 34241,        // %1 of %2 command-line files being opened
    // The photo settings' language of the windows.
    IDS_UI_LANGUAGE = 34250,
    IDS_UI_LANGUAGE_SYSTEM = 34251,
    IDS_UI_LANGUAGE_JAPANESE = 34252,
    IDS_UI_LANGUAGE_ENGLISH = 34253,
    IDS_UI_LANGUAGE_NOTE = 34254,
};

// The text of string nId in the installed language; empty when there is none.
QString LoadStringId(unsigned nId);
// Every string's id; of a range that shares one text, its first.
std::vector<unsigned> StringIds();
