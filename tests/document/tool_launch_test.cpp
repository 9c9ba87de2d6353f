/*
 * Starts registered tools through the document's commands and compares what they received with
 * what their argument modes ask for. The fixture writes a small shell script that records its
 * arguments in a file beside itself; Register puts it on the fake application's list, and Launch
 * issues a command by position and reads that file back. The file's appearance is the sign that
 * the tool ran, so Launch removes the old one first. A fake clipboard, a message recorder and a
 * handler for file addresses catch the other effects.
 */
#include "document/doc_fakes.h"
#include "resources/command_ids.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kWait = 10000;  // ms; only ever a limit for what must happen

// Receives the addresses the desktop is asked to open.
class CUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt finds the slot by its name at run time, which is why the class needs Q_OBJECT and the moc
    // file included at the end.
    CUrlRecorder() { QDesktopServices::setUrlHandler("file", this, "open"); }
    // The registration holds for the whole process, so it must end before this object does.
    ~CUrlRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> m_urls;

public slots:
    void open(const QUrl& url) { m_urls << url; }
};

class ToolLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strDir = MakeTempDir();
        // A tool that writes its arguments, one a line, then renames the
        // list into place so that it is never read half-written.
        m_strTool = m_strDir + "/record args";
        QFile script(m_strTool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n");
        // Closed before it is run, because Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        m_doc.SetFrame(&m_frame);
        m_doc.SetApp(&m_app);
    }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    // The same script is added again for another mode; its position in the list decides the
    // command, the first being ID_TOOL_FIRST.
    void Register(int nMode) { m_app.m_tools.Add("Record", m_strTool, nMode); }
    // Runs the tool command and waits for what the tool was given.
    QStringList Launch(UINT nID = ID_TOOL_FIRST)
    {
        const QString strOut = m_strTool + ".out";
        // A list left by an earlier launch would satisfy the wait below before the new tool had
        // run.
        QFile::remove(strOut);
        EXPECT_TRUE(m_doc.OnCommand(nID));
        // A tool that got no arguments yields an empty list, which several tests expect, so a tool
        // that did not run has to return something different.
        if (!QTest::qWaitFor([&] { return QFile::exists(strOut); }, kWait))
            return {"(the tool did not run)"};
        QFile out(strOut);
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        return QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    ImageEntry* OpenFile(const QString& strName)
    {
        auto pEntry = MakeEntry(strName, 21, 13);
        // Only the path is set; no file is created there, as the tests compare the path and not
        // its contents.
        pEntry->m_strPath = m_strDir + "/" + strName;
        EXPECT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);
        return m_doc.GetCurrentEntry();
    }

    QString m_strDir;
    QString m_strTool;
    CFakeFrame m_frame;
    CFakeApp m_app;
    CTestDoc m_doc;
};

}  // namespace

TEST_F(ToolLaunchTest, ArgumentModesWithAFile)
{
    const ImageEntry* pEntry = OpenFile("a b.jpg");
    CFakeClipboard clipboard;
    CMessageRecorder messages;
    // Five tools at positions 0 to 4, so the unknown mode 7 is started by ID_TOOL_FIRST + 4.
    for (int nMode : {0, 1, 2, 3, 7})
        Register(nMode);

    EXPECT_EQ(Launch(ID_TOOL_FIRST), QStringList());
    // Quoted: the path with a space arrives as one argument.
    EXPECT_EQ(Launch(ID_TOOL_FIRST + 1), QStringList{pEntry->m_strPath});
    // The launch comes first and GetTempFile is asked afterwards, since the name is empty until a
    // launch has needed it.
    const QStringList temp = Launch(ID_TOOL_FIRST + 2);
    EXPECT_EQ(temp, QStringList{m_doc.GetTempFile()});
    CDib written;
    EXPECT_TRUE(written.LoadBmp(m_doc.GetTempFile()));
    EXPECT_EQ(Pixels24(written), Pixels24(*pEntry->m_pSrcImage));

    EXPECT_EQ(Launch(ID_TOOL_FIRST + 3), QStringList());
    CDib pasted;
    // Mode 3 passes the picture through the clipboard, so the argument list above stays empty and
    // the pixels are compared after pasting.
    EXPECT_FALSE(clipboard.m_block.isEmpty());
    EXPECT_TRUE(pasted.PasteFromClipboard());
    EXPECT_EQ(Pixels24(pasted), Pixels24(*pEntry->m_pSrcImage));
    EXPECT_TRUE(m_frame.m_copies.empty()) << "the frame's size for its exit question is the copy commands'";

    EXPECT_EQ(Launch(ID_TOOL_FIRST + 4), QStringList());  // an unknown mode passes nothing
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ToolLaunchTest, APastedPictureTravelsAsTheTemporaryBitmapInAPrivateFolder)
{
    // This mode passes the picture's path, but a pasted picture has none, so the temporary bitmap
    // takes its place.
    Register(ToolArgSourceFile);
    auto pEntry = MakeEntry("クリップボード1", 21, 13, SOURCE_CLIPBOARD);
    ASSERT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);
    ASSERT_TRUE(m_doc.GetTempFile().isEmpty());

    const QStringList first = Launch();
    const QString strTemp = m_doc.GetTempFile();
    EXPECT_EQ(first, QStringList{strTemp});
    const QFileInfo info(strTemp);
    EXPECT_EQ(info.fileName(), "$VLMTMP.BMP");
    const QFileInfo folder(info.path());
    // Canonical paths are compared so that a symbolic link in the temporary path cannot make the
    // same folder look different.
    EXPECT_NE(folder.canonicalFilePath(), QFileInfo(QDir::tempPath()).canonicalFilePath());
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    EXPECT_EQ(folder.permissions() & owner, owner);
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther |
                                      QFileDevice::WriteGroup | QFileDevice::ExeOther | QFileDevice::ExeGroup),
              0);

    // The second launch writes the same file again.
    QFile spoiled(strTemp);
    // The junk is no bitmap, so loading it with the right width afterwards shows that the second
    // launch wrote the file again.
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
    const QStringList first = Launch();
    ASSERT_EQ(first, QStringList{m_doc.GetTempFile()});
    // With its folder gone the bitmap cannot be written, although the document still knows the
    // name.
    ASSERT_TRUE(QDir(QFileInfo(m_doc.GetTempFile()).path()).removeRecursively());
    // Created after the first launch, so it records the messages of the second alone.
    CMessageRecorder messages;
    // An empty list, not the marker Launch returns on a timeout: the tool did start, without an
    // argument.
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
    EXPECT_TRUE(clipboard.m_block.isEmpty());
    // Mode 2 did not write a bitmap either, since there was no picture to write.
    EXPECT_TRUE(m_doc.GetTempFile().isEmpty());
}

TEST_F(ToolLaunchTest, OnlyRegisteredToolsStartAndAFailureNamesTheCommand)
{
    CCmdUI cmdUI;
    // The last tool command is enabled even though no tool is registered yet.
    cmdUI.m_nID = ID_TOOL_LAST;
    ASSERT_TRUE(m_doc.OnUpdateCommand(cmdUI));
    EXPECT_TRUE(cmdUI.m_bEnabled);

    CMessageRecorder messages;
    CUrlRecorder urls;
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST));  // no tool registered: nothing at all
    m_app.m_tools.Add("Missing", m_strDir + "/no such tool", 0);
    m_app.m_tools.Add("Notes", m_strDir + "/notes.txt", 1);
    // Two tools occupy positions 0 and 1, so position 2 is the first one past the end.
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST + 2));  // past the list
    EXPECT_TRUE(messages.Texts().empty());

    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST));
    EXPECT_EQ(messages.Texts(), std::vector<QString>{m_strDir + "/no such tool を起動できませんでした。"});

    // A document opens with the desktop's handler, whatever the mode asks.
    ASSERT_TRUE(QFile(m_strDir + "/notes.txt").open(QIODevice::WriteOnly));
    // With a picture open, mode 1 has a path to pass; the recorded address is still just the
    // document's own.
    OpenFile("a.jpg");
    EXPECT_TRUE(m_doc.OnCommand(ID_TOOL_FIRST + 1));
    EXPECT_EQ(urls.m_urls, QList<QUrl>{QUrl::fromLocalFile(m_strDir + "/notes.txt")});
    // Still the one message from the missing tool, so opening the document reported nothing.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

#include "tool_launch_test.moc"
