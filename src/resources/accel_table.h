#pragma once
// The accelerator table (128): keys and the commands they send. A key matches
// only with exactly its Ctrl, Shift and Alt state, as virtual-key accelerators
// do: W alone toggles the source panes, Ctrl+W sends nothing.
#include "platform/win_types.h"

#include <Qt>

#include <span>

enum : UINT { IDR_ACCEL_MAINFRAME = 128 };

struct AccelEntry {
    Qt::KeyboardModifiers modifiers;  // Ctrl, Shift, Alt; all others must be up
    int nKey;                         // a Qt::Key
    UINT nCmd;
};

// The entries of table nId; empty when there is no such table.
std::span<const AccelEntry> LoadAcceleratorTable(UINT nId);

// The command that the key (as a key event gives it) sends through table
// nId; 0 when none. Shift+Tab may arrive as Backtab; keypad digits are keys of
// their own and match no digit entry.
UINT TranslateAccelerator(UINT nId, int nKey, Qt::KeyboardModifiers modifiers);
