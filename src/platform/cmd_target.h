#pragma once
// Commands by number. A command is offered to the active view, the document,
// the frame and the application in that order; the first target that knows
// the id handles it. Update handlers fill a CCmdUI before a menu opens or
// while the program is idle.
#include "platform/win_types.h"

struct CCmdUI {
    UINT m_nID = 0;
    bool m_bEnabled = true;
    int m_nCheck = 0;  // 0 clear, 1 checked
    bool m_bRadio = false;

    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    void SetRadio(bool bOn = true) { m_bRadio = bOn; m_nCheck = bOn ? 1 : 0; }
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // True when this target handled the command.
    virtual bool OnCommand(UINT /*nID*/) { return false; }
    // True when this target owns the command's state and filled pCmdUI.
    virtual bool OnUpdateCommand(CCmdUI& /*cmdUI*/) { return false; }
};
