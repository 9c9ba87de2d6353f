#include "codec/jpeg_codec.h"
#include "document/doc_fakes.h"
#include "resize/output_size.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <string>
#include <vector>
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

// Length of the file that saving writes, and the picture it decodes to.
struct SavedFile {
    qint64 nLength = -1;
    CDib decoded;
};

void saveLikeTheSaveCommand(CDib& source, const JpegEncoding& encoding, SavedFile& saved)
{
    static int s_nFile = 0;
    const QString strPath = MakeTempDir() + QString("/saved%1.jpg").arg(++s_nFile);
    CJpegCodec saver;
    saver.SetImage(&source);
    ASSERT_TRUE(saver.CompressToFile(strPath, encoding));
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

// Noise compresses badly: a stream that grows over several steps of the work file.
std::unique_ptr<CDib> makeNoise(int nWidth, int nHeight)
{
    return MakePicture24(nWidth, nHeight, [](int x, int y) {
        uint32_t n = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
        n = (n ^ (n >> 13)) * 1274126177u;
        return QRgb(n ^ (n >> 16));
    });
}

// A sequential stream is decoded while it is written, a progressive one after,
// an optimised sequential one beside its standard-table twin: either way the
// preview is the saved file and what it decodes to.
TEST(CompressJob, PreviewIsTheFileThatSavingWrites)
{
    struct Case {
        std::string strName;
        JpegParams params;
        int nWidth;
        int nHeight;
        bool bNoise = false;
    };
    std::vector<Case> cases;
    for (const SamplingMode& mode : kSamplingModes)
        cases.push_back({mode.szName, {85, mode.wHorizontal, mode.wVertical, 0, 0}, 37, 29});
    cases.push_back({"1x1 progressive", {50, 1, 1, 1, 0}, 37, 29});
    cases.push_back({"2x1 quality 100", {100, 2, 1, 0, 0}, 37, 29});
    cases.push_back({"grayscale", {70, 2, 2, 0, 1}, 37, 29});
    cases.push_back({"grayscale progressive", {70, 2, 2, 1, 1}, 37, 29});
    for (const QSize size : {QSize(1, 1), QSize(17, 1), QSize(1, 17), QSize(4095, 3)})
        cases.push_back({"size " + std::to_string(size.width()) + "x" + std::to_string(size.height()),
                         {85, 2, 2, 0, 0}, size.width(), size.height()});
    cases.push_back({"several steps of the work file", {100, 1, 1, 0, 0}, 1200, 900, true});
    cases.push_back({"several steps, progressive", {100, 1, 1, 1, 0}, 1200, 900, true});
    for (const Case& c : cases)
    for (const int32_t nOptimize : {0, 1}) {
        SCOPED_TRACE(c.strName + (nOptimize ? " optimised" : " standard tables"));
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        doc.SetDefaultParams(c.params);
        doc.SetOptimizeCoding(nOptimize != 0);
        std::unique_ptr<ImageEntry> pEntry = MakeEntry("A", c.nWidth, c.nHeight);
        if (c.bNoise)
            pEntry->m_pSrcImage = makeNoise(c.nWidth, c.nHeight);
        ASSERT_EQ(doc.AddEntry(std::move(pEntry)), 1);
        ASSERT_TRUE(WaitForJobs(doc));
        ImageEntry* pA = doc.GetCurrentEntry();
        ASSERT_TRUE(pA->m_pOutImage);

        SavedFile saved;
        saveLikeTheSaveCommand(*pA->m_pSrcImage, JpegEncoding(c.params, nOptimize), saved);
        EXPECT_EQ(qint64(pA->m_nCompressedSize), saved.nLength);
        if (c.bNoise) {
            EXPECT_GT(saved.nLength, 3 * qint64(kJobFileGrowBytes));
        }
        const CDib& out = *pA->m_pOutImage;
        ASSERT_EQ(out.GetWidth(), c.nWidth);
        ASSERT_EQ(out.GetHeight(), c.nHeight);
        ASSERT_EQ(out.GetBitCount(), 24);
        ASSERT_EQ(saved.decoded.GetImageSize(), out.GetImageSize());
        EXPECT_EQ(std::memcmp(saved.decoded.GetBits(), out.GetBits(), size_t(out.GetImageSize())), 0);
        if (!c.params.grayscale && !c.bNoise && c.nWidth > 8 && c.nHeight > 8) {
            // True colours: the blue corner stays blue (stored blue, green, red).
            const uint8_t* pPixel = out.GetPixelAddress(4, 4);
            EXPECT_GT(pPixel[0], 200);
            EXPECT_LT(pPixel[2], 60);
        }
    }
}

// The next job decodes into the memory of the output two jobs back, never into
// the one shown; a picture of another size gets memory of its own.
TEST(CompressJob, OutputMemoryIsReusedOnceNoLongerShown)
{
    CFakeFrame frame;
    CTestDoc doc;
    doc.SetFrame(&frame);
    ASSERT_EQ(doc.AddEntry(MakeEntry("A", 64, 48)), 1);
    ASSERT_TRUE(WaitForJobs(doc));
    ImageEntry* pA = doc.GetCurrentEntry();
    JpegParams params = pA->m_params;
    const uint8_t* pFirst = pA->m_pOutImage->GetBits();

    params.quality = 40;
    ASSERT_EQ(doc.StartCompression(params, false), 1);
    ASSERT_TRUE(WaitForJobs(doc));
    // A score at idle priority may still read the replaced output on a busy
    // machine; that memory is reused only once it has ended.
    ASSERT_TRUE(WaitForScores(doc));
    const uint8_t* pSecond = pA->m_pOutImage->GetBits();
    EXPECT_NE(pSecond, pFirst);

    std::vector<uint8_t> shown(pSecond, pSecond + pA->m_pOutImage->GetImageSize());
    params.quality = 60;
    ASSERT_EQ(doc.StartCompression(params, false), 1);
    // While the job runs the shown output stays as it is.
    EXPECT_EQ(pA->m_pOutImage->GetBits(), pSecond);
    EXPECT_EQ(std::memcmp(pSecond, shown.data(), shown.size()), 0);
    ASSERT_TRUE(WaitForJobs(doc));
    EXPECT_EQ(pA->m_pOutImage->GetBits(), pFirst);

    SavedFile saved;
    saveLikeTheSaveCommand(*pA->m_pSrcImage, params, saved);
    EXPECT_EQ(std::memcmp(saved.decoded.GetBits(), pA->m_pOutImage->GetBits(), size_t(saved.decoded.GetImageSize())), 0);

    // Another size: the spare does not fit, and the output is still exact.
    ASSERT_EQ(doc.AddEntry(MakeEntry("B", 33, 21)), 1);
    ASSERT_TRUE(WaitForJobs(doc));
    ImageEntry* pB = doc.GetCurrentEntry();
    SavedFile savedB;
    saveLikeTheSaveCommand(*pB->m_pSrcImage, pB->m_params, savedB);
    ASSERT_EQ(pB->m_pOutImage->GetImageSize(), savedB.decoded.GetImageSize());
    EXPECT_EQ(std::memcmp(savedB.decoded.GetBits(), pB->m_pOutImage->GetBits(), size_t(savedB.decoded.GetImageSize())), 0);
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

// The encoder fails with part of the stream decoded already: the decoder
// ends, nothing half-made is shown, and the decoding pass never reports.
TEST_F(JobTest, EncoderFailingMidStreamEndsTheDecoderCleanly)
{
    std::unique_ptr<ImageEntry> pEntry = MakeEntry("A", 900, 700);
    pEntry->m_pSrcImage = makeNoise(900, 700);
    ASSERT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    ImageEntry* pA = m_doc.GetCurrentEntry();
    const CDib* pOldOutput = pA->m_pOutImage.get();
    ASSERT_TRUE(pOldOutput);
    const std::vector<uint8_t> oldPixels(pOldOutput->GetBits(), pOldOutput->GetBits() + pOldOutput->GetImageSize());
    const DWORD nOldSize = pA->m_nCompressedSize;

    CMessageRecorder recorder(IDOK);
    m_doc.m_bWorkFileFails = true;
    m_doc.m_nWorkFileLimit = kJobFileGrowBytes;  // one step of the well over a megabyte it needs
    const size_t nNoticesBefore = m_frame.m_probe.m_notices.size();
    JpegParams params = pA->m_params;
    params.quality = 100;
    params.horizontal = params.vertical = 1;
    ASSERT_EQ(m_doc.StartCompression(params, true), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));

    EXPECT_EQ(recorder.Texts(), std::vector<QString>{kWorkFileError});
    EXPECT_EQ(pA->m_pOutImage.get(), pOldOutput);
    EXPECT_EQ(std::memcmp(pOldOutput->GetBits(), oldPixels.data(), oldPixels.size()), 0);
    EXPECT_EQ(pA->m_nCompressedSize, nOldSize);
    EXPECT_FALSE(pA->IsBusy());
    const auto& notices = m_frame.m_probe.m_notices;
    for (size_t i = nNoticesBefore; i < notices.size(); ++i)
        EXPECT_NE(notices[i].nState, JOB_DECODING) << i;
    EXPECT_EQ(notices.back().wParam, 0u);
}

TEST_F(JobTest, AFailedJobIsTriedAgainOnlyAfterAnotherChange)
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

    // The frame's apply step asks with the same parameters: no output, yet
    // nothing runs, and the picture the user never changed needs no saving.
    m_doc.m_bWorkFileFails = false;
    EXPECT_EQ(m_doc.StartCompression(pA->m_params, true), 0);
    EXPECT_EQ(pA->m_bModified, 0);
    EXPECT_EQ(m_doc.CanCloseAll(), 1);
    EXPECT_EQ(recorder.Texts().size(), 1u);

    JpegParams other = pA->m_params;
    other.quality = 40;
    EXPECT_EQ(m_doc.StartCompression(other, true), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(recorder.Texts().size(), 1u);
    EXPECT_TRUE(pA->m_pOutImage);
    EXPECT_EQ(pA->m_bModified, 1);
}

TEST_F(JobTest, HiddenRecordsJobRunsAtIdlePriority)
{
    // Standard tables: the job's two threads, with no third one that may end
    // before the count.
    m_doc.SetOptimizeCoding(false);
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 48, 64)), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));
    // A's score is in: showing A again below reports nothing new.
    ASSERT_TRUE(WaitForScores(m_doc));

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
        const int nBefore = IdleThreads();
        idle.push_back(nBefore);
        // Both threads of the job: the decoding one may still be on its way in,
        // and takes the job's priority as it enters; it cannot end before the
        // stream does, which waits for this notice.
        auto settled = [&](int nExpected) {
            const QDeadlineTimer deadline(10000);
            while (IdleThreads() != nExpected && !deadline.hasExpired())
                QThread::msleep(1);
            return IdleThreads();
        };
        m_doc.SetCurrent(0);
        idle.push_back(settled(nBefore + 2));
        m_doc.SetCurrent(1);
        idle.push_back(geteuid() == 0 ? settled(nBefore) : IdleThreads());
        m_doc.SetCurrent(0);
        nStatusCalls = m_frame.m_status.size();
        nHints = m_view.m_hints.size();
    };
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("B", 48, 64)), 1);
    pB = m_doc.GetCurrentEntry();
    ASSERT_TRUE(WaitForJobs(m_doc));

    ASSERT_TRUE(bSwitched);
    ASSERT_EQ(idle.size(), 3u);
    EXPECT_EQ(idle[1], idle[0] + 2) << "hidden: both of the job's threads run at idle priority";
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

// A new metadata rule while a job runs leaves its result stale. Taking that
// result in at teardown starts nothing: a job would notify the frame that goes
// and read a record that goes.
TEST(CompressJob, TeardownStartsNoJobForAResultMadeStale)
{
    for (const bool bFrameFirst : {true, false}) {
        SCOPED_TRACE(bFrameFirst ? "frame leaves first" : "document goes first");
        auto pFrame = std::make_unique<CFakeFrame>();
        auto pDoc = std::make_unique<CTestDoc>();  // goes first if a check fails
        pDoc->SetFrame(pFrame.get());
        ASSERT_EQ(pDoc->AddEntry(MakePhotoEntry("A", 64, 256)), 1);
        ASSERT_TRUE(pDoc->IsAnyJobBusy());
        pDoc->SetPhotoOptions({true, MetadataPolicy::StripAll});
        if (bFrameFirst) {
            pDoc->SetFrame(nullptr);
            ASSERT_FALSE(pDoc->IsAnyJobBusy());
            EXPECT_TRUE(pDoc->GetScores().IsIdle());
            pFrame.reset();
        }
        pDoc.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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

namespace {

// The 3-byte pixels of rc (picture coordinates) of a picture whose top left is at ptOrigin.
std::vector<uint8_t> bytesOf(const CDib& dib, const QRect& rc, const QPoint& ptOrigin = QPoint())
{
    std::vector<uint8_t> bytes;
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        const uint8_t* p = dib.GetPixelAddress(rc.left() - ptOrigin.x(), y - ptOrigin.y());
        bytes.insert(bytes.end(), p, p + 3 * rc.width());
    }
    return bytes;
}

}  // namespace

// A job still running when the picture changes size (to a size made before,
// so at once) has parts of the old picture: they are never shown.
TEST_F(JobTest, PartsOfAPictureResizedSinceTheJobStartedAreNotShown)
{
    m_frame.m_shownRegions = {QRect(150, 100, 50, 40)};
    std::vector<QRect> shown;
    m_frame.m_regionShown = [&] {
        for (const CRegionPiece& piece : m_doc.GetRegionPieces())
            shown.push_back(piece.rcExact);
    };
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 203, 157)), 1);
    ImageEntry* pA = m_doc.GetCurrentEntry();
    ASSERT_TRUE(WaitForJobs(m_doc));
    m_doc.SetOutputSize(OutputSize::Percent(50));
    ASSERT_TRUE(WaitForJobs(m_doc));
    m_doc.SetOutputSize(OutputSize::Original());
    ASSERT_TRUE(WaitForJobs(m_doc));
    shown.clear();

    ASSERT_EQ(m_doc.StartCompression(JpegParams{40, 2, 1, 0, 0}, true), 1);
    m_doc.SetOutputSize(OutputSize::Percent(50));  // made before: no resize to wait for
    ASSERT_EQ(pA->m_pSrcImage->GetWidth(), 102);
    ASSERT_TRUE(WaitForJobs(m_doc));
    const QRect rcPicture(0, 0, pA->m_pSrcImage->GetWidth(), pA->m_pSrcImage->GetHeight());
    for (const QRect& rc : shown)
        EXPECT_TRUE(rcPicture.contains(rc)) << rc.x() << "," << rc.y() << " " << rc.width() << "x" << rc.height();
}

// What the views show comes first and exact: a first job (nothing beneath)
// and a second one (the old output beneath, which stays until the whole).
// The size belongs to the whole job alone.
TEST_F(JobTest, ShownRegionsArriveBeforeTheWholeAndEqualIt)
{
    m_frame.m_shownRegions = {QRect(30, 20, 40, 30), QRect(150, 100, 50, 40)};
    struct Seen {
        std::vector<QRect> exact;
        std::vector<std::vector<uint8_t>> bytes;
        const CDib* pOutput;
        DWORD nSize;
    };
    std::vector<Seen> seen;
    m_frame.m_regionShown = [&] {
        const ImageEntry* pEntry = m_doc.GetCurrentEntry();
        Seen s{{}, {}, pEntry->m_pOutImage.get(), pEntry->m_nCompressedSize};
        for (const CRegionPiece& piece : m_doc.GetRegionPieces()) {
            s.exact.push_back(piece.rcExact);
            s.bytes.push_back(bytesOf(*piece.pImage, piece.rcExact, piece.rcCut.topLeft()));
        }
        seen.push_back(std::move(s));
    };
    ASSERT_EQ(m_doc.AddEntry(MakeEntry("A", 203, 157)), 1);
    ImageEntry* pA = m_doc.GetCurrentEntry();
    ASSERT_TRUE(WaitForJobs(m_doc));
    const CDib* pFirstOutput = pA->m_pOutImage.get();
    ASSERT_EQ(m_doc.StartCompression(JpegParams{40, 2, 1, 1, 0}, true), 1);
    ASSERT_TRUE(WaitForJobs(m_doc));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].pOutput, nullptr);
    EXPECT_EQ(seen[0].nSize, 0u);
    EXPECT_EQ(seen[1].pOutput, pFirstOutput);  // the old output is still shown beneath
    for (const Seen& s : seen) {
        ASSERT_EQ(s.exact.size(), 2u);
        EXPECT_TRUE(s.exact[0].contains(m_frame.m_shownRegions[0]));
        EXPECT_TRUE(s.exact[1].contains(m_frame.m_shownRegions[1].intersected(QRect(0, 0, 203, 157))));
    }
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(seen[1].bytes[i], bytesOf(*pA->m_pOutImage, seen[1].exact[i]));
    // The whole replaced them; the size is the whole stream's.
    EXPECT_TRUE(m_doc.GetRegionPieces().empty());
    SavedFile saved;
    ASSERT_NO_FATAL_FAILURE(saveLikeTheSaveCommand(*pA->m_pSrcImage, pA->m_params, saved));
    EXPECT_EQ(qint64(pA->m_nCompressedSize), saved.nLength);
}
