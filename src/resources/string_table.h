#pragma once
// The string table: every text the user sees, keyed by its number.
#include <QString>

enum : unsigned {
    IDS_SOURCE_SIZE = 129,
    IDS_COMPRESSED_SIZE = 130,
    IDS_PASTE_NAME = 135,
    IDS_TWAIN_NAME = 138,
    IDS_WORK_FILE_ERROR = 192,
    IDS_ASK_SAVE_ALL = 197,
    IDS_OUT_OF_MEMORY = 61475,
    IDS_ASK_SAVE_FILE = 61699,
};

// The text of string nId; empty when there is none.
QString LoadStringId(unsigned nId);
