/*
 * Turns the difference commands into two values, shown or not and the scale, and reports real
 * changes through the callback. Set is the one place that writes them, and it stores both before
 * it calls back, so the callback reads the new view from GetView. Both handlers return false for
 * an ID that is none of these commands.
 */
#include "frame/difference_mode.h"

#include "resources/command_ids.h"

namespace {

// Off doubles as the answer for an ID that is no scale, so callers test for it first.
DiffView scaleOf(UINT nID)
{
    switch (nID) {
    case ID_DIFF_TIMES_1: return DiffView::Times1;
    case ID_DIFF_TIMES_4: return DiffView::Times4;
    case ID_DIFF_TIMES_16: return DiffView::Times16;
    case ID_DIFF_FALSE_COLOUR: return DiffView::FalseColour;
    case ID_DIFF_HEAT_MAP: return DiffView::HeatMap;
    default: return DiffView::Off;
    }
}

}  // namespace

void CDifferenceMode::Set(bool bShown, DiffView scale)
{
    if (bShown == m_bShown && scale == m_scale)
        return;
    m_bShown = bShown;
    m_scale = scale;
    if (m_changed)
        m_changed();
}

bool CDifferenceMode::OnCommand(UINT nID)
{
    switch (nID) {
    case ID_VIEW_DIFFERENCE:
        Set(!m_bShown, m_scale);
        return true;
    case ID_DIFF_NEXT_SCALE:
        // Stepping while the result shows brings the difference up at the scale it had.
        Set(true, m_bShown ? NextDiffScale(m_scale) : m_scale);
        return true;
    default:
        // Choosing a scale shows it.
        if (const DiffView scale = scaleOf(nID); scale != DiffView::Off) {
            Set(true, scale);
            return true;
        }
        return false;
    }
}

bool CDifferenceMode::OnUpdateCommand(CCmdUI& cmdUI)
{
    if (cmdUI.m_nID == ID_VIEW_DIFFERENCE) {
        cmdUI.SetCheck(m_bShown ? 1 : 0);
        return true;
    }
    if (cmdUI.m_nID == ID_DIFF_NEXT_SCALE)
        return true;
    if (const DiffView scale = scaleOf(cmdUI.m_nID); scale != DiffView::Off) {
        cmdUI.SetRadio(scale == m_scale);
        return true;
    }
    return false;
}
