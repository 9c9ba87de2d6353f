// The four commands of the information, settings and tool dialogs in the real
// main frame: from the menus, the keys and the context menus.
#include "app/help_window.h"
#include "app/image_info_dlg.h"
#include "app/photo_settings_dlg.h"
#include "app/settings_dlg.h"
#include "app/tool_list_dlg.h"

#include "app/app_fakes.h"
#include "frame/ctrl_bar.h"
#include "frame/file_tab_ctrl.h"
#include "frame/main_frame.h"
#include "frame/command_ui.h"
#include "resources/command_ids.h"
#include "views/vellumine_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr int kWait = 10000;  // ms; only ever a limit for what must happen

// Chooses the item for nID in the next popup menu that opens.
void OnNextPopup(UINT nID)
{
    // Call this before the step that opens the menu. If the menu runs its own event loop, the step
    // does not return until the menu closes, and the timer still ticks inside that loop.
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, nID] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        // Stopped before the item is chosen: the choice can open a dialog with a loop of its own,
        // in which the timer would go on firing. It is deleted later because this code runs inside
        // its own signal.
        pTimer->stop();
        pTimer->deleteLater();
        for (QAction* pItem : pMenu->actions()) {
            // The command ID is kept in the action's data. An action without data gives 0 and so
            // matches no real command.
            if (pItem->data().toUInt() == nID && pItem->isEnabled()) {
                // Return triggers the active item, so it has to be made active first.
                pMenu->setActiveAction(pItem);
                QTest::keyClick(pMenu, Qt::Key_Return);
                return;
            }
        }
        // Besides failing the test, the menu is closed, so that a step waiting on it can return.
        ADD_FAILURE() << "no enabled item " << nID;
        pMenu->close();
    });
    pTimer->start();
}

class FrameCommandsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Must come before InitInstance, which makes the main window; the cast below confirms that
        // the window is a CMainFrame.
        m_app.SetFrameFactory(&CMainFrame::Make);
        ASSERT_TRUE(m_app.InitInstance({}));
        m_pFrame = qobject_cast<CMainFrame*>(m_app.GetMainWnd());
        ASSERT_NE(m_pFrame, nullptr);
        // Qt matches shortcuts against the active window, so the tests that press keys need the
        // frame to be active first.
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    }
    void TearDown() override
    {
        // The document's jobs are waited for while the document is still there, before
        // ExitInstance.
        WaitForJobs(*m_app.GetDocument());
        m_app.ExitInstance(0);
        AppTest::TearDown();
    }
    // A failed ASSERT leaves only this function, not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    void Open(const QString& strName)
    {
        const QString strPath = m_strDir + "/" + strName;
        ASSERT_TRUE(MakePicture(40, 30)->SaveBmp(strPath));
        ASSERT_NE(m_app.OpenDocumentFile(strPath), nullptr);
    }
    QAction* Item(UINT nID) const { return m_pFrame->GetCommandUI()->GetAction(nID); }
    // The menu is found by a command it holds and not by its title, so a new title does not break
    // the tests.
    QMenu* ToolsMenu() const { return m_pFrame->GetCommandUI()->FindMenuHolding(m_pFrame->menuBar(), ID_TOOL_REGISTER); }
    // The menu item, as the menu shows it when it opens.
    QAction* MenuItem(QMenu* pMenu, UINT nID) const
    {
        // The items are brought up to date when the menu is about to show, so the signal has to
        // come before the search. Callers check the result for null.
        emit pMenu->aboutToShow();
        for (QAction* pItem : pMenu->actions())
            if (pItem->data().toUInt() == nID)
                return pItem;
        return nullptr;
    }
    // Runs step; the dialog of type T it opens gets answer, then is closed.
    template <class T>
    bool Expect(const std::function<void()>& step, const std::function<void(T*)>& answer = {})
    {
        int nSeen = 0;
        // Set up before step runs, because a modal dialog can keep step from returning until it is
        // closed. The captured locals stay valid since Expect waits below.
        OnNextModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<T*>(pModal);
            // A dialog of the wrong type fails the test under its class name, but it is still
            // counted and closed, so Expect itself returns true for it.
            EXPECT_NE(pDlg, nullptr) << pModal->metaObject()->className();
            ++nSeen;
            if (pDlg && answer)
                answer(pDlg);
            // The answer may already have closed the dialog with its OK button; reject is only for
            // one still open.
            if (pModal->isVisible())
                static_cast<QDialog*>(pModal)->reject();
        });
        step();
        // Covers a dialog that opens only after step has returned. False means that none came
        // within kWait.
        return QTest::qWaitFor([&] { return nSeen > 0; }, kWait);
    }

    CVellumineApp m_app;
    CMainFrame* m_pFrame = nullptr;
};

}  // namespace

TEST_F(FrameCommandsTest, ImageInformationFromTheMenuAndBothContextMenus)
{
    QMenu* pViewMenu = m_pFrame->GetCommandUI()->FindMenuHolding(m_pFrame->menuBar(), ID_IMAGE_INFO);
    ASSERT_NE(pViewMenu, nullptr);
    QAction* pItem = MenuItem(pViewMenu, ID_IMAGE_INFO);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->text(), "画像情報(&I)...");
    EXPECT_FALSE(pItem->isEnabled());

    ASSERT_NO_FATAL_FAILURE(Open("first.bmp"));
    ASSERT_NO_FATAL_FAILURE(Open("second.bmp"));
    // Called only to refresh the menu; pItem is still the same action.
    MenuItem(pViewMenu, ID_IMAGE_INFO);
    EXPECT_TRUE(pItem->isEnabled());
    // The picture opened last is the current one, hence second.bmp.
    EXPECT_TRUE(Expect<CImageInfoDlg>([&] { pItem->trigger(); },
                                      [](CImageInfoDlg* pDlg) { EXPECT_EQ(pDlg->m_strFileName, "second.bmp"); }));

    auto* pView = m_pFrame->findChild<CVellumineView*>();
    ASSERT_NE(pView, nullptr);
    EXPECT_TRUE(Expect<CImageInfoDlg>([&] {
        // The popup helper is armed first, as the event below is delivered at once and the menu
        // opens during that call.
        OnNextPopup(ID_IMAGE_INFO);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), pView->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(pView->viewport(), &menu);
    }));

    // The tab's menu acts on the picture of the tab it was opened on.
    auto* pTabs = m_pFrame->findChild<CFileTabCtrl*>();
    ASSERT_NE(pTabs, nullptr);
    ASSERT_EQ(pTabs->count(), 2);
    EXPECT_TRUE(Expect<CImageInfoDlg>(
        [&] {
            OnNextPopup(ID_IMAGE_INFO);
            // Tab 0 is not the current tab, so first.bmp proves that the menu follows the tab
            // under the mouse.
            QTest::mousePress(pTabs, Qt::RightButton, {}, pTabs->tabRect(0).center());
        },
        [](CImageInfoDlg* pDlg) { EXPECT_EQ(pDlg->m_strFileName, "first.bmp"); }));
}

TEST_F(FrameCommandsTest, SettingsFromTheToolsMenuUnlockTheSamplingListAtOnce)
{
    QAction* pItem = MenuItem(ToolsMenu(), ID_TOOL_SETTINGS);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->text(), "設定(&U)...");
    // Takes the first combo box found in the bar, so another one placed ahead of it would be
    // tested instead.
    auto* pSampling = m_pFrame->GetCtrlBar()->findChild<QComboBox*>();
    ASSERT_NE(pSampling, nullptr);
    ASSERT_NO_FATAL_FAILURE(Open("a.bmp"));
    EXPECT_FALSE(pSampling->isEnabled());
    EXPECT_TRUE(Expect<CSettingsDlg>([&] { pItem->trigger(); },
                                     [](CSettingsDlg* pDlg) {
                                         pDlg->Item<QAbstractButton>(1041)->click();
                                         pDlg->Item<QPushButton>(1)->click();
                                     }));
    // Read straight after the dialog closes, with the same picture still open and no wait in
    // between.
    EXPECT_TRUE(pSampling->isEnabled());
}

TEST_F(FrameCommandsTest, PhotoSettingsFromTheToolsMenuReachTheDocument)
{
    QAction* pItem = MenuItem(ToolsMenu(), ID_TOOL_PHOTO_SETTINGS);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->text(), "写真の設定(&P)...");
    // No picture has been opened in this test, so the command must work without one.
    EXPECT_TRUE(pItem->isEnabled());
    EXPECT_TRUE(Expect<CPhotoSettingsDlg>([&] { pItem->trigger(); },
                                          [](CPhotoSettingsDlg* pDlg) {
                                              pDlg->GetPolicyRadio(MetadataPolicy::StripGps)->click();
                                              pDlg->GetOkButton()->click();
                                          }));
    // The first member is expected to be true although the test clicks only the policy. The extra
    // parentheses keep the macro from splitting its argument at the comma between the braces.
    EXPECT_EQ(m_app.GetDocument()->GetPhotoOptions(), (PhotoOptions{true, MetadataPolicy::StripGps}));
}

// F1 is free in the key table, so it is ours for the help window; the window
// goes with the frame.
TEST_F(FrameCommandsTest, F1OpensTheHelpWindow)
{
    QTest::keyClick(m_pFrame, Qt::Key_F1);
    const QList<CHelpWindow*> windows = m_pFrame->findChildren<CHelpWindow*>();
    ASSERT_EQ(windows.size(), 1);
    // The help window is a child object of the frame, which is how it was found above, and yet a
    // window of its own.
    EXPECT_TRUE(windows[0]->isWindow());
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->windowTitle(), "ヘルプ - Vellumine");
}

TEST_F(FrameCommandsTest, RegisteredToolsAppearInTheMenuAndStartFromItAndTheirKeys)
{
    const QString strTool = m_strDir + "/tool";
    QFile script(strTool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument to a .tmp file and then renames it to .out, so once
    // .out exists it is complete and can be read.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);

    QAction* pRegister = MenuItem(ToolsMenu(), ID_TOOL_REGISTER);
    ASSERT_NE(pRegister, nullptr);
    EXPECT_EQ(pRegister->text(), "ツール登録(&A)...");
    EXPECT_TRUE(Expect<CToolListDlg>([&] { pRegister->trigger(); },
                                     [&](CToolListDlg* pDlg) {
                                         pDlg->m_tools.Add("A&B", strTool, 1);
                                         pDlg->Item<QPushButton>(1)->click();
                                     }));
    QAction* pTool = MenuItem(ToolsMenu(), ID_TOOL_FIRST);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->text(), "A&B\tCtrl+1");  // B is the mnemonic
    EXPECT_TRUE(pTool->isEnabled());

    // The space in the name checks that the path arrives as one argument; if it were split, "$1"
    // would end at "/a".
    ASSERT_NO_FATAL_FAILURE(Open("a b.bmp"));
    // Waits for one run and returns the argument it received. The output is removed afterwards, so
    // the next call can only be satisfied by a new run, and a run that never came is told apart
    // from one with an empty argument.
    const auto ran = [&] {
        const bool bRan = QTest::qWaitFor([&] { return QFile::exists(strTool + ".out"); }, kWait);
        QFile out(strTool + ".out");
        const QString strArg = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
        out.remove();
        return bRan ? strArg : QStringLiteral("(did not run)");
    };
    pTool->trigger();
    EXPECT_EQ(ran(), m_strDir + "/a b.bmp");
    QTest::keyClick(m_pFrame, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(ran(), m_strDir + "/a b.bmp");
}
