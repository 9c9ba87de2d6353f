#include "app/app_fakes.h"
#include "app/clear_history_dlg.h"
#include "app/ini_files.h"
#include "app/private_profile.h"
#include "app/recent_list.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <set>

namespace {

const QStringList kOpenFilters = {"画像ファイル (*.jpg *.jpeg *.bmp *.png *.tif *.gif)", "すべてのﾌｧｲﾙ (*)"};

// Reading stops at the first empty slot, so the result has no gaps and its indices match the
// command offsets. A null list gives the same empty result as a list without entries.
QStringList entries(const CRecentList* pList)
{
    QStringList names;
    for (int i = 0; pList && i < pList->GetSize() && !(*pList)[i].isEmpty(); ++i)
        names << (*pList)[i];
    return names;
}

// Records each open with whether the wait cursor was up; opens of the paths
// in m_failing fail, after m_onOpen has had its say.
class CScriptedDoc : public CRecordingDoc {
public:
    bool OnOpenDocument(const QString& strPath) override
    {
        // Sampled on entry, before the base class or m_onOpen can change the cursor.
        // overrideCursor() is null when no override is set, which counts as not waiting.
        const QCursor* pCursor = QGuiApplication::overrideCursor();
        m_waitAtOpen.push_back(pCursor && pCursor->shape() == Qt::WaitCursor);
        CRecordingDoc::OnOpenDocument(strPath);
        if (m_onOpen)
            m_onOpen(strPath);
        // The base class result is dropped: m_failing alone decides, so a test can open paths that
        // were never created on disk.
        return !m_failing.count(strPath);
    }

    std::set<QString> m_failing;
    // May stay unset; an empty function is skipped. It runs before the result is returned, so it
    // can change the application while the open is still under way.
    std::function<void(const QString&)> m_onOpen;
    std::vector<bool> m_waitAtOpen;
};

// The open dialog answers m_answer (nothing: cancelled) and always moves its
// filter to m_nChosenFilter, as a user who switched filters and then cancelled would.
class CDialogApp : public CVellumineApp {
public:
    // The arguments of one dialog call as they were on entry, before the answer replaces the
    // filter index.
    struct Dialog {
        QString strFolder;
        QStringList filters;
        int nFilterIndex;
    };

    // The cast holds because CreateDocument() below makes no other type of document.
    CScriptedDoc* Doc() const { return static_cast<CScriptedDoc*>(GetDocument()); }

    std::vector<Dialog> m_dialogs;
    QStringList m_answer;
    int m_nChosenFilter = 0;

protected:
    std::unique_ptr<CVellumineDoc> CreateDocument() override { return std::make_unique<CScriptedDoc>(); }
    QStringList RunOpenDialog(const QString& strFolder, const QStringList& filters, int& nFilterIndex) override
    {
        // nFilterIndex is both input and output, so it has to be recorded before the next line
        // overwrites it. With 0 offered and m_nChosenFilter at 1, the record keeps 0 and the
        // caller gets 1.
        m_dialogs.push_back({strFolder, filters, nFilterIndex});
        nFilterIndex = m_nChosenFilter;
        return m_answer;
    }
};

// Two separate answers: OnUpdateCommand() returning true means the application knows the command
// at all, which is expected even of a greyed one, and m_bEnabled says whether it can be chosen.
bool cmdEnabled(CVellumineApp& app, UINT nID)
{
    CCmdUI cmdUI;
    cmdUI.m_nID = nID;
    EXPECT_TRUE(app.OnUpdateCommand(cmdUI)) << nID;
    return cmdUI.m_bEnabled;
}

}  // namespace

TEST_F(AppTest, OpenCommandOffersBothFiltersAndOpensEveryChoiceInOrder)
{
    CDialogApp app;
    app.InitInstance({});
    app.SetOpenFolder(m_strDir);
    EXPECT_TRUE(cmdEnabled(app, ID_FILE_OPEN));

    const QString strA = m_strDir + "/a.jpg", strB = m_strDir + "/b.bmp", strC = m_strDir + "/c.png";
    app.Doc()->m_failing = {strB};  // a failure does not stop the files after it
    // Reverse alphabetical order, so sorting the choices before opening them would show in
    // m_opened.
    app.m_answer = {strC, strB, strA};
    app.m_nChosenFilter = 1;
    // True means the command was handled, not that every file opened: b.bmp fails here.
    EXPECT_TRUE(app.OnCommand(ID_FILE_OPEN));
    ASSERT_EQ(app.m_dialogs.size(), 1u);
    EXPECT_EQ(app.m_dialogs[0].strFolder, m_strDir);
    EXPECT_EQ(app.m_dialogs[0].filters, kOpenFilters);
    EXPECT_EQ(app.m_dialogs[0].nFilterIndex, 0);
    EXPECT_EQ(app.Doc()->m_opened, std::vector<QString>({strC, strB, strA}));
    EXPECT_EQ(app.Doc()->m_waitAtOpen, std::vector<bool>({true, true, true}));
    // No override may be left once the command returns, even though one of the opens failed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // c.png opens and is listed, b.bmp fails and is left out, a.jpg then goes on top: a, c.
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strA, strC}));

    // The filter chosen last is preselected next time; cancelling keeps it.
    app.m_answer.clear();
    // The cancelled dialog reports filter 0, which must be ignored: the index stays at 1 from the
    // accepted dialog.
    app.m_nChosenFilter = 0;
    app.DoOpenDialog(m_strDir + "/sub");
    ASSERT_EQ(app.m_dialogs.size(), 2u);
    EXPECT_EQ(app.m_dialogs[1].strFolder, m_strDir + "/sub");
    EXPECT_EQ(app.m_dialogs[1].nFilterIndex, 1);
    EXPECT_EQ(app.GetFilterIndex(), 1);
    // A second cancelled dialog shows that the first one left the remembered filter alone.
    app.DoOpenDialog(QString());
    EXPECT_EQ(app.m_dialogs[2].nFilterIndex, 1);
    // Still the three opens of the first dialog; an empty answer opens nothing.
    EXPECT_EQ(app.Doc()->m_opened.size(), 3u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AppTest, OpenDialogStartsInTheDialogsOwnFolderWithoutOpenPath)
{
    CDialogApp app;
    app.InitInstance({});
    // Precondition for the rest: with no stored open path, the dialog must receive the empty
    // string itself and not some substitute folder.
    ASSERT_EQ(app.GetOpenPath(), QString());
    // Empty lists: their placeholders are greyed.
    EXPECT_FALSE(cmdEnabled(app, ID_FILE_MRU_FIRST));
    EXPECT_FALSE(cmdEnabled(app, ID_FOLDER_MRU_FIRST));
    // m_answer is empty, so this dialog counts as cancelled.
    app.OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(app.m_dialogs.size(), 1u);
    EXPECT_EQ(app.m_dialogs[0].strFolder, QString());
    EXPECT_TRUE(app.Doc()->m_opened.empty());
}

TEST_F(AppTest, OpenFileDialogIsSetUpAsAskedAndReportsTheUsersFilter)
{
    // The files must exist: in ExistingFiles mode QFileDialog does not accept names it cannot
    // find, and the dialog would stay open.
    for (const char* pszName : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(WriteFileBytes(m_strDir + "/" + pszName, "x"));
    CTestApp app;
    app.InitInstance({});
    app.SetOpenFolder(m_strDir);
    app.SetFilterIndex(1);
    bool bSeen = false;
    // Installed before the command is sent, because the dialog runs inside OnCommand() and has to
    // be answered from there.
    OnNextModal([&](QWidget* pModal) {
        auto* pDlg = qobject_cast<QFileDialog*>(pModal);
        // An ASSERT in a lambda leaves only the lambda. bSeen is set after it, so a wrong kind of
        // dialog still fails the check that follows the command.
        ASSERT_NE(pDlg, nullptr);
        bSeen = true;
        EXPECT_EQ(pDlg->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(pDlg->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(pDlg->directory().absolutePath(), m_strDir);
        EXPECT_EQ(pDlg->nameFilters(), kOpenFilters);
        EXPECT_EQ(pDlg->selectedNameFilter(), kOpenFilters[1]);
        pDlg->selectNameFilter(kOpenFilters[0]);
        // This is the object name Qt gives the name field of its own widget-based dialog; a native
        // dialog has no such child.
        auto* pEdit = pDlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(pEdit, nullptr);
        // Several names are typed as quoted strings with blanks between them. b comes before a to
        // show that the typed order reaches the document.
        pEdit->setText("\"b.jpg\" \"a.jpg\"");
        // accept() is public in QDialog and virtual, so the call through the base pointer still
        // runs QFileDialog's version.
        static_cast<QDialog*>(pDlg)->accept();  // QFileDialog keeps its accept() protected
    });
    EXPECT_TRUE(app.OnCommand(ID_FILE_OPEN));
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(app.Doc()->m_opened, std::vector<QString>({m_strDir + "/b.jpg", m_strDir + "/a.jpg"}));
    // Started at 1; the handler picked the first filter, and the accepted dialog brings 0 back.
    EXPECT_EQ(app.GetFilterIndex(), 0);
}

TEST_F(AppTest, RecentFolderCommandOpensTheDialogThereOrDropsAVanishedFolder)
{
    const QString strKept = m_strDir + "/kept", strGone = m_strDir + "/gone", strNowFile = m_strDir + "/nowfile";
    ASSERT_TRUE(QDir().mkpath(strKept));
    ASSERT_TRUE(WriteFileBytes(strNowFile, "x"));
    CDialogApp app;
    app.InitInstance({});
    // Each Add() puts its folder on top, so the last one added, strKept, takes the first command
    // id.
    for (const QString& strFolder : {strGone, strNowFile, strKept})
        app.GetRecentFolderList()->Add(strFolder);
    ASSERT_EQ(entries(app.GetRecentFolderList()), QStringList({strKept, strNowFile, strGone}));
    // Three entries fill offsets 0 to 2; offset 3 is the first empty slot.
    EXPECT_TRUE(cmdEnabled(app, ID_FOLDER_MRU_FIRST + 2));
    EXPECT_FALSE(cmdEnabled(app, ID_FOLDER_MRU_FIRST + 3));

    CMessageRecorder messages;
    EXPECT_TRUE(app.OnCommand(ID_FOLDER_MRU_FIRST));
    ASSERT_EQ(app.m_dialogs.size(), 1u);
    EXPECT_EQ(app.m_dialogs[0].strFolder, strKept);
    EXPECT_TRUE(messages.Texts().empty());

    // Offset 2 goes before offset 1 because dropping an entry moves up those below it. The other
    // way round, strGone would move to offset 1 and offset 2 would be empty.
    EXPECT_TRUE(app.OnCommand(ID_FOLDER_MRU_FIRST + 2));  // deleted on disk
    EXPECT_TRUE(app.OnCommand(ID_FOLDER_MRU_FIRST + 1));  // a file now
    EXPECT_EQ(messages.Texts(), std::vector<QString>({strGone + " が見つかりませんでした。",
                                                      strNowFile + " が見つかりませんでした。"}));
    EXPECT_EQ(entries(app.GetRecentFolderList()), QStringList({strKept}));
    // Neither vanished folder brought up a dialog; the one counted is strKept's.
    EXPECT_EQ(app.m_dialogs.size(), 1u);

    // An empty slot has no item; sent anyway, it does nothing.
    EXPECT_FALSE(cmdEnabled(app, ID_FOLDER_MRU_FIRST + 1));
    EXPECT_TRUE(app.OnCommand(ID_FOLDER_MRU_FIRST + 1));
    EXPECT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(entries(app.GetRecentFolderList()), QStringList({strKept}));
}

TEST_F(AppTest, RecentFileCommandDropsAFileThatFailsToOpen)
{
    const QString strA = m_strDir + "/a.jpg", strB = m_strDir + "/b.jpg", strC = m_strDir + "/c.jpg";
    CDialogApp app;
    app.InitInstance({});
    // Added from last to first, which gives the list a, b, c at offsets 0 to 2.
    for (const QString& strPath : {strC, strB, strA})
        app.AddToRecentFileList(strPath);
    app.Doc()->m_failing = {strB};
    EXPECT_TRUE(cmdEnabled(app, ID_FILE_MRU_FIRST + 2));
    EXPECT_FALSE(cmdEnabled(app, ID_FILE_MRU_FIRST + 3));
    EXPECT_FALSE(cmdEnabled(app, ID_FILE_MRU_LAST));

    // Offset 1 is b.jpg, which is set to fail. Its removal moves c.jpg up to offset 1 for the next
    // command.
    EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(app.Doc()->m_opened, std::vector<QString>({strB}));
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strA, strC}));

    EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FIRST + 1));  // opens and moves to the top
    EXPECT_EQ(app.Doc()->m_opened.back(), strC);
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strC, strA}));

    EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FIRST + 5));  // empty slot: nothing
    EXPECT_EQ(app.Doc()->m_opened.size(), 2u);

    // The document's own file opens nothing new, which is no failure.
    app.Doc()->m_failing = {strA, strC};
    // The top entry is c.jpg, the file opened last. It is in m_failing, so a real attempt to open
    // it would fail and drop it; staying listed shows that this case is told apart from a failure.
    EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FIRST));
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strC, strA}));
    // a.jpg is not the current file, so its open is tried, fails and removes it.
    EXPECT_TRUE(app.OnCommand(ID_FILE_MRU_FIRST + 1));
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strC}));
    EXPECT_FALSE(cmdEnabled(app, ID_FILE_MRU_FIRST + 1));
}

TEST_F(AppTest, RecentFileThatOpensOtherFilesOnItsWayIsTheOneDropped)
{
    // An entry that has become a folder: its open dialog opens other files,
    // which go on top of the list before the failed open returns.
    const QString strFolder = m_strDir + "/was-a-file", strA = m_strDir + "/a.jpg", strNew = m_strDir + "/new.jpg";
    CDialogApp app;
    app.InitInstance({});
    app.AddToRecentFileList(strFolder);
    app.AddToRecentFileList(strA);
    app.Doc()->m_failing = {strFolder};
    // During the failing open the list turns from a, folder into new, a, folder. The folder moves
    // from offset 1 to 2, so removing by the offset of the command would drop a.jpg; the entry has
    // to be found by its path.
    app.Doc()->m_onOpen = [&](const QString& strPath) {
        if (strPath == strFolder)
            app.AddToRecentFileList(strNew);
    };
    app.OnCommand(ID_FILE_MRU_FIRST + 1);
    EXPECT_EQ(entries(app.GetRecentFileList()), QStringList({strNew, strA}));
}

TEST_F(AppTest, ClearHistoryEmptiesWhatWasTickedAndTheResultSurvivesARestart)
{
    struct Case {
        const char* pszName;
        bool bFiles;
        bool bFolders;
        bool bOk;
    };
    const Case cases[] = {
        {"both, as the dialog opens", true, true, true},
        {"files only", true, false, true},
        {"folders only", false, true, true},
        {"nothing ticked", false, false, true},
        {"cancelled with both ticked", true, true, false},
    };
    // Both lists are in the order the recent lists should show, newest first.
    const QStringList files = {m_strDir + "/p/1.jpg", m_strDir + "/p/2.jpg"};
    const QStringList folders = {m_strDir + "/saved", m_strDir + "/p"};
    for (const Case& c : cases) {
        // Each case starts without stored settings; otherwise the lists saved by the case before
        // would be loaded again.
        QFile::remove(m_strIni);
        CDialogApp app;
        app.InitInstance({});
        // folders[1] is set first so that folders[0] lands above it, as the expected list has it.
        app.SetOpenFolder(folders[1]);
        app.SetSaveFolder(folders[0]);
        // Goes backwards so that files[0] is added last and ends on top. The index is signed, so i
        // >= 0 can end the loop.
        for (qsizetype i = files.size() - 1; i >= 0; --i)
            app.AddToRecentFileList(files[i]);
        EXPECT_TRUE(cmdEnabled(app, ID_TOOL_CLEAR_HISTORY));

        bool bSeen = false;
        OnNextModal([&](QWidget* pModal) {
            auto* pDlg = qobject_cast<CClearHistoryDlg*>(pModal);
            ASSERT_NE(pDlg, nullptr) << c.pszName;
            bSeen = true;
            EXPECT_EQ(pDlg->windowTitle(), "履歴の消去");
            EXPECT_EQ(pDlg->GetFileCheck()->text(), "ファイル履歴の消去(&F)");
            EXPECT_EQ(pDlg->GetFolderCheck()->text(), "フォルダ履歴の消去(&D)");
            // Both boxes are checked before the case changes them: the dialog opens with
            // everything ticked, whatever the last case chose.
            EXPECT_TRUE(pDlg->GetFileCheck()->isChecked());
            EXPECT_TRUE(pDlg->GetFolderCheck()->isChecked());
            EXPECT_EQ(pDlg->GetOkButton()->text(), "OK");
            EXPECT_EQ(pDlg->GetCancelButton()->text(), "キャンセル");
            pDlg->GetFileCheck()->setChecked(c.bFiles);
            pDlg->GetFolderCheck()->setChecked(c.bFolders);
            (c.bOk ? pDlg->GetOkButton() : pDlg->GetCancelButton())->click();
        });
        EXPECT_TRUE(app.OnCommand(ID_TOOL_CLEAR_HISTORY));
        ASSERT_TRUE(bSeen) << c.pszName;

        // Ticks count only together with OK. The last case ticks both and cancels, so both flags
        // are false and everything must remain.
        const bool bFilesGone = c.bOk && c.bFiles;
        const bool bFoldersGone = c.bOk && c.bFolders;
        // Takes the application as a parameter so that the same expectations serve the running one
        // and the restarted one.
        const auto check = [&](const CVellumineApp& a, const char* pszWhen) {
            EXPECT_EQ(entries(a.GetRecentFileList()), bFilesGone ? QStringList() : files) << c.pszName << pszWhen;
            EXPECT_EQ(entries(a.GetRecentFolderList()), bFoldersGone ? QStringList() : folders)
                << c.pszName << pszWhen;
            EXPECT_EQ(a.GetOpenPath(), bFoldersGone ? QString() : folders[1]) << c.pszName << pszWhen;
            EXPECT_EQ(a.GetSavePath(), bFoldersGone ? QString() : folders[0]) << c.pszName << pszWhen;
        };
        check(app, "");
        // Without OpenPath the next dialog starts in its own default folder.
        app.OnCommand(ID_FILE_OPEN);
        EXPECT_EQ(app.m_dialogs.back().strFolder, bFoldersGone ? QString() : folders[1]) << c.pszName;

        // Must come before the file is read and the second application starts, so that whatever is
        // written on exit is there for both.
        app.ExitInstance(0);
        // Emptied paths are written as empty values, not removed.
        EXPECT_EQ(GetPrivateProfileString("RecentFolder", "OpenPath", "<absent>", m_strIni),
                  bFoldersGone ? QString() : folders[1])
            << c.pszName;
        CDialogApp restarted;
        restarted.InitInstance({});
        check(restarted, " after a restart");
    }
}
