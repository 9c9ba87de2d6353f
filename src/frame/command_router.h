#pragma once
// Routes commands to the active view, the document, the frame and the
// application, in that order: the first target that handles an id takes it.
// The same order decides a command's state: the first target whose update
// handler knows the id fills it in, and an id that no target knows is
// disabled. A disabled command is not run, whichever way it was sent.
#include "platform/cmd_target.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QWidget;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    // In routing order.
    enum ETarget { TARGET_VIEW, TARGET_DOCUMENT, TARGET_FRAME, TARGET_APP, TARGET_COUNT };
    // Asked anew for every command: the active view changes, and any target
    // may be missing (null) for a while.
    using TargetGetter = std::function<CCmdTarget*()>;

    explicit CCommandRouter(QObject* pParent = nullptr);

    void SetTarget(ETarget eTarget, TargetGetter getTarget);

    // The state the targets' update handlers report; disabled when none knows nID.
    CCmdUI QueryState(UINT nID) const;
    // Runs the command unless it is disabled, then refreshes the state of its
    // action and of the watched toolbars. True when a target handled it.
    bool OnCommand(UINT nID);

    // Triggering pAction (its data() holds the id) runs its command.
    void AddAction(QAction* pAction);
    QAction* GetAction(UINT nID) const { return m_actions.value(nID); }

    // Enabled, checked and radio state from QueryState.
    void UpdateAction(QAction* pAction) const;
    // The items of pMenu itself; a submenu updates when it opens.
    void UpdateMenu(const QMenu* pMenu) const;
    // pMenu's items are updated each time it is about to show.
    void WatchMenu(QMenu* pMenu);
    // pWidget's actions (a toolbar's buttons) are updated whenever the program is idle.
    void WatchIdle(QWidget* pWidget);
    // The idle pass; runs when the event loop is about to wait.
    void OnIdle();

private:
    std::array<TargetGetter, TARGET_COUNT> m_targets;
    QHash<UINT, QPointer<QAction>> m_actions;
    QList<QPointer<QWidget>> m_idleWidgets;
};
