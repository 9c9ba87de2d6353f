/*
 * Turns a command id into a call on the first target that takes it, and turns the targets' answers
 * into the look of the actions. A triggered action or a direct caller ends in OnCommand, which
 * asks QueryState, runs the handler and then refreshes the actions. Menus are refreshed as they
 * open and watched widgets on each idle pass, both through UpdateAction; no state is cached here,
 * so the targets are asked anew each time.
 */
#include "frame/command_router.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

namespace {

UINT commandIdOf(const QAction* pAction)
{
    // Separators and submenu titles give 0, as does an action with no data; the callers take 0 as
    // no command.
    if (!pAction || pAction->isSeparator() || pAction->menu())
        return 0;
    return pAction->data().toUInt();
}

}  // namespace

CCommandRouter::CCommandRouter(QObject* pParent)
    : QObject(pParent)
{
    // Idle is when the event loop has nothing left to do and is about to wait.
    if (auto* pDispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &CCommandRouter::OnIdle);
}

void CCommandRouter::SetTarget(ETarget eTarget, TargetGetter getTarget)
{
    m_targets[eTarget] = std::move(getTarget);
}

CCmdUI CCommandRouter::QueryState(UINT nID) const
{
    CCmdUI cmdUI;
    cmdUI.m_nID = nID;
    for (const auto& getTarget : m_targets) {
        // A target that was never set has an empty getter, and calling that would throw; one that
        // was set may still return null.
        CCmdTarget* pTarget = getTarget ? getTarget() : nullptr;
        if (pTarget && pTarget->OnUpdateCommand(cmdUI))
            return cmdUI;
    }
    // A fresh object, so nothing a declining target wrote into cmdUI shows in the answer.
    CCmdUI unknown;
    unknown.m_nID = nID;
    unknown.m_bEnabled = false;
    return unknown;
}

bool CCommandRouter::OnCommand(UINT nID)
{
    bool bHandled = false;
    // A handler may close the window that owns this router.
    const QPointer<CCommandRouter> guard(this);
    if (QueryState(nID).m_bEnabled) {
        for (const auto& getTarget : m_targets) {
            CCmdTarget* pTarget = getTarget ? getTarget() : nullptr;
            if (pTarget && pTarget->OnCommand(nID)) {
                bHandled = true;
                break;
            }
        }
    }
    if (!guard)
        return bHandled;
    // Qt has already toggled a checkable item; its handler has the last word.
    if (QAction* pAction = GetAction(nID)) {
        if (QActionGroup* pGroup = pAction->actionGroup()) {
            for (QAction* pMember : pGroup->actions())
                UpdateAction(pMember);
        } else {
            UpdateAction(pAction);
        }
    }
    OnIdle();
    return bHandled;
}

void CCommandRouter::AddAction(QAction* pAction)
{
    const UINT nID = commandIdOf(pAction);
    if (nID == 0)
        return;
    // The first action of an id is its own; others are items with texts of their own.
    if (!m_actions.contains(nID))
        m_actions.insert(nID, pAction);
    connect(pAction, &QAction::triggered, this, [this, nID] { OnCommand(nID); });
}

void CCommandRouter::UpdateAction(QAction* pAction) const
{
    const UINT nID = commandIdOf(pAction);
    if (nID == 0)
        return;
    const CCmdUI cmdUI = QueryState(nID);
    pAction->setEnabled(cmdUI.m_bEnabled);
    const bool bChecked = cmdUI.m_nCheck != 0;
    // Actions for items with a text of their own start out not checkable; their first checked
    // state changes that for good. setChecked does not emit triggered, so an update cannot run the
    // command.
    if (bChecked && !pAction->isCheckable())
        pAction->setCheckable(true);
    if (pAction->isCheckable())
        pAction->setChecked(bChecked);
}

void CCommandRouter::UpdateMenu(const QMenu* pMenu) const
{
    for (QAction* pAction : pMenu->actions())
        UpdateAction(pAction);
}

void CCommandRouter::WatchMenu(QMenu* pMenu)
{
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] { UpdateMenu(pMenu); });
}

void CCommandRouter::WatchIdle(QWidget* pWidget)
{
    m_idleWidgets.append(pWidget);
}

void CCommandRouter::OnIdle()
{
    // Destroyed widgets go first, because the loop below dereferences each pointer unchecked.
    m_idleWidgets.removeAll(QPointer<QWidget>());
    for (const auto& pWidget : std::as_const(m_idleWidgets))
        for (QAction* pAction : pWidget->actions())
            UpdateAction(pAction);
}
