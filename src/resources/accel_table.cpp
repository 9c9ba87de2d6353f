/*
 * Turns a key press into a command id through a fixed table. TranslateAccelerator first brings the
 * key and modifiers into the form the table uses, then walks the rows that LoadAcceleratorTable
 * returns and takes the first exact match. Result 0 means the key sends nothing.
 */
#include "resources/accel_table.h"

#include "resources/command_ids.h"

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// Ctrl+1 to Ctrl+9 give ID_TOOL_FIRST + 0 to + 8, and Ctrl+0 the tenth. The first match wins, so a
// repeated pair of key and modifiers would hide the later row.
const AccelEntry kMainAccel[] = {
    {kCtrl, Qt::Key_1, ID_TOOL_FIRST},
    {kCtrl, Qt::Key_2, ID_TOOL_FIRST + 1},
    {kCtrl, Qt::Key_3, ID_TOOL_FIRST + 2},
    {kCtrl, Qt::Key_4, ID_TOOL_FIRST + 3},
    {kCtrl, Qt::Key_5, ID_TOOL_FIRST + 4},
    {kCtrl, Qt::Key_6, ID_TOOL_FIRST + 5},
    {kCtrl, Qt::Key_7, ID_TOOL_FIRST + 6},
    {kCtrl, Qt::Key_8, ID_TOOL_FIRST + 7},
    {kCtrl, Qt::Key_9, ID_TOOL_FIRST + 8},
    {kCtrl, Qt::Key_0, ID_TOOL_LAST},  // the tenth tool
    {kCtrl, Qt::Key_C, ID_EDIT_COPY},
    {kCtrl, Qt::Key_Insert, ID_EDIT_COPY},
    {kCtrlShift, Qt::Key_C, ID_EDIT_COPY_OUTPUT},
    {kCtrl, Qt::Key_O, ID_FILE_OPEN},
    {kCtrl, Qt::Key_S, ID_FILE_SAVE_AS},
    {kCtrl, Qt::Key_V, ID_EDIT_PASTE},
    {kShift, Qt::Key_Insert, ID_EDIT_PASTE},
    {kNone, Qt::Key_Tab, ID_NEXT_FOCUS},
    {kShift, Qt::Key_Tab, ID_PREV_FOCUS},
    {kCtrl, Qt::Key_Tab, ID_WINDOW_NEXT},
    {kCtrlShift, Qt::Key_Tab, ID_WINDOW_PREV},
    {kNone, Qt::Key_W, ID_VIEW_SOURCE},
    {kNone, Qt::Key_Z, ID_VIEW_ZOOM},
    {kNone, Qt::Key_D, ID_VIEW_DIFFERENCE},
    {kShift, Qt::Key_D, ID_DIFF_NEXT_SCALE},
    {kNone, Qt::Key_F1, ID_HELP},  // ours: the help window
    {kNone, Qt::Key_F, ID_VIEW_REDUCE_FIT},
    {kNone, Qt::Key_BracketRight, ID_VIEW_REDUCE_LESS},
    {kNone, Qt::Key_BracketLeft, ID_VIEW_REDUCE_MORE},
    {kNone, Qt::Key_S, ID_VIEW_SPLIT_COMPARE},
};

}  // namespace

std::span<const AccelEntry> LoadAcceleratorTable(UINT nId)
{
    if (nId == IDR_ACCEL_MAINFRAME)
        return kMainAccel;
    // With an empty span the loop in TranslateAccelerator runs zero times, so an unknown table
    // yields 0.
    return {};
}

UINT TranslateAccelerator(UINT nId, int nKey, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Backtab becomes Ctrl+Shift+Tab and finds ID_WINDOW_PREV; setting Shift again does no
    // harm.
    if (nKey == Qt::Key_Backtab) {
        nKey = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Must precede the masking below, which drops the keypad flag; otherwise Ctrl with keypad 1
    // would start matching ID_TOOL_FIRST.
    if (modifiers.testFlag(Qt::KeypadModifier) && nKey >= Qt::Key_0 && nKey <= Qt::Key_9)
        return 0;
    // Keypad Insert can then match the Insert rows. Meta stays in the mask and so prevents a
    // match.
    modifiers &= ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    for (const auto& entry : LoadAcceleratorTable(nId))
        if (entry.nKey == nKey && entry.modifiers == modifiers)
            return entry.nCmd;
    return 0;
}
