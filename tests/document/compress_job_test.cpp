#include "codec/jpeg_codec.h"
#include "document/doc_fakes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>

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

// The frame's apply step: every change re-arms a 60 ms timer; when it fires the
// parameters go to the document, and a busy answer arms the timer again.
class CApplyTimer {
public:
    explicit CApplyTimer(CVellumineDoc& doc, const JpegParams& params) : m_doc(doc), m_params(params)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(60);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Apply(); });
    }
    void ChangeQuality(int32_t nQuality)
    {
        m_params.quality = nQuality;
        m_timer.start();
    }
    void Apply()
    {
        const int nResult = m_doc.StartCompression(m_params, true);
        m_results.push_back(nResult);
        if (nResult == -1)
            m_timer.start();
    }

    CVellumineDoc& m_doc;
    JpegParams m_params;
    QTimer m_timer;
    std::vector<int> m_results;
};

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
    const size_t nStatusCalls = m_frame.m_status.size();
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
    // Showing the result is the frame's business, on the notice.
    EXPECT_EQ(m_frame.m_status.size(), nStatusCalls);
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

TEST_F(JobTest, ChangesDuringAJobStartOneJobWithTheLastValue)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ImageEntry* pA = m_doc.GetCurrentEntry();
    CApplyTimer apply(m_doc, pA->m_params);
    bool bChanged = false;
    m_frame.m_probe.m_onNotice = [&](const CNoticeProbe::Notice& n) {
        if (bChanged || n.wParam == 0)
            return;
        bChanged = true;  // the worker waits for this notice: the job surely runs
        apply.ChangeQuality(50);
        apply.ChangeQuality(60);
        apply.ChangeQuality(70);
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bChanged && !apply.m_timer.isActive() && !m_doc.IsAnyJobBusy(); }, 120000));
    ASSERT_TRUE(WaitForJobs(m_doc));

    ASSERT_FALSE(apply.m_results.empty());
    EXPECT_EQ(std::count(apply.m_results.begin(), apply.m_results.end(), 1), 1);
    EXPECT_EQ(std::count(apply.m_results.begin(), apply.m_results.end(), -1), int(apply.m_results.size()) - 1);
    EXPECT_EQ(apply.m_results.back(), 1);
    EXPECT_EQ(pA->m_params.quality, 70);
    EXPECT_EQ(pA->m_bModified, 1);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_frame.m_probe.Completions(pA), 2);

    SavedFile saved;
    saveLikeTheSaveCommand(*pA->m_pSrcImage, pA->m_params, saved);
    EXPECT_EQ(qint64(pA->m_nCompressedSize), saved.nLength);
}

TEST_F(JobTest, FailedJobKeepsThePreviousOutput)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    ImageEntry* pA = m_doc.GetCurrentEntry();
    const CDib* pOldOutput = pA->m_pOutImage.get();
    const DWORD nOldSize = pA->m_nCompressedSize;
    ASSERT_TRUE(pOldOutput);

    CMessageRecorder recorder;
    m_doc.m_bWorkFileFails = true;  // the memory file cannot grow
    JpegParams params = pA->m_params;
    params.quality = 40;
    ASSERT_EQ(m_doc.StartCompression(params, true), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));

    EXPECT_EQ(recorder.Texts(), std::vector<QString>{kWorkFileError});
    EXPECT_EQ(pA->m_pOutImage.get(), pOldOutput);
    EXPECT_EQ(pA->m_nCompressedSize, nOldSize);
    EXPECT_EQ(pA->m_params.quality, 40);
    EXPECT_EQ(pA->m_bModified, 1);
    EXPECT_FALSE(pA->IsBusy());
    EXPECT_EQ(m_frame.m_probe.Completions(pA), 1);  // the first job's only
    // The same parameters again start nothing while an output exists.
    EXPECT_EQ(m_doc.StartCompression(params, true), 0);
}

TEST_F(JobTest, FailedFirstJobIsTriedAgain)
{
    CMessageRecorder recorder;
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("wide", 65501, 1)), 1);  // too wide for JPEG
    ASSERT_TRUE(WaitForJobs(m_doc));
    ImageEntry* pWide = m_doc.GetCurrentEntry();

    EXPECT_EQ(recorder.Texts(), std::vector<QString>{kWorkFileError});
    EXPECT_FALSE(pWide->m_pOutImage);
    EXPECT_EQ(pWide->m_nCompressedSize, 0u);
    EXPECT_FALSE(pWide->IsBusy());
    EXPECT_EQ(m_frame.m_probe.Completions(pWide), 0);

    EXPECT_EQ(m_doc.StartCompression(pWide->m_params, true), 1);  // no output: same parameters run again
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(recorder.Texts().size(), 2u);
}

TEST_F(JobTest, HiddenRecordsJobChangesNothingVisible)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));

    ImageEntry* pB = nullptr;
    bool bSwitched = false;
    std::vector<QThread::Priority> priorities;
    size_t nStatusCalls = 0;
    size_t nHints = 0;
    m_frame.m_probe.m_onNotice = [&](const CNoticeProbe::Notice& n) {
        if (bSwitched || n.pEntry != pB || n.wParam == 0)
            return;
        bSwitched = true;
        m_doc.SetCurrent(0);
        priorities.push_back(pB->m_pThread->priority());
        m_doc.SetCurrent(1);
        priorities.push_back(pB->m_pThread->priority());
        m_doc.SetCurrent(0);
        priorities.push_back(pB->m_pThread->priority());
        nStatusCalls = m_frame.m_status.size();
        nHints = m_view.m_hints.size();
    };
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("B", 48, 64)), 1);
    pB = m_doc.GetCurrentEntry();
    ASSERT_TRUE(WaitForJobs(m_doc));

    ASSERT_TRUE(bSwitched);
    EXPECT_EQ(priorities, (std::vector<QThread::Priority>{QThread::IdlePriority, QThread::NormalPriority,
                                                           QThread::IdlePriority}));
    EXPECT_EQ(m_frame.m_status.size(), nStatusCalls);
    EXPECT_EQ(m_view.m_hints.size(), nHints);
    EXPECT_EQ(m_doc.GetCurrentIndex(), 0);
    EXPECT_EQ(m_doc.GetTitle(), "A");
    EXPECT_EQ(m_frame.m_probe.Completions(pB), 1);  // the frame ignores it: B is not shown

    m_doc.SetCurrent(1);
    EXPECT_EQ(m_frame.m_status.back().pEntry, pB);
    EXPECT_GT(pB->m_nCompressedSize, 0u);
    EXPECT_TRUE(pB->m_pOutImage);
}

TEST(CompressJob, DocumentDestroyedWhileJobsRun)
{
    CFakeFrame frame;
    auto pDoc = std::make_unique<CTestDoc>();
    pDoc->SetFrame(&frame);
    ASSERT_EQ(pDoc->AddEntry(MakeEntry("A", 64, 256)), 1);
    ASSERT_EQ(pDoc->AddEntry(MakeEntry("B", 64, 256)), 1);
    const QString strTemp = MakeTempDir() + "/$VLMTMP.BMP";
    QFile temp(strTemp);
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.close();
    pDoc->SetTempFile(strTemp);
    // The workers wait on their progress notices: the destructor must answer them.
    pDoc.reset();
    EXPECT_FALSE(QFile::exists(strTemp));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(frame.m_probe.m_notices.empty());
    for (const auto& n : frame.m_probe.m_notices)
        EXPECT_NE(n.wParam, 0u) << "no completion for a record that is gone";
}
