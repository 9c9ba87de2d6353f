#pragma once
// The toolbar (128): its buttons in order, ID_SEPARATOR for a gap. The n-th
// button (separators not counted) shows the n-th picture of the toolbar bitmap.
#include "platform/win_types.h"

#include <span>

enum : UINT {
    IDR_TOOLBAR_MAINFRAME = 128,
    IDR_TOOLBAR_EXTRA = 241,  // our own buttons, after the others; pictures IDB_TOOLBAR_EXTRA
    ID_SEPARATOR = 0,
};

// The buttons of toolbar nId; empty when there is no such toolbar.
std::span<const UINT> LoadToolBarResource(UINT nId);
