/*
 * Drives the application object through its commands and its save dialog, and checks what happens
 * to the document, the main window and the paths it returns. The tests run on the AppTest fixture,
 * so each has its own INI file. A modal dialog blocks the call that opens it, so a test first arms
 * OnNextModal with a callback and then makes the call; the callback inspects and closes the dialog
 * from the event loop, which lets the call return.
 */
#include "app/about_dlg.h"
#include "app/app_fakes.h"
#include "app/ini_files.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// A bare widget with no frame interface is enough where only the title and the visibility are
// checked.
std::unique_ptr<QWidget> plainWindow(CVellumineApp&, CVellumineDoc&)
{
    return std::make_unique<QWidget>();
}

}  // namespace

TEST_F(AppTest, HandlesItsOwnCommandsOnly)
{
    CTestApp app;
    app.InitInstance({});
    for (UINT nID : {57600u, 57601u, 57664u, 57665u, 57670u, 32811u, 32807u, 32810u}) {
        CCmdUI cmdUI;
        cmdUI.m_nID = nID;
        // Starting from disabled shows that the handler itself enables the command.
        cmdUI.m_bEnabled = false;
        EXPECT_TRUE(app.OnUpdateCommand(cmdUI)) << nID;
        EXPECT_TRUE(cmdUI.m_bEnabled) << nID;
    }
    // Saving, the image information and the tools are the document's.
    for (UINT nID : {57604u, 32800u, 32848u}) {
        CCmdUI cmdUI;
        cmdUI.m_nID = nID;
        // False means the id is not taken, both when its state is asked for and when it is run.
        EXPECT_FALSE(app.OnUpdateCommand(cmdUI)) << nID;
        EXPECT_FALSE(app.OnCommand(nID)) << nID;
    }
}

TEST_F(AppTest, NewDocumentResetsTheDocumentAndExitClosesTheWindow)
{
    CTestApp app;
    app.SetFrameFactory(plainWindow);
    app.InitInstance({});
    CRecordingDoc* pDoc = app.Doc();
    EXPECT_EQ(app.GetMainWnd()->windowTitle(), "無題 - Vellumine");
    // The recording document reports success without reading anything, so a.jpg need not exist.
    app.OpenDocumentFile(m_strDir + "/a.jpg");
    pDoc->SetModifiedFlag(true);
    // The title must have changed here, or finding the untitled one again after the reset would
    // prove nothing.
    ASSERT_EQ(app.GetMainWnd()->windowTitle(), "a.jpg - Vellumine");

    EXPECT_TRUE(app.OnCommand(CVellumineApp::ID_FILE_NEW));
    EXPECT_EQ(app.Doc(), pDoc);  // the one document is reset, not replaced
    EXPECT_EQ(pDoc->GetPathName(), QString());
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(app.GetMainWnd()->windowTitle(), "無題 - Vellumine");

    ASSERT_TRUE(app.GetMainWnd()->isVisible());
    EXPECT_TRUE(app.OnCommand(ID_APP_EXIT));
    EXPECT_FALSE(app.GetMainWnd()->isVisible());
}

TEST_F(AppTest, AboutBoxShowsTheVersionAndClosesWithOk)
{
    CTestApp app;
    app.InitInstance({});
    // An ASSERT in the callback leaves only the callback, so this flag tells the test body that
    // the right dialog came up.
    bool bSeen = false;
    OnNextModal([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CAboutDlg*>(pModal);
        ASSERT_NE(pDlg, nullptr);
        bSeen = true;
        EXPECT_EQ(pDlg->windowTitle(), "バージョン情報");
        EXPECT_EQ(pDlg->GetTextLabel()->text(), "Vellumine Version 1.30");
        EXPECT_FALSE(pDlg->GetIconLabel()->pixmap().isNull());
        EXPECT_EQ(pDlg->GetOkButton()->text(), "OK");
        EXPECT_TRUE(pDlg->GetOkButton()->isDefault());
        pDlg->GetOkButton()->click();
    });
    EXPECT_TRUE(app.OnCommand(ID_APP_ABOUT));
    EXPECT_TRUE(bSeen);
}

TEST_F(AppTest, SaveDialogProposesTheNameInTheRightFolder)
{
    const QString strSaveDir = MakeTempDir();
    const QString strNamedDir = MakeTempDir();
    struct Case {
        // Label printed with a failure, to tell which case it was.
        const char* pszName;
        QString strDefaultName;
        QString strInitialFolder;
        QString strTyped;  // empty: accept what is proposed
        // Empty when the dialog is cancelled.
        QString strExpected;
    };
    const Case cases[] = {
        {"plain name in the remembered folder", "photo", strSaveDir, "", strSaveDir + "/photo.jpg"},
        {"a name with a folder starts there", strNamedDir + "/scan", strSaveDir, "", strNamedDir + "/scan.jpg"},
        {"typed extension kept", "photo", strSaveDir, "out.jpeg", strSaveDir + "/out.jpeg"},
        {"cancelled", "photo", strSaveDir, "<cancel>", ""},
    };
    CTestApp app;
    app.InitInstance({});
    for (const Case& c : cases) {
        // Armed anew for each case, since the timer behind it serves one dialog and then deletes
        // itself.
        OnNextModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pDlg, nullptr) << c.pszName;
            EXPECT_EQ(pDlg->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(pDlg->nameFilters(), QStringList({"JPEGファイル (*.jpg *.jpeg)"}));
            EXPECT_EQ(pDlg->defaultSuffix(), "jpg");
            EXPECT_FALSE(pDlg->testOption(QFileDialog::DontConfirmOverwrite));
            if (c.strTyped == "<cancel>") {
                pDlg->reject();
                return;
            }
            if (!c.strTyped.isEmpty()) {
                // The object name of the line edit inside Qt's own file dialog; a native dialog
                // would have no such child.
                auto* pEdit = pDlg->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(pEdit, nullptr);
                pEdit->setText(c.strTyped);
            }
            // The call is virtual, so QFileDialog's own accept still runs.
            static_cast<QDialog*>(pDlg)->accept();  // QFileDialog keeps its accept() protected
        });
        EXPECT_EQ(app.ChooseSavePath(c.strDefaultName, c.strInitialFolder), c.strExpected) << c.pszName;
    }
}

