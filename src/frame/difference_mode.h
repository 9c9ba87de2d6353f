#pragma once
// Whether the compressed views show the difference from the source instead
// of the result, and how it is amplified. The amplification stays when the
// view is turned off, so D brings back the same picture.
#include "metrics/difference.h"
#include "platform/cmd_target.h"

#include <functional>
#include <utility>

class CDifferenceMode : public CCmdTarget {
public:
    // changed runs after every change of what the compressed views show.
    explicit CDifferenceMode(std::function<void()> changed) : m_changed(std::move(changed)) {}

    // What the compressed views show: Off for the result itself.
    DiffView GetView() const { return m_bShown ? m_scale : DiffView::Off; }

    bool OnCommand(UINT nID) override;
    bool OnUpdateCommand(CCmdUI& cmdUI) override;

private:
    void Set(bool bShown, DiffView scale);

    std::function<void()> m_changed;
    bool m_bShown = false;
    DiffView m_scale = DiffView::Times4;  // shows the losses of middle qualities at first sight
};
