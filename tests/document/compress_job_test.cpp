#include "codec/jpeg_codec.h"
#include "document/doc_fakes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QPointer>

#include <algorithm>
#include <cstring>

#include <sched.h>
#include <unistd.h>

namespace {

const QString kWorkFileError = QStringLiteral("作業ファイルエラー");

class JobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.SetFrame(&m_frame);
        m_doc.AddView(&m_view);
    }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    CCmdUI Update(UINT nID)
    {
        CCmdUI ui;
        ui.m_nID = nID;
        m_doc.OnUpdateCommand(ui);
        return ui;
    }

    CFakeFrame m_frame;  // outlives the document: jobs notify it
    CFakeView m_view;
    CTestDoc m_doc;
};

// How many of this process's threads the kernel runs at idle priority: the
// policy as the scheduler has it, not as QThread remembers it.
int idleThreads()
{
    int nIdle = 0;
    for (const QString& strTask : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + strTask + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Field 41, the policy, is the 39th after the parenthesised name.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        nIdle += fields.size() > 38 && fields[38].toInt() == SCHED_IDLE;
    }
    return nIdle;
}

// Length of the file that saving writes, and the picture it decodes to.
struct SavedFile {
    qint64 nLength = -1;
    CDib decoded;
};

void saveLikeTheSaveCommand(CDib& source, const JpegParams& params, SavedFile& saved)
{
    static int s_nFile = 0;
    const QString strPath = MakeTempDir() + QString("/saved%1.jpg").arg(++s_nFile);
    CJpegCodec saver;
    saver.SetImage(&source);
    ASSERT_TRUE(saver.CompressToFile(strPath, params));
    saved.nLength = QFileInfo(strPath).size();
    CJpegCodec loader;
    loader.SetImage(&saved.decoded);
    ASSERT_TRUE(loader.DecodeFile(strPath));
}

}  // namespace

TEST_F(JobTest, ProgressIsSentAndCompletionPostedWhenFinal)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ImageEntry* pA = m_doc.GetCurrentEntry();
    ASSERT_TRUE(WaitForJobs(m_doc));

    const auto& notices = m_frame.m_probe.m_notices;
    ASSERT_GE(notices.size(), 3u);
    int nCompressing = 0;
    int nDecoding = 0;
    WPARAM nPrevRows = 0;
    for (size_t i = 0; i + 1 < notices.size(); ++i) {
        const auto& n = notices[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(n.nMsg, 1029u);
        EXPECT_EQ(n.pEntry, pA);
        EXPECT_EQ(n.wParam >> 16, 64u);  // the total rows
        const WPARAM nRows = n.wParam & 0xFFFF;
        EXPECT_LT(nRows, 64u);
        EXPECT_TRUE(n.bThreadSet);
        EXPECT_FALSE(n.bHasOutput);
        if (n.nState == JOB_COMPRESSING) {
            EXPECT_EQ(nDecoding, 0) << "compression after decoding";
            EXPECT_TRUE(nCompressing == 0 || nRows > nPrevRows);
            ++nCompressing;
        } else {
            EXPECT_EQ(n.nState, JOB_DECODING);
            EXPECT_TRUE(nDecoding == 0 || nRows > nPrevRows);
            ++nDecoding;
        }
        nPrevRows = nRows;
    }
    EXPECT_GE(nCompressing, 1);
    EXPECT_LE(nCompressing, 8);
    EXPECT_GE(nDecoding, 1);
    EXPECT_LE(nDecoding, 8);

    // The completion comes last, and the record is finished when it arrives.
    const auto& done = notices.back();
    EXPECT_EQ(done.nMsg, 1029u);
    EXPECT_EQ(done.wParam, 0u);
    EXPECT_EQ(done.pEntry, pA);
    EXPECT_EQ(done.nState, JOB_IDLE);
    EXPECT_FALSE(done.bThreadSet);
    EXPECT_TRUE(done.bHasOutput);
    EXPECT_GT(done.nCompressedSize, 0u);
    EXPECT_EQ(done.nCompressedSize, pA->m_nCompressedSize);
    EXPECT_EQ(m_frame.m_probe.Completions(pA), 1);
}

TEST(CompressJob, PreviewIsTheFileThatSavingWrites)
{
    struct Case {
        const char* pszName;
        JpegParams params;
    };
    const Case cases[] = {
        {"default 2x2", {85, 2, 2, 0, 0}},
        {"1x1 progressive", {50, 1, 1, 1, 0}},
        {"2x1 quality 100", {100, 2, 1, 0, 0}},
        {"grayscale", {70, 2, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        doc.SetDefaultParams(c.params);
        ASSERT_EQ(doc.AddEntry(MakeEntry("A", 37, 29)), 1);
        ASSERT_TRUE(WaitForJobs(doc));
        ImageEntry* pA = doc.GetCurrentEntry();
        ASSERT_TRUE(pA->m_pOutImage);

        SavedFile saved;
        saveLikeTheSaveCommand(*pA->m_pSrcImage, c.params, saved);
        EXPECT_EQ(qint64(pA->m_nCompressedSize), saved.nLength);
        const CDib& out = *pA->m_pOutImage;
        ASSERT_EQ(out.GetWidth(), 37);
        ASSERT_EQ(out.GetHeight(), 29);
        ASSERT_EQ(out.GetBitCount(), 24);
        ASSERT_EQ(saved.decoded.GetImageSize(), out.GetImageSize());
        EXPECT_EQ(std::memcmp(saved.decoded.GetBits(), out.GetBits(), size_t(out.GetImageSize())), 0);
        if (!c.params.grayscale) {
            // True colours: the blue corner stays blue (stored blue, green, red).
            const uint8_t* pPixel = out.GetPixelAddress(4, 4);
            EXPECT_GT(pPixel[0], 200);
            EXPECT_LT(pPixel[2], 60);
        }
    }
}

TEST_F(JobTest, BusyFromCreationUntilTheResultIsTaken)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64, SOURCE_CLIPBOARD, 0)), 1);
    ImageEntry* pA = m_doc.GetCurrentEntry();
    pA->m_bModified = 1;
    CMessageRecorder recorder(IDNO);

    // No event has been processed: whatever the worker did, its result is not taken yet.
    EXPECT_TRUE(pA->IsBusy());
    EXPECT_EQ(m_doc.StartCompression(pA->m_params, true), -1);  // its own parameters, no output yet
    JpegParams other = pA->m_params;
    other.quality = 10;
    EXPECT_EQ(m_doc.StartCompression(other, true), -1);
    EXPECT_EQ(pA->m_params.quality, 85);
    EXPECT_FALSE(m_doc.IsModified());  // a busy answer changes nothing

    EXPECT_FALSE(Update(57602).m_bEnabled);
    EXPECT_FALSE(Update(32804).m_bEnabled);
    EXPECT_TRUE(Update(32812).m_bEnabled);
    EXPECT_EQ(m_doc.CanCloseAll(), 0);
    m_doc.OnCommand(57602);
    m_doc.OnCommand(32812);
    EXPECT_EQ(m_doc.GetEntryCount(), 1);
    EXPECT_TRUE(recorder.Texts().empty()) << "refused silently";

    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_FALSE(pA->IsBusy());
    EXPECT_EQ(m_doc.StartCompression(pA->m_params, true), 0);  // same parameters, output present
    EXPECT_TRUE(Update(57602).m_bEnabled);
    EXPECT_TRUE(Update(32804).m_bEnabled);

    // With an output, a running job's own parameters are "nothing to do", others "retry".
    other.quality = 40;
    ASSERT_EQ(m_doc.StartCompression(other, true), 1);
    EXPECT_EQ(m_doc.StartCompression(other, true), 0);
    other.quality = 41;
    EXPECT_EQ(m_doc.StartCompression(other, true), -1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(pA->m_params.quality, 40);
    m_doc.OnCommand(57602);
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
}

TEST_F(JobTest, FailedJobKeepsThePreviousOutputAndIsIdleBeforeItsMessage)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    ImageEntry* pA = m_doc.GetCurrentEntry();
    const CDib* pOldOutput = pA->m_pOutImage.get();
    const DWORD nOldSize = pA->m_nCompressedSize;
    ASSERT_TRUE(pOldOutput);

    // The box runs an event loop: the job's deleteLater runs in it.
    QPointer<CCompressJob> pJob;
    bool bThreadCleared = false;
    bool bJobDeleted = false;
    CMessageRecorder recorder(IDOK, [&](const QString&) {
        QTest::qWait(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bJobDeleted = pJob.isNull();
        bThreadCleared = pA->m_pThread == nullptr && !pA->IsBusy();
    });
    m_doc.m_bWorkFileFails = true;  // the memory file cannot grow
    JpegParams params = pA->m_params;
    params.quality = 40;
    ASSERT_EQ(m_doc.StartCompression(params, true), 1);
    pJob = pA->m_pThread;
    ASSERT_TRUE(WaitForJobs(m_doc));

    EXPECT_EQ(recorder.Texts(), std::vector<QString>{kWorkFileError});
    EXPECT_TRUE(bJobDeleted);
    EXPECT_TRUE(bThreadCleared);
    EXPECT_EQ(pA->m_pOutImage.get(), pOldOutput);
    EXPECT_EQ(pA->m_nCompressedSize, nOldSize);
    EXPECT_EQ(pA->m_params.quality, 40);
    EXPECT_EQ(pA->m_bModified, 1);
    EXPECT_FALSE(pA->IsBusy());
    // The failure is a completion too: the frame takes its progress bar down.
    ASSERT_EQ(m_frame.m_probe.Completions(pA), 2);
    EXPECT_EQ(m_frame.m_probe.m_notices.back().nState, JOB_IDLE);
    // The same parameters again start nothing while an output exists.
    EXPECT_EQ(m_doc.StartCompression(params, true), 0);
}

TEST_F(JobTest, FailedFirstJobIsTriedAgain)
{
    CMessageRecorder recorder;
    m_doc.m_bWorkFileFails = true;
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    ImageEntry* pA = m_doc.GetCurrentEntry();

    EXPECT_EQ(recorder.Texts(), std::vector<QString>{kWorkFileError});
    EXPECT_FALSE(pA->m_pOutImage);
    EXPECT_EQ(pA->m_nCompressedSize, 0u);
    EXPECT_FALSE(pA->IsBusy());

    // No output: the same parameters run again.
    m_doc.m_bWorkFileFails = false;
    EXPECT_EQ(m_doc.StartCompression(pA->m_params, true), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(recorder.Texts().size(), 1u);
    EXPECT_TRUE(pA->m_pOutImage);
}

TEST_F(JobTest, HiddenRecordsJobRunsAtIdlePriority)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));

    ImageEntry* pB = nullptr;
    bool bSwitched = false;
    std::vector<int> idle;
    size_t nStatusCalls = 0;
    size_t nHints = 0;
    // The worker waits for its notice to be answered: it runs meanwhile.
    m_frame.m_probe.m_onNotice = [&](const CNoticeProbe::Notice& n) {
        if (bSwitched || n.pEntry != pB || n.wParam == 0)
            return;
        bSwitched = true;
        idle.push_back(idleThreads());
        m_doc.SetCurrent(0);
        idle.push_back(idleThreads());
        m_doc.SetCurrent(1);
        idle.push_back(idleThreads());
        m_doc.SetCurrent(0);
        nStatusCalls = m_frame.m_status.size();
        nHints = m_view.m_hints.size();
    };
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("B", 48, 64)), 1);
    pB = m_doc.GetCurrentEntry();
    ASSERT_TRUE(WaitForJobs(m_doc));

    ASSERT_TRUE(bSwitched);
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_EQ(idle[1], idle[0] + 1) << "hidden: the worker runs at idle priority";
    // Only a privileged process may leave idle priority again.
    if (geteuid() == 0) {
        EXPECT_EQ(idle[2], idle[0]) << "shown again: back to normal";
    }
    // The hidden record's completion touches neither the views nor the status.
    EXPECT_EQ(m_frame.m_status.size(), nStatusCalls);
    EXPECT_EQ(m_view.m_hints.size(), nHints);
    EXPECT_EQ(m_doc.GetCurrentIndex(), 0);
    EXPECT_EQ(m_doc.GetTitle(), "A");

    m_doc.SetCurrent(1);
    EXPECT_EQ(m_frame.m_status.back().pEntry, pB);
    EXPECT_GT(pB->m_nCompressedSize, 0u);
    EXPECT_TRUE(pB->m_pOutImage);
}

TEST(CompressJob, TeardownInTheApplicationsOrderWaitsForTheJobs)
{
    // As the program ends: the document leaves its frame, the frame (with the
    // jobs' notice receiver) goes, then the document.
    auto pFrame = std::make_unique<CFakeFrame>();
    auto pDoc = std::make_unique<CTestDoc>();
    pDoc->SetFrame(pFrame.get());
    ASSERT_EQ(pDoc->AddEntry(MakeEntry("A", 64, 256)), 1);
    ASSERT_EQ(pDoc->AddEntry(MakeEntry("B", 64, 256)), 1);
    ASSERT_EQ(pDoc->WriteTempBitmap(pDoc->GetSourceImage()), 1);
    const QString strTemp = pDoc->GetTempFile();
    ASSERT_TRUE(QFile::exists(strTemp));
    ASSERT_TRUE(pDoc->IsAnyJobBusy());

    pDoc->SetFrame(nullptr);
    EXPECT_FALSE(pDoc->IsAnyJobBusy()) << "the jobs ended while their receiver was alive";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(pDoc->GetEntry(i)->m_pOutImage) << i;
    EXPECT_FALSE(pFrame->m_probe.m_notices.empty());
    pFrame.reset();
    pDoc.reset();
    EXPECT_FALSE(QFile::exists(strTemp));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(strTemp).path())) << "its private folder goes too";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CompressJob, DocumentDestroyedWhileJobsRun)
{
    CFakeFrame frame;  // outlives the document
    auto pDoc = std::make_unique<CTestDoc>();
    pDoc->SetFrame(&frame);
    ASSERT_EQ(pDoc->AddEntry(MakeEntry("A", 64, 256)), 1);
    ASSERT_TRUE(pDoc->IsAnyJobBusy());
    // The worker waits on its progress notices: the destructor must answer them.
    pDoc.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame.m_probe.m_notices.empty());
}
