// The scan and scanner-choice commands of the document, against the scripted
// scanner manager.
#include "doc_fakes.h"

#include "image/dib.h"
#include "resources/command_ids.h"
#include "sources/fake_dsm/fake_dsm_client.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the document goes first, while the frame and the
// scripted manager it works with still exist.
class DocScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // manager that did not load.
        ASSERT_TRUE(m_fake.IsLoaded());
        m_doc.SetFrame(&m_frame);
    }
    void TearDown() override
    {
        // Wait first, detach second: a job that is still running could otherwise finish with no
        // frame to report to.
        EXPECT_TRUE(WaitForJobs(m_doc));
        m_doc.SetFrame(nullptr);
    }

    // One scan that hands over a 1x1 gray image of nValue.
    void ScriptImage(int nValue)
    {
        m_fake.Script({CFakeDsm::Event(MSG_XFERREADY), CFakeDsm::Image(nValue), CFakeDsm::EndXfer(0)});
    }

    CFakeDsm m_fake;
    CFakeFrame m_frame;
    CTestDoc m_doc;
};

TEST_F(DocScanTest, ScannedGrayBecomesANumberedTrueColourRecord)
{
    ScriptImage(77);
    ASSERT_TRUE(m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE));
    ASSERT_EQ(m_doc.GetEntryCount(), 1);
    const ImageEntry* pEntry = m_doc.GetCurrentEntry();
    EXPECT_EQ(pEntry->m_strName, "TWAIN1");
    EXPECT_EQ(pEntry->m_nSource, SOURCE_TWAIN);
    EXPECT_EQ(pEntry->m_bModified, 1);
    ASSERT_EQ(pEntry->m_pSrcImage->GetBitCount(), 24);
    const uint8_t* pPixel = pEntry->m_pSrcImage->GetPixelAddress(0, 0);
    EXPECT_EQ(pPixel[0], 77);
    EXPECT_EQ(pPixel[1], 77);
    EXPECT_EQ(pPixel[2], 77);
    // 14 bytes of file header, 40 of info header, and one row: 1 pixel of 3 bytes, padded to 4.
    // That makes 58.
    EXPECT_EQ(pEntry->m_nFileSize, 14u + 40u + 4u);  // the 24-bit bitmap file
    // The frame is disabled for the time of the scan and is enabled and activated again before the
    // wait ends.
    EXPECT_EQ(m_frame.m_strWindowLog, "wait disable enable activate /wait");
    EXPECT_EQ(m_fake.Log(), "OPENDSM OPENDS SET ENABLEDS EVENT GET ENDXFER DISABLEDS CLOSEDS CLOSEDSM");

    ScriptImage(5);
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    ASSERT_EQ(m_doc.GetEntryCount(), 2);
    EXPECT_EQ(m_doc.GetCurrentEntry()->m_strName, "TWAIN2");
    // The counter holds the next number to give out: it starts at 1, and two scans bring it to 3.
    EXPECT_EQ(m_doc.GetTwainCount(), 3);
}

TEST_F(DocScanTest, AScanThatYieldsNothingAddsNothingAndKeepsTheNumber)
{
    const struct {
        const char* pszName;
        std::vector<FakeDsmStep> script;
    } cases[] = {
        {"cancelled", {CFakeDsm::Event(MSG_CLOSEDSREQ)}},
        {"transfer failed",
         {CFakeDsm::Event(MSG_XFERREADY), {DAT_IMAGENATIVEXFER, MSG_GET, CFakeDsm::Rc(TWRC_FAILURE)},
          CFakeDsm::EndXfer(0)}},
        {"no device", {{DAT_IDENTITY, MSG_OPENDS, CFakeDsm::Rc(TWRC_FAILURE)}}},
        // Left open by the acquisition; the command closes it.
        {"native transfer refused", {{DAT_CAPABILITY, MSG_SET, CFakeDsm::Rc(TWRC_FAILURE)}}},
    };
    // The cases share one document, so a number wrongly used up by one failure would also show in
    // the cases after it and in the name checked at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_fake.Reset();
        m_frame.m_strWindowLog.clear();
        m_fake.Script(c.script);
        m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
        EXPECT_EQ(m_doc.GetEntryCount(), 0);
        EXPECT_EQ(m_doc.GetTwainCount(), 1);
        // The window calls are the same however early the scan fails, so no failure leaves the
        // frame disabled.
        EXPECT_EQ(m_frame.m_strWindowLog, "wait disable enable activate /wait");
        EXPECT_TRUE(m_fake.Log().ends_with("CLOSEDSM")) << m_fake.Log();
    }
    ScriptImage(1);
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    ASSERT_EQ(m_doc.GetEntryCount(), 1);
    EXPECT_EQ(m_doc.GetCurrentEntry()->m_strName, "TWAIN1");
}

TEST_F(DocScanTest, ABlockThatIsNoBitmapAddsNothing)
{
    // A handle whose block holds too little for its header.
    FakeDsmAnswer answer = CFakeDsm::Rc(TWRC_XFERDONE);
    answer.image = 0;
    // A BITMAPINFOHEADER takes 40 bytes and this block asks for 12. The transfer itself reports
    // TWRC_XFERDONE, so the refusal has to come from looking at the block.
    HGLOBAL hShort = VlmGlobalAlloc(GMEM_ZEROINIT, 12);
    answer.handle = reinterpret_cast<uintptr_t>(hShort);
    m_fake.Script({CFakeDsm::Event(MSG_XFERREADY), {DAT_IMAGENATIVEXFER, MSG_GET, answer}, CFakeDsm::EndXfer(0)});
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_EQ(m_doc.GetTwainCount(), 1);
}

TEST_F(DocScanTest, ChoosingTheScannerChangesNothingInTheDocument)
{
    ScriptImage(1);
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    // Drops the calls of the scan above, so that the logs below hold only what choosing a scanner
    // does.
    m_fake.Reset();
    m_frame.m_strWindowLog.clear();
    ASSERT_TRUE(m_doc.OnCommand(ID_FILE_TWAIN_SELECT));
    EXPECT_EQ(m_fake.Log(), "OPENDSM GETDEFAULT USERSELECT CLOSEDSM");
    EXPECT_EQ(m_frame.m_strWindowLog, "wait /wait");
    EXPECT_EQ(m_doc.GetEntryCount(), 1);
    EXPECT_EQ(m_doc.GetTwainCount(), 2);
}

TEST_F(DocScanTest, BothCommandsAreAlwaysEnabled)
{
    CDocFrame* pNoFrame = nullptr;
    for (CDocFrame* pFrame : {static_cast<CDocFrame*>(&m_frame), pNoFrame}) {
        m_doc.SetFrame(pFrame);
        for (UINT nId : {UINT(ID_FILE_TWAIN_ACQUIRE), UINT(ID_FILE_TWAIN_SELECT)}) {
            CCmdUI cmdUI;
            cmdUI.m_nID = nId;
            // Starts out false, so that a true afterwards can only come from the document's
            // handler.
            cmdUI.m_bEnabled = false;
            ASSERT_TRUE(m_doc.OnUpdateCommand(cmdUI));
            EXPECT_TRUE(cmdUI.m_bEnabled);
        }
    }
    m_doc.SetFrame(&m_frame);
}

TEST_F(DocScanTest, NoManagerAddsNothingQuietly)
{
    CTwainSource::SetManagerFolder(QStringLiteral("/nonexistent-folder"));
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    // An empty log shows that the fake manager was not reached at all, yet the frame went through
    // the full disable and enable sequence.
    EXPECT_EQ(m_fake.Log(), "");
    EXPECT_EQ(m_frame.m_strWindowLog, "wait disable enable activate /wait");
}

}  // namespace

namespace {

TEST_F(DocScanTest, NothingClosesWhileTheScannerIsUp)
{
    m_fake.Script({CFakeDsm::Event(MSG_CLOSEDSREQ)});
    int nCanClose = -1;
    // The zero timer fires only when an event loop runs, and here that is the one inside the scan
    // command. The result would stay -1 if the timer never ran; 0 means that closing was refused
    // during the scan.
    QTimer::singleShot(0, [&] { nCanClose = m_doc.CanCloseAll(); });
    m_doc.OnCommand(ID_FILE_TWAIN_ACQUIRE);
    EXPECT_EQ(nCanClose, 0);
    EXPECT_EQ(m_doc.CanCloseAll(), 1);
}

}  // namespace
