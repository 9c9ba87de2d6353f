// The router: who gets a command, who decides its state, and when the state is shown.
#include "frame/command_router.h"
#include "frame/command_ui.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A target that handles the ids it is given and reports the states it is given,
// writing every command it receives into a log shared by all targets.
class CFakeTarget : public CCmdTarget {
public:
    // The log is held by reference, so it has to outlive the target. One vector given to several
    // targets keeps their entries in the order the commands arrived.
    CFakeTarget(std::string strName, std::vector<std::string>& log)
        : m_strName(std::move(strName)),
          m_log(log)
    {
    }

    // Only an accepted command leaves an entry, so an empty log proves that no target ran
    // anything.
    bool OnCommand(UINT nID) override
    {
        if (!m_handled.count(nID))
            return false;
        m_log.push_back(m_strName + ":" + std::to_string(nID));
        return true;
    }

    // Looks at m_states alone, not at m_handled. A test can therefore give a target a state
    // without a handler, or a handler without a state, by filling one container directly.
    bool OnUpdateCommand(CCmdUI& cmdUI) override
    {
        const auto it = m_states.find(cmdUI.m_nID);
        if (it == m_states.end())
            return false;
        it->second(cmdUI);
        return true;
    }

    // Handles nID, enabled, with no mark.
    void Handle(UINT nID)
    {
        m_handled.insert(nID);
        // Replaces a state stored earlier for the same id, so a test that wants another state must
        // assign it after calling Handle.
        m_states[nID] = [](CCmdUI& cmdUI) { cmdUI.Enable(true); };
    }

    std::string m_strName;
    std::vector<std::string>& m_log;
    std::set<UINT> m_handled;
    std::map<UINT, std::function<void(CCmdUI&)>> m_states;
};

class RouterTest : public ::testing::Test {
protected:
    RouterTest()
    {
        // The view's provider returns null while m_bViewActive is false, so a test can remove the
        // view from the routing by flipping the flag, without registering anything again.
        m_router.SetTarget(CCommandRouter::TARGET_VIEW, [this] { return m_bViewActive ? &m_view : nullptr; });
        m_router.SetTarget(CCommandRouter::TARGET_DOCUMENT, [this] { return &m_doc; });
        m_router.SetTarget(CCommandRouter::TARGET_FRAME, [this] { return &m_frame; });
        m_router.SetTarget(CCommandRouter::TARGET_APP, [this] { return &m_app; });
    }

    // Declared ahead of the targets because their constructors bind a reference to it.
    std::vector<std::string> m_log;
    CFakeTarget m_view{"view", m_log};
    CFakeTarget m_doc{"doc", m_log};
    CFakeTarget m_frame{"frame", m_log};
    CFakeTarget m_app{"app", m_log};
    bool m_bViewActive = true;
    // Declared last and so destroyed first, while the targets its lambdas point to still exist.
    CCommandRouter m_router;
};

TEST_F(RouterTest, FirstTargetInRoutingOrderTakesTheCommand)
{
    struct Case {
        const char* pszHandlers;  // v d f a: which targets know the id
        bool bViewActive;
        const char* pszWinner;
    };
    // Having a handler is not enough, the target must also be present: "vdfa" without a view goes
    // to the document. In "va" without a view, the document and the frame are present but don't
    // know the id, so the application gets it.
    const Case cases[] = {
        {"vdfa", true, "view"},  {"vdfa", false, "doc"}, {"dfa", true, "doc"},
        {"fa", true, "frame"},   {"a", true, "app"},     {"va", false, "app"},
    };
    // Each case takes a fresh id, starting at 40001, because Handle only adds. With a shared id,
    // targets registered by an earlier case would answer in a later one.
    UINT nID = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszHandlers) + (c.bViewActive ? " active view" : " no view"));
        ++nID;
        const std::string handlers = c.pszHandlers;
        CFakeTarget* apTargets[] = {&m_view, &m_doc, &m_frame, &m_app};
        // The letter at index i belongs to the target at index i: for "fa" the search succeeds at
        // 2 and 3, which registers the frame and the application.
        for (int i = 0; i < 4; ++i)
            if (handlers.find("vdfa"[i]) != std::string::npos)
                apTargets[i]->Handle(nID);
        m_bViewActive = c.bViewActive;
        m_log.clear();
        EXPECT_TRUE(m_router.OnCommand(nID));
        // Comparing the whole log shows that the winner ran and also that nobody after it did.
        EXPECT_EQ(m_log, std::vector<std::string>({std::string(c.pszWinner) + ":" + std::to_string(nID)}));
    }
}

TEST_F(RouterTest, FirstUpdateHandlerDecidesTheState)
{
    // The two states differ in both fields, so a router that merged them would show up as a
    // disabled command with a check mark.
    m_doc.m_states[ID_VIEW_ZOOM_FIXED] = [](CCmdUI& cmdUI) { cmdUI.Enable(false); };
    m_frame.m_states[ID_VIEW_ZOOM_FIXED] = [](CCmdUI& cmdUI) { cmdUI.SetCheck(1); };
    EXPECT_FALSE(m_router.QueryState(ID_VIEW_ZOOM_FIXED).m_bEnabled);
    EXPECT_EQ(m_router.QueryState(ID_VIEW_ZOOM_FIXED).m_nCheck, 0);
    m_doc.m_states.clear();
    // The frame's handler never calls Enable, so a handler that merely answers is enough to make
    // the command enabled.
    EXPECT_TRUE(m_router.QueryState(ID_VIEW_ZOOM_FIXED).m_bEnabled);
    EXPECT_EQ(m_router.QueryState(ID_VIEW_ZOOM_FIXED).m_nCheck, 1);
}

TEST_F(RouterTest, UnknownOrDisabledCommandsAreNotRun)
{
    // Known to OnCommand only: no target vouches for it, so it is disabled.
    m_app.m_handled.insert(ID_HELP);
    EXPECT_FALSE(m_router.QueryState(ID_HELP).m_bEnabled);
    EXPECT_FALSE(m_router.OnCommand(ID_HELP));

    // Disabled by its update handler.
    m_frame.Handle(ID_WINDOW_NEXT);
    // The frame still has the id in m_handled, so only the disabled state can keep the command
    // from running.
    m_frame.m_states[ID_WINDOW_NEXT] = [](CCmdUI& cmdUI) { cmdUI.Enable(false); };
    EXPECT_FALSE(m_router.OnCommand(ID_WINDOW_NEXT));
    EXPECT_TRUE(m_log.empty());

    // Nothing at all answers.
    m_bViewActive = false;
    CCommandRouter empty;
    EXPECT_FALSE(empty.QueryState(ID_FILE_OPEN).m_bEnabled);
    EXPECT_FALSE(empty.OnCommand(ID_FILE_OPEN));
}

// The frame-side state of the magnifier commands, as a frame would report it.
class MenuStateTest : public RouterTest {
protected:
    MenuStateTest()
    {
        for (UINT nID : {ID_ZOOM_1, ID_ZOOM_2, ID_ZOOM_4, ID_ZOOM_8}) {
            m_frame.Handle(nID);
            // The shift relies on the four ids being consecutive: ID_ZOOM_4 lies 2 above
            // ID_ZOOM_1, giving 1 << 2 = 4. The id is captured by value, while m_nFactor is read
            // at each query, so later changes to it count.
            m_frame.m_states[nID] = [this, nID](CCmdUI& cmdUI) { cmdUI.SetRadio(m_nFactor == 1 << (nID - ID_ZOOM_1)); };
        }
        m_frame.Handle(ID_VIEW_ZOOM_FIXED);
        m_frame.m_states[ID_VIEW_ZOOM_FIXED] = [this](CCmdUI& cmdUI) { cmdUI.SetCheck(m_bFixed); };
        m_frame.Handle(ID_VIEW_ZOOM);
        m_frame.m_states[ID_VIEW_ZOOM] = [this](CCmdUI& cmdUI) { cmdUI.SetCheck(m_bZoomShown); };
        m_pUI = new CCommandUI(m_router, &m_window);
    }

    QAction* action(UINT nID) const { return m_pUI->GetAction(nID); }

    int m_nFactor = 2;
    bool m_bFixed = false;
    bool m_bZoomShown = true;
    // Destroyed before the members of the base fixture, so the router and the targets outlive the
    // window.
    QWidget m_window;
    CCommandUI* m_pUI = nullptr;
};

TEST_F(MenuStateTest, MenuItemsTakeTheirStateWhenTheMenuOpens)
{
    std::unique_ptr<QMenu> pMenu(m_pUI->CreateContextMenu(134, QStringLiteral("ZoomView"), &m_window));
    // Changed after the menu is built and before it opens, so the checks pass only if the state is
    // fetched on opening.
    m_nFactor = 4;
    m_bFixed = true;
    pMenu->popup(QPoint(0, 0));
    EXPECT_TRUE(action(ID_VIEW_ZOOM_FIXED)->isChecked());
    for (UINT nID : {ID_ZOOM_1, ID_ZOOM_2, ID_ZOOM_4, ID_ZOOM_8}) {
        SCOPED_TRACE(nID);
        EXPECT_TRUE(action(nID)->isEnabled());
        EXPECT_EQ(action(nID)->isChecked(), nID == ID_ZOOM_4);
        // Radio items are drawn as such: one exclusive group.
        ASSERT_NE(action(nID)->actionGroup(), nullptr);
        EXPECT_EQ(action(nID)->actionGroup(), action(ID_ZOOM_1)->actionGroup());
    }
    pMenu->hide();

    // A second opening shows that the state is fetched again and not just the first time.
    m_nFactor = 1;
    m_bFixed = false;
    pMenu->popup(QPoint(0, 0));
    EXPECT_FALSE(action(ID_VIEW_ZOOM_FIXED)->isChecked());
    EXPECT_TRUE(action(ID_ZOOM_1)->isChecked());
    EXPECT_FALSE(action(ID_ZOOM_4)->isChecked());
    pMenu->hide();
}

TEST_F(MenuStateTest, SubmenuItemsWithoutAHandlerAreDisabledWhenItOpens)
{
    std::unique_ptr<QMenu> pMenu(m_pUI->CreateContextMenu(134, QStringLiteral("SrcView"), &m_window));
    QMenu* pReduce = m_pUI->FindMenuHolding(pMenu.get(), ID_VIEW_REDUCE_2);
    ASSERT_NE(pReduce, nullptr);
    // Enabled by hand so that the disabled state expected below must come from opening the
    // submenu.
    action(ID_VIEW_REDUCE_2)->setEnabled(true);
    m_doc.Handle(ID_VIEW_REDUCE_1);
    m_doc.m_states[ID_VIEW_REDUCE_1] = [](CCmdUI& cmdUI) { cmdUI.SetRadio(true); };
    pReduce->popup(QPoint(0, 0));
    EXPECT_TRUE(action(ID_VIEW_REDUCE_1)->isEnabled());
    EXPECT_TRUE(action(ID_VIEW_REDUCE_1)->isChecked());
    EXPECT_FALSE(action(ID_VIEW_REDUCE_2)->isEnabled());
    pReduce->hide();
}

TEST_F(MenuStateTest, ToolBarButtonsTakeTheirStateWhenIdle)
{
    QToolBar* pBar = m_pUI->CreateToolBar(&m_window);
    ASSERT_TRUE(pBar->actions().contains(action(ID_VIEW_ZOOM)));
    m_bZoomShown = true;
    // Emitting the signal by hand plays the part of an event loop about to wait, so no loop has to
    // run.
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    EXPECT_TRUE(action(ID_VIEW_ZOOM)->isChecked());
    EXPECT_FALSE(action(ID_FILE_OPEN)->isEnabled());  // nobody handles it here

    m_bZoomShown = false;
    m_frame.Handle(ID_FILE_OPEN);
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    EXPECT_FALSE(action(ID_VIEW_ZOOM)->isChecked());
    EXPECT_TRUE(action(ID_FILE_OPEN)->isEnabled());
}

TEST_F(MenuStateTest, TheHandlerNotQtDecidesTheMarkAfterATrigger)
{
    // A toggle whose handler refuses: Qt's own toggle of the check is undone.
    m_bZoomShown = false;
    // Brings the action to a known unchecked start. The trigger then makes Qt check it, while the
    // fake only logs the command and leaves m_bZoomShown false, so the mark has to go again.
    m_router.UpdateAction(action(ID_VIEW_ZOOM));
    action(ID_VIEW_ZOOM)->trigger();
    EXPECT_EQ(m_log, std::vector<std::string>({"frame:" + std::to_string(ID_VIEW_ZOOM)}));
    EXPECT_FALSE(action(ID_VIEW_ZOOM)->isChecked());

    // A radio item: the group shows what the frame now reports.
    m_router.UpdateAction(action(ID_ZOOM_2));
    // Qt moves the mark of the exclusive group to x8 by itself, but m_nFactor is still 2, so the
    // mark must return to x2.
    action(ID_ZOOM_8)->trigger();
    EXPECT_TRUE(action(ID_ZOOM_2)->isChecked());
    EXPECT_FALSE(action(ID_ZOOM_8)->isChecked());
}

}  // namespace
