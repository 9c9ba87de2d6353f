#pragma once
// The command table: the menu text of every command a menu item, button or
// key sends, and the mark its item shows for the state its update handler
// reports. A command's prompt and tool tip are its string-table entry.
#include "platform/win_types.h"

#include <QString>

#include <vector>

enum CmdMark : int {
    MARK_NONE,
    MARK_CHECK,
    // Radio items: each group is exclusive on its own.
    MARK_RADIO_SPLIT,
    MARK_RADIO_REDUCE,
    MARK_RADIO_ZOOM,
    MARK_RADIO_DIFF,
};

// Every id with a command, in table order; ranges written out.
std::vector<UINT> CommandIds();
bool IsCommandId(UINT nID);
// Empty for the ids whose text is set at run time (recent items past the
// first, tools) and for ids that are no command.
QString CommandMenuText(UINT nID);
CmdMark CommandMark(UINT nID);
// A menu text as a screen reader says it: without the keys after "\t" and
// without the mnemonic's "&" ("&&" stays one "&").
QString AccessibleMenuText(const QString& strMenuText);

// The string-table entry up to "\n" (all of it without one): the status-bar prompt.
QString CommandPrompt(UINT nID);
// The part after "\n": the tool tip; empty when there is none.
QString CommandToolTip(UINT nID);
