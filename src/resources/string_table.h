#pragma once
// The string table: every text the user sees, keyed by its number.
#include <QString>

enum : unsigned {
    IDS_OUT_OF_MEMORY = 61475,
};

// The text of string nId; empty when there is none.
QString LoadStringId(unsigned nId);
