/*
 * Drives the dialogs for editing one tool and for managing the list, and then the whole register
 * command on a fake frame, by setting fields and clicking buttons under their control ids. The
 * list dialog opens the edit dialog for new, changed and dropped tools, so its tests put an answer
 * in place before the click or drop that brings the modal dialog up. The last group begins with
 * ini bytes, confirms or cancels the list, and then compares the file, the program's own list and
 * the recorded menu rebuilds.
 */
#include "app/tool_edit_dlg.h"
#include "app/tool_list_dlg.h"

#include "app/app_fakes.h"
#include "app/ini_files.h"
#include "resources/command_ids.h"

#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

constexpr int kWait = 10000;  // ms; only ever a limit for what must happen

QStringList titlesOf(const CToolArray& tools)
{
    QStringList titles;
    for (int i = 0; i < tools.GetSize(); ++i)
        titles << tools.GetAt(i)->m_strTitle;
    return titles;
}

QStringList listed(const QListWidget* pList)
{
    QStringList lines;
    for (int i = 0; i < pList->count(); ++i)
        lines << pList->item(i)->text();
    return lines;
}

// Sends the two events of a drag by hand. A failed ASSERT leaves only this function, so callers
// wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void drop(QWidget* pTarget, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& strPath : paths)
        urls << QUrl::fromLocalFile(strPath);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &dropped);
}

// Runs answer on the tool setting dialog that the next step opens; true once it came.
class CNextEditDlg {
public:
    explicit CNextEditDlg(std::function<void(CToolEditDlg*)> answer)
    {
        // The handler keeps this, so the object has to stay alive until the dialog has come. The
        // answer is copied into it.
        OnNextModal([this, answer](QWidget* pModal) {
            auto* pDlg = qobject_cast<CToolEditDlg*>(pModal);
            ASSERT_NE(pDlg, nullptr);
            ++m_nSeen;
            answer(pDlg);
            // A dialog that the answer left open is cancelled, so its modal loop ends and the test
            // can go on.
            if (pDlg->isVisible())
                pDlg->reject();
        });
    }
    // Runs the event loop until the dialog was seen, so one that opens only after the click or
    // drop has returned counts too. After kWait it gives false.
    bool Wait() { return QTest::qWaitFor([this] { return m_nSeen > 0; }, kWait); }
    int m_nSeen = 0;
};

void fill(CToolEditDlg* pDlg, const QString& strTitle, const QString& strCommand, int nMode)
{
    pDlg->Item<QLineEdit>(1027)->setText(strTitle);
    pDlg->Item<QLineEdit>(1028)->setText(strCommand);
    // The modes 0 to 3 are the radio buttons 1030 to 1033. A click also sends clicked(), which
    // setChecked() would not.
    pDlg->Item<QAbstractButton>(1030 + nMode)->click();
}

QString writeExecutable(const QString& strPath)
{
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The run bits are added to the existing ones, so the file keeps its other permissions. The
    // name has no extension; the bits alone make it an executable for the browse test.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return strPath;
}

}  // namespace

TEST(ToolEditDlg, GetTitleTakesTheFileNameWithoutFolderAndExtension)
{
    // The title is the last part of the path up to its last dot. A dot in a folder, as in
    // /opt/a.b/tool.sh, does not count, b.tar.gz loses only .gz, and .hidden has nothing before
    // its dot.
    const struct {
        const char* pszCommand;
        const char* pszTitle;
    } cases[] = {
        {"/usr/bin/gimp", "gimp"},
        {"/opt/a.b/tool.sh", "tool"},
        {"/opt/arc/b.tar.gz", "b.tar"},
        {"viewer", "viewer"},
        {"/home/me/.hidden", ""},
    };
    CToolEditDlg dlg;
    dlg.ShowFields();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCommand);
        dlg.Item<QLineEdit>(1028)->setText(c.pszCommand);
        dlg.Item<QPushButton>(1029)->click();
        EXPECT_EQ(dlg.GetDlgItemText(1027), c.pszTitle);
    }
    // Without a command the title stays.
    dlg.Item<QLineEdit>(1027)->setText("kept");
    dlg.Item<QLineEdit>(1028)->setText("");
    dlg.Item<QPushButton>(1029)->click();
    EXPECT_EQ(dlg.GetDlgItemText(1027), "kept");
}

TEST(ToolEditDlg, OkNeedsTitleAndCommandAndSaysNothing)
{
    const struct {
        const char* pszTitle;
        const char* pszCommand;
        bool bAccepted;
    } cases[] = {{"", "/bin/true", false}, {"T", "", false}, {"T", "/bin/true", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTitle);
        CToolEditDlg dlg;
        dlg.m_nFlags = 1;
        // ShowFields() carries the members into the controls, so m_nFlags has to be set before it;
        // 1 checks button 1031.
        dlg.ShowFields();
        EXPECT_TRUE(dlg.IsDlgButtonChecked(1031));
        fill(&dlg, c.pszTitle, c.pszCommand, 3);
        CMessageRecorder messages;
        dlg.Item<QPushButton>(1)->click();
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.bAccepted);
        // The mode reaches m_nFlags even when OK is refused, so result() tells whether the entry
        // counts, not the members.
        EXPECT_EQ(dlg.m_nFlags, 3);
    }
}

TEST(ToolEditDlg, ADropReplacesOnlyTheCommand)
{
    const QString strDir = MakeTempDir();
    CToolEditDlg dlg;
    dlg.m_nFlags = 2;
    dlg.ShowFields();
    dlg.Item<QLineEdit>(1027)->setText("typed");
    // Of two paths the first is taken whole, space included. The title typed before and mode 2,
    // button 1032, have to stay.
    ASSERT_NO_FATAL_FAILURE(drop(&dlg, {strDir + "/first tool", strDir + "/second"}));
    EXPECT_EQ(dlg.GetDlgItemText(1028), strDir + "/first tool");
    EXPECT_EQ(dlg.GetDlgItemText(1027), "typed");
    EXPECT_TRUE(dlg.IsDlgButtonChecked(1032));
}

TEST(ToolEditDlg, BrowseListsExecutablesUnderTheExeFilter)
{
    const QString strDir = MakeTempDir();
    const QString strTool = writeExecutable(strDir + "/tool");
    WriteFileBytes(strDir + "/notes.txt", "x");
    ASSERT_TRUE(QDir(strDir).mkdir("sub"));

    CToolEditDlg dlg;
    dlg.m_strCommand = strDir + "/notes.txt";
    dlg.ShowFields();
    bool bSeen = false;
    // Set up before the click on 1017, which returns only when the chooser is closed; bSeen is
    // checked straight after it.
    OnNextModal([&](QWidget* pModal) {
        auto* pChooser = qobject_cast<QFileDialog*>(pModal);
        ASSERT_NE(pChooser, nullptr);
        bSeen = true;
        EXPECT_EQ(pChooser->nameFilters(), (QStringList{"実行ファイル (*.exe)", "すべてのﾌｧｲﾙ (*)"}));
        EXPECT_EQ(pChooser->fileMode(), QFileDialog::ExistingFile);
        // Canonical paths, because the temporary folder may be reached through a symbolic link.
        EXPECT_EQ(QDir(pChooser->directory()).canonicalPath(), QDir(strDir).canonicalPath());
        // The proxy model is what hides files from the view, so the names are read through it and
        // indexes of the file model are mapped first.
        auto* pProxy = qobject_cast<QAbstractProxyModel*>(pChooser->proxyModel());
        ASSERT_NE(pProxy, nullptr);
        auto* pFiles = qobject_cast<QFileSystemModel*>(pProxy->sourceModel());
        ASSERT_NE(pFiles, nullptr);
        const auto shown = [&] {
            const QModelIndex root = pProxy->mapFromSource(pFiles->index(strDir));
            QStringList names;
            for (int i = 0; i < pProxy->rowCount(root); ++i)
                names << pProxy->index(i, 0, root).data().toString();
            names.sort();
            return names;
        };
        // The file model reads folders in the background, so the names are waited for. Folders
        // stay visible under the .exe filter, and notes.txt, which was given no run bit, is
        // hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{"sub", "tool"}; }, kWait)) << shown().join(',').toStdString();
        auto* pTypes = pChooser->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(pTypes, nullptr);
        pTypes->setCurrentIndex(1);
        // Setting the index in code does not emit what a user's choice does, so both signals are
        // sent by hand.
        emit pTypes->activated(1);
        emit pTypes->textActivated(pTypes->currentText());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{"notes.txt", "sub", "tool"}; }, kWait))
            << shown().join(',').toStdString();
        // As a user picks it: a click in the list, where the name field shows
        // what the list selects. selectFile() would leave a name field that has
        // the focus as it is, and whether it has it depends on activation timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(pChooser));
        // The chooser has a list and a detail view of the same files, and only the visible one can
        // take the click.
        QAbstractItemView* pList = pChooser->findChild<QListView*>("listView");
        if (!pList || !pList->isVisible())
            pList = pChooser->findChild<QTreeView*>("treeView");
        ASSERT_NE(pList, nullptr);
        const QRect rcItem = pList->visualRect(pProxy->mapFromSource(pFiles->index(strTool)));
        ASSERT_FALSE(rcItem.isEmpty());
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, rcItem.center());
        EXPECT_EQ(pChooser->findChild<QLineEdit*>("fileNameEdit")->text(), "tool");
        // accept() is protected in QFileDialog but public in QDialog, and being virtual it still
        // runs the chooser's version.
        static_cast<QDialog*>(pChooser)->accept();
    });
    dlg.Item<QPushButton>(1017)->click();
    EXPECT_TRUE(bSeen);
    EXPECT_EQ(dlg.GetDlgItemText(1028), strTool);
}

namespace {

class ToolListDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* pszTitle : {"A", "B", "C"})
            m_dlg.m_tools.Add(pszTitle, QStringLiteral("/bin/") + pszTitle, 1);
        m_dlg.FillList();
    }
    QListWidget* List() const { return m_dlg.Item<QListWidget>(1021); }
    void Select(int nRow) { List()->setCurrentRow(nRow); }
    void Click(int nID) { m_dlg.Item<QPushButton>(nID)->click(); }

    CToolListDlg m_dlg;
};

}  // namespace

TEST_F(ToolListDlgTest, MovesAndDeletionWorkOnTheSelection)
{
    EXPECT_EQ(listed(List()), (QStringList{"A", "B", "C"}));
    // The rows share one dialog, and each starts from the order the row before left: C moves up to
    // give A, C, B, then A moves down to give C, A, B, and deleting row 1 takes out A.
    const struct {
        const char* pszName;
        int nSelect;
        int nButton;
        QStringList after;
        int nSelectedAfter;
    } cases[] = {
        {"first up does nothing", 0, 1023, {"A", "B", "C"}, 0},
        {"last down does nothing", 2, 1024, {"A", "B", "C"}, 2},
        {"up follows the tool", 2, 1023, {"A", "C", "B"}, 1},
        {"down follows the tool", 0, 1024, {"C", "A", "B"}, 1},
        {"nothing without a selection", -1, 1024, {"C", "A", "B"}, -1},
        {"delete asks nothing", 1, 1025, {"C", "B"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Select(c.nSelect);
        CMessageRecorder messages;
        Click(c.nButton);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(listed(List()), c.after);
        EXPECT_EQ(titlesOf(m_dlg.m_tools), c.after);
        EXPECT_EQ(List()->currentRow(), c.nSelectedAfter);
    }
}

TEST_F(ToolListDlgTest, NewAndEditOpenTheToolSettingDialog)
{
    CNextEditDlg added([](CToolEditDlg* pDlg) {
        EXPECT_EQ(pDlg->windowTitle(), "ツール設定");
        EXPECT_EQ(pDlg->GetDlgItemText(1027), "");
        EXPECT_EQ(pDlg->GetDlgItemText(1028), "");
        EXPECT_TRUE(pDlg->IsDlgButtonChecked(1031));
        fill(pDlg, "D", "/bin/D", 2);
        pDlg->Item<QPushButton>(1)->click();
    });
    Click(1022);
    ASSERT_TRUE(added.Wait());
    EXPECT_EQ(listed(List()), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(m_dlg.m_tools.GetAt(3)->m_nFlags, 2);

    Click(1026);  // no selection: nothing opens
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    CNextEditDlg edited([](CToolEditDlg* pDlg) {
        EXPECT_EQ(pDlg->GetDlgItemText(1027), "B");
        EXPECT_EQ(pDlg->GetDlgItemText(1028), "/bin/B");
        fill(pDlg, "B2", "/bin/B2", 0);
        pDlg->Item<QPushButton>(1)->click();
    });
    Select(1);
    // Emitting the signal stands in for a double click and has to open the same dialog as button
    // 1026.
    emit List()->itemDoubleClicked(List()->item(1));
    ASSERT_TRUE(edited.Wait());
    EXPECT_EQ(listed(List()), (QStringList{"A", "B2", "C", "D"}));
    EXPECT_EQ(m_dlg.m_tools.GetAt(1)->m_strCommand, "/bin/B2");
    EXPECT_EQ(m_dlg.m_tools.GetAt(1)->m_nFlags, 0);

    CNextEditDlg cancelled([](CToolEditDlg* pDlg) {
        fill(pDlg, "X", "/bin/X", 3);
        pDlg->Item<QPushButton>(2)->click();
    });
    Select(0);
    Click(1026);
    ASSERT_TRUE(cancelled.Wait());
    EXPECT_EQ(listed(List()), (QStringList{"A", "B2", "C", "D"}));
}

TEST_F(ToolListDlgTest, ThreeDroppedFilesOpenOneSettingDialogForTheFirst)
{
    const QString strDir = MakeTempDir();
    CNextEditDlg dropped([&](CToolEditDlg* pDlg) {
        // The title is worked out from the dropped file, My Tool.sh giving My Tool, and mode 1 is
        // checked as for a new tool.
        EXPECT_EQ(pDlg->GetDlgItemText(1027), "My Tool");
        EXPECT_EQ(pDlg->GetDlgItemText(1028), strDir + "/My Tool.sh");
        EXPECT_TRUE(pDlg->IsDlgButtonChecked(1031));
        pDlg->Item<QPushButton>(1)->click();
    });
    ASSERT_NO_FATAL_FAILURE(drop(&m_dlg, {strDir + "/My Tool.sh", strDir + "/b.txt", strDir + "/c"}));
    ASSERT_TRUE(dropped.Wait());
    QTest::qWait(50);  // a second dialog would have come by now
    EXPECT_EQ(dropped.m_nSeen, 1);
    EXPECT_EQ(listed(List()), (QStringList{"A", "B", "C", "My Tool"}));
}

TEST_F(ToolListDlgTest, MoreThanTenToolsAreConfirmed)
{
    // Three tools from SetUp() and seven here make ten, the most that goes without a question.
    for (int i = 0; i < 7; ++i)
        m_dlg.m_tools.Add("T", "/bin/T", 0);
    Click(1);  // ten: no question
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    // The first OK left the result at Accepted, which would hide a refusal below.
    m_dlg.setResult(QDialog::Rejected);
    m_dlg.m_tools.Add("T", "/bin/T", 0);
    const QString strWarning = QStringLiteral("10個を超えたツールは無効となります。");
    {
        // Answers the question with Cancel; the block ends this recorder before the next one
        // answers with OK.
        CMessageRecorder cancel(IDCANCEL);
        Click(1);
        EXPECT_EQ(cancel.Texts(), std::vector<QString>{strWarning});
        EXPECT_NE(m_dlg.result(), QDialog::Accepted);
    }
    CMessageRecorder ok(IDOK);
    Click(1);
    EXPECT_EQ(ok.Texts(), std::vector<QString>{strWarning});
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
}

namespace {

class ToolRegisterTest : public FakeFrameAppTest {
protected:
    void Start(const QByteArray& ini)
    {
        // The ini has to be there before the base class starts the program, which reads the tools
        // from it at the start.
        WriteFileBytes(m_strIni, ini);
        FakeFrameAppTest::Start();
    }
    void Register(const std::function<void(CToolListDlg*)>& answer)
    {
        RunDialog<CToolListDlg>(ID_TOOL_REGISTER, QStringLiteral("ツール登録"), answer);
    }
    QByteArray Ini() const { return ReadFileBytes(m_strIni); }
};

// Writes the keys in the order the program saves them, so a test can compare the file byte for
// byte.
QByteArray toolSection(int nCount)
{
    QByteArray ini = "[Tool]\nItems=" + QByteArray::number(nCount) + "\n";
    for (int i = 0; i < nCount; ++i)
        ini += "Title" + QByteArray::number(i) + "=T" + QByteArray::number(i) + "\nCommand" + QByteArray::number(i) +
               "=/bin/true\nFlags" + QByteArray::number(i) + "=1\n";
    return ini;
}

void clickOk(CToolListDlg* pDlg)
{
    pDlg->Item<QPushButton>(1)->click();
}

}  // namespace

TEST_F(ToolRegisterTest, ConfirmingRenumbersTheSectionAndRebuildsTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start("[Tool]\nItems=3\nTitle0=A\nCommand0=/a\nTitle1=\nCommand1=/b\nFlags1=2\n"
                                  "Title2=C\nCommand2=/c\nFlags2=3\n"));
    EXPECT_EQ(titlesOf(m_app.GetTools()), (QStringList{"A", "C"}));
    Register([](CToolListDlg* pDlg) {
        EXPECT_EQ(listed(pDlg->Item<QListWidget>(1021)), (QStringList{"A", "C"}));
        clickOk(pDlg);
    });
    QByteArrayList lines = Ini().split('\n');
    std::sort(lines.begin(), lines.end());
    // Number 1 had an empty title, so C moves from 2 to 1 and takes its flags 3 along; A had no
    // Flags0 and gets 0. Sorting leaves the order of the lines open, and the empty entry comes
    // from the final line break.
    EXPECT_EQ(lines, (QByteArrayList{"", "Command0=/a", "Command1=/c", "Flags0=0", "Flags1=3", "Items=2", "Title0=A",
                                     "Title1=C", "[Tool]"}));
    // One entry for each rebuild, holding the number of tools.
    EXPECT_EQ(m_pWnd->m_toolMenus, std::vector<int>{2});
}

TEST_F(ToolRegisterTest, ShrinkingRemovesTheKeysOfTheNumbersGone)
{
    ASSERT_NO_FATAL_FAILURE(Start(toolSection(5)));
    Register([](CToolListDlg* pDlg) {
        pDlg->m_tools.RemoveAt(2, 3);
        clickOk(pDlg);
    });
    const QByteArray ini = Ini();
    EXPECT_TRUE(ini.contains("Items=2\n"));
    for (int i = 0; i < 5; ++i)
        for (const char* pszKey : {"Title", "Command", "Flags"})
            EXPECT_EQ(ini.contains(pszKey + QByteArray::number(i) + "="), i < 2) << pszKey << i;
}

TEST_F(ToolRegisterTest, TwelveToolsStayRegisteredWhenConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(Start(toolSection(12)));
    CMessageRecorder messages(IDOK);
    Register(clickOk);
    EXPECT_EQ(messages.Texts(), std::vector<QString>{"10個を超えたツールは無効となります。"});
    EXPECT_EQ(Ini(), toolSection(12));
    EXPECT_EQ(m_app.GetTools().GetSize(), 12);
    EXPECT_EQ(m_pWnd->m_toolMenus, std::vector<int>{12});
}

TEST_F(ToolRegisterTest, CancelKeepsListFileAndMenu)
{
    const QByteArray ini = toolSection(2);
    ASSERT_NO_FATAL_FAILURE(Start(ini));
    Register([](CToolListDlg* pDlg) {
        // Emptying the dialog's list must not touch the program's, since the dialog works on a
        // list of its own until OK.
        pDlg->m_tools.RemoveAll();
        pDlg->FillList();
        pDlg->Item<QPushButton>(2)->click();
    });
    EXPECT_EQ(Ini(), ini);
    EXPECT_EQ(titlesOf(m_app.GetTools()), (QStringList{"T0", "T1"}));
    EXPECT_TRUE(m_pWnd->m_toolMenus.empty());
}
