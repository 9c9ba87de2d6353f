/*
 * Checks how the document's tool commands start external programs: what each argument mode passes,
 * whether awkward paths arrive unchanged, and what the user is told on failure. The fixture writes
 * a shell script that records its arguments and registers it in the fake application's tool list.
 * Launch issues a command, waits for the script's output file and returns the arguments found
 * there. Message and URL recorders catch what would otherwise be a message to the user or a
 * document opened by the desktop. The script uses one output file for all runs, so launches must
 * follow one another.
 */
#include "document/doc_fakes.h"
#include "resources/command_ids.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kWait = 10000;  // ms; only ever a limit for what must happen

// Receives the addresses the desktop is asked to open.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so "open" must remain a slot taking one QUrl. While it is
    // set, file addresses come here and no desktop program starts.
    CUrlRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // The handler is set for the whole process, so it has to go when its recorder does.
    ~CUrlRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> m_urls;

public slots:
    void open(const QUrl& url) { m_urls << url; }
};

// Tools are reached by position: the first one registered answers to ID_TOOL_FIRST, the next to
// ID_TOOL_FIRST + 1. Tests therefore register in the order in which they launch.
class ToolLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strDir = MakeTempDir();
        // A tool that writes its arguments, each ended by a NUL (a name may
        // hold a newline), then renames the list into place so that it is
        // never read half-written.
        m_strTool = m_strDir + "/record args";
        ASSERT_TRUE(WriteScript(m_strTool, true));
        m_doc.SetFrame(&m_frame);
        m_doc.SetApp(&m_app);
    }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    // Without bExecutable the text is the same but the execute bit stays off, for the test of a
    // program that may not be run.
    static bool WriteScript(const QString& strPath, bool bExecutable)
    {
        QFile script(strPath);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        // The quoted "$@" keeps each argument whole: -n and "a b.jpg" are written as two entries.
        // With no arguments the loop writes nothing, but the empty file is still created and
        // renamed, so a run without arguments can be told from no run at all.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n");
        script.close();
        return !bExecutable || script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    void Register(int nMode) { m_app.m_tools.Add("Record", m_strTool, nMode); }
    // Runs the tool command and waits for what the tool was given.
    QStringList Launch(UINT nID = ID_TOOL_FIRST, CTestDoc* pDoc = nullptr)
    {
        const QString strOut = m_strTool + ".out";
        // A list left by an earlier launch would end the wait below at once and be taken for the
        // new result.
        QFile::remove(strOut);
        EXPECT_TRUE((pDoc ? *pDoc : m_doc).OnCommand(nID));
        // The marker text differs from an empty list, so a tool that never ran also fails the
        // tests that expect no arguments.
        if (!QTest::qWaitFor([&] { return QFile::exists(strOut); }, kWait))
            return {"(the tool did not run)"};
        QFile out(strOut);
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        // Each argument ends with a NUL, so splitting leaves an empty piece after the last one; it
        // is skipped. An empty file gives an empty list.
        return QString::fromUtf8(out.readAll()).split(QChar(0), Qt::SkipEmptyParts);
    }
    ImageEntry* OpenFile(const QString& strName)
    {
        auto pEntry = MakeEntry(strName, 21, 13);
        // The path is only assigned to a picture made in memory, and no file is written there; the
        // tests compare the string that reaches the tool.
        pEntry->m_strPath = m_strDir + "/" + strName;
        EXPECT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);
        return m_doc.GetCurrentEntry();
    }

    QString m_strDir;
    QString m_strTool;
    CFakeFrame m_frame;
    CFakeApp m_app;
    // Declared last, so the document is destroyed before the frame and application it was given.
    CTestDoc m_doc;
};

}  // namespace

TEST_F(ToolLaunchTest, ArgumentModesWithAFile)
{
    const ImageEntry* pEntry = OpenFile("a b.jpg");
    CFakeClipboard clipboard;
    CMessageRecorder messages;
    // The commands follow this order, so mode 7 sits at ID_TOOL_FIRST + 4.
    for (int nMode : {0, 1, 2, 3, 7})
        Register(nMode);

    EXPECT_EQ(Launch(ID_TOOL_FIRST), QStringList());
    // One argument, space and all.
    EXPECT_EQ(Launch(ID_TOOL_FIRST + 1), QStringList{pEntry->m_strPath});
    // Mode 2 passes the path of a bitmap that the document writes itself; it is loaded again to
    // prove that it holds the source's pixels.
    const QStringList temp = Launch(ID_TOOL_FIRST + 2);
    EXPECT_EQ(temp, QStringList{m_doc.GetTempFile()});
    CDib written;
    EXPECT_TRUE(written.LoadBmp(m_doc.GetTempFile()));
    EXPECT_EQ(Pixels24(written), Pixels24(*pEntry->m_pSrcImage));

    // Mode 3 hands the picture over on the clipboard, so the tool gets no argument.
    EXPECT_EQ(Launch(ID_TOOL_FIRST + 3), QStringList());
    CDib pasted;
    EXPECT_FALSE(clipboard.m_block.isEmpty());
    EXPECT_TRUE(pasted.PasteFromClipboard());
    EXPECT_EQ(Pixels24(pasted), Pixels24(*pEntry->m_pSrcImage));
    EXPECT_TRUE(m_frame.m_copies.empty()) << "the frame's size for its exit question is the copy commands'";

    EXPECT_EQ(Launch(ID_TOOL_FIRST + 4), QStringList());  // an unknown mode passes nothing
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ToolLaunchTest, APastedPictureTravelsAsTheTemporaryBitmapInAPrivateFolder)
{
    // A pasted picture has no file of its own, so the mode that asks for the source file has to
    // fall back to the temporary bitmap.
    Register(ToolArgSourceFile);
    auto pEntry = MakeEntry("クリップボード1", 21, 13, SOURCE_CLIPBOARD);
    ASSERT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);
    // The path stays empty until a launch first needs the bitmap.
    ASSERT_TRUE(m_doc.GetTempFile().isEmpty());

    const QStringList first = Launch();
    const QString strTemp = m_doc.GetTempFile();
    EXPECT_EQ(first, QStringList{strTemp});
    const QFileInfo info(strTemp);
    EXPECT_EQ(info.fileName(), "$VLMTMP.BMP");
    const QFileInfo folder(info.path());
    // Canonical paths are compared, so a symbolic link in the temporary path cannot make the same
    // folder look like a different one.
    EXPECT_NE(folder.canonicalFilePath(), QFileInfo(QDir::tempPath()).canonicalFilePath());
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The owner has full access to the folder, and the group and others have none.
    EXPECT_EQ(folder.permissions() & owner, owner);
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther |
                                      QFileDevice::WriteGroup | QFileDevice::ExeOther | QFileDevice::ExeGroup),
              0);

    // The second launch writes the same file again.
    QFile spoiled(strTemp);
    // The file is overwritten with something that is no bitmap, so loading it afterwards proves
    // that the second launch wrote it anew under the same name.
    ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly));
    spoiled.write("spoiled");
    spoiled.close();
    EXPECT_EQ(Launch(), QStringList{strTemp});
    CDib written;
    EXPECT_TRUE(written.LoadBmp(strTemp));
    EXPECT_EQ(written.GetWidth(), 21);
}

TEST_F(ToolLaunchTest, AnUnwritableBitmapIsReportedAndTheToolStartsWithoutIt)
{
    Register(ToolArgTempBitmap);
    OpenFile("a.jpg");
    // The first launch makes the document choose its folder; only then can the folder be taken
    // away.
    const QStringList first = Launch();
    ASSERT_EQ(first, QStringList{m_doc.GetTempFile()});
    // The document keeps to the folder it chose, so with that gone the next write must fail.
    ASSERT_TRUE(QDir(QFileInfo(m_doc.GetTempFile()).path()).removeRecursively());
    CMessageRecorder messages;
    // An empty list, not the marker for a tool that did not run, shows that the tool was started
    // although its bitmap was missing.
    EXPECT_EQ(Launch(), QStringList());
    EXPECT_EQ(messages.Texts(), std::vector<QString>{"作業ファイルエラー"});
}

TEST_F(ToolLaunchTest, WithoutAPictureEveryToolStartsWithNothing)
{
    CFakeClipboard clipboard;
    CMessageRecorder messages;
    for (int nMode : {0, 1, 2, 3})
        Register(nMode);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Launch(ID_TOOL_FIRST + UINT(i)), QStringList()) << i;
    EXPECT_TRUE(messages.Texts().empty());
    // With no picture, the clipboard mode must leave the clipboard alone, and the bitmap mode must
    // not even choose a path.
    EXPECT_TRUE(clipboard.m_block.isEmpty());
    EXPECT_TRUE(m_doc.GetTempFile().isEmpty());
}

TEST_F(ToolLaunchTest, OnlyRegisteredToolsStartAndAFailureNamesTheCommand)
{
    CCmdUI cmdUI;
    cmdUI.m_nID = ID_TOOL_LAST;
    // The command is enabled even for a position without a tool; issuing such a command is then
    // handled but does nothing.
    ASSERT_TRUE(m_doc.OnUpdateCommand(cmdUI));
    EXPECT_TRUE(cmdUI.m_bEnabled);

    CMessageRecorder messages;
    CUrlRecorder urls;
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST));  // no tool registered: nothing at all
    m_app.m_tools.Add("Missing", m_strDir + "/no such tool", 0);
    m_app.m_tools.Add("Notes", m_strDir + "/notes.txt", 1);
    // Two tools occupy positions 0 and 1, so this is the first position past the list.
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST + 2));  // past the list
    EXPECT_TRUE(messages.Texts().empty());

    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{m_strDir + "/no such tool を起動できませんでした。"});

    // A document opens with the desktop's handler, whatever the mode asks.
    ASSERT_TRUE(QFile(m_strDir + "/notes.txt").open(QIODevice::WriteOnly));
    OpenFile("a.jpg");
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST + 1));
    // Mode 1 would pass the picture's path, yet the only address requested is the document's own.
    EXPECT_EQ(urls.m_urls, QList<QUrl>{QUrl::fromLocalFile(m_strDir + "/notes.txt")});
    // The one message is still that of the missing program; opening the document added none.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// Names that a shell, or a second split of quoted text, would take apart.
const char* const kAwkwardNames[] = {
    "a\" \"--injected\" \"opt.jpg", "x\"\"\"y.jpg", "it's.jpg", " a  b .jpg", "line\nbreak.jpg",
    "$(touch marker).jpg", "`touch marker`.jpg", "a;touch marker;.jpg", "-n.jpg", "\\\".jpg",
};

TEST_F(ToolLaunchTest, ThePathArrivesWholeWhateverTheFileIsCalled)
{
    CCurrentFolder current(m_strDir);  // where a command that ran would leave its marker
    CMessageRecorder messages;
    Register(ToolArgSourceFile);
    for (const char* pszName : kAwkwardNames) {
        // The new record becomes the current one, and that is the one whose path the next launch
        // passes.
        const ImageEntry* pEntry = OpenFile(QString::fromUtf8(pszName));
        EXPECT_EQ(Launch(), QStringList{pEntry->m_strPath}) << pszName;
    }
    // Had a shell evaluated a name such as "$(touch marker).jpg", this file would now exist.
    EXPECT_FALSE(QFileInfo::exists(m_strDir + "/marker"));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ToolLaunchTest, TheTemporaryBitmapArrivesWholeInAnyTemporaryFolder)
{
    CCurrentFolder current(m_strDir);
    CMessageRecorder messages;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // The guard also restores the variable when a failed ASSERT leaves the test early.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTmp); });
    Register(ToolArgSourceFile);
    Register(ToolArgTempBitmap);
    for (const char* pszName : kAwkwardNames) {
        const QString strTmp = m_strDir + "/" + QString::fromUtf8(pszName);
        // Here the awkward name belongs to the temporary folder, so it ends up in the middle of
        // the bitmap's path.
        ASSERT_TRUE(QDir().mkpath(strTmp)) << pszName;
        qputenv("TMPDIR", QFile::encodeName(strTmp));
        // Each document picks its folder once.
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        doc.SetApp(&m_app);
        ASSERT_EQ(doc.AddEntry(MakeEntry("クリップボード1", 21, 13, SOURCE_CLIPBOARD)), 1);
        // For a pasted picture both modes have to pass the same temporary bitmap.
        for (const UINT nID : {UINT(ID_TOOL_FIRST), UINT(ID_TOOL_FIRST + 1)}) {
            const QStringList received = Launch(nID, &doc);
            EXPECT_EQ(received, QStringList{doc.GetTempFile()}) << pszName << " mode " << nID - ID_TOOL_FIRST + 1;
            EXPECT_TRUE(doc.GetTempFile().startsWith(strTmp + "/")) << pszName;
            CDib written;
            // value(0) gives an empty string when nothing was received, so the load fails as a
            // check instead of reading past the list.
            EXPECT_TRUE(written.LoadBmp(received.value(0))) << pszName;
        }
        // The document and its frame end with this turn of the loop, so its jobs must be finished
        // first.
        EXPECT_TRUE(WaitForJobs(doc));
    }
    EXPECT_FALSE(QFileInfo::exists(m_strDir + "/marker"));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ToolLaunchTest, TheCommandCarriesItsOwnArgumentsAndThePathComesLast)
{
    const ImageEntry* pEntry = OpenFile("a b.jpg");
    const QString strQuoted = '"' + m_strTool + '"';
    struct Case {
        const char* pszName;
        QString strCommand;
        int nMode;
        QStringList expected;
    };
    // The command's own arguments are split with quotes respected, and the picture's path is added
    // after them as one more argument. With sh as the program, $0 is still the script's path, so
    // the output lands where Launch looks. The unquoted case would split at the space in "record
    // args"; it works because the whole text names an existing file.
    const Case cases[] = {
        {"quoted program, own arguments", strQuoted + " --own \"two words\"", ToolArgSourceFile,
         {"--own", "two words", pEntry->m_strPath}},
        {"program found in PATH", "sh " + strQuoted + " -n", ToolArgSourceFile, {"-n", pEntry->m_strPath}},
        {"a path with spaces, unquoted, is taken whole", m_strTool, ToolArgSourceFile, {pEntry->m_strPath}},
        {"no picture asked for", strQuoted + " --own", ToolArgNone, {"--own"}},
    };
    CMessageRecorder messages;
    for (const Case& c : cases) {
        // Emptying the list puts each case back at ID_TOOL_FIRST, the command Launch uses by
        // default.
        m_app.m_tools.RemoveAll();
        m_app.m_tools.Add("Record", c.strCommand, c.nMode);
        EXPECT_EQ(Launch(), c.expected) << c.pszName;
    }
    EXPECT_TRUE(messages.Texts().empty());

    m_app.m_tools.RemoveAll();
    m_app.m_tools.Add("Missing", "no-such-program-here -n", ToolArgSourceFile);
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST));
    // The message quotes the whole command as registered, arguments included, but not the
    // picture's path.
    EXPECT_EQ(messages.Texts(), std::vector<QString>{"no-such-program-here -n を起動できませんでした。"});
}

TEST_F(ToolLaunchTest, AProgramWithoutItsExecuteBitIsReportedNotOpened)
{
    OpenFile("a.jpg");
    const QString strScript = m_strDir + "/no exec.sh";
    ASSERT_TRUE(WriteScript(strScript, false));
    CMessageRecorder messages;
    CUrlRecorder urls;
    m_app.m_tools.Add("Plain", strScript, ToolArgSourceFile);
    // The same program is registered bare and as a quoted command with arguments, since both forms
    // must recognise the missing permission.
    m_app.m_tools.Add("With arguments", '"' + strScript + "\" -n", ToolArgSourceFile);
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST));
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST + 1));
    // This text differs from the one for a program that cannot be found, and it names the command
    // as registered.
    EXPECT_EQ(messages.Texts(), (std::vector<QString>{strScript + " には実行の許可がないため、起動できませんでした。",
                                                      '"' + strScript + "\" -n には実行の許可がないため、起動できませんでした。"}));
    // A script without its execute bit must not be passed to the desktop as a document, as
    // notes.txt is.
    EXPECT_TRUE(urls.m_urls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(strScript + ".out"));
}

#include "tool_launch_test.moc"
