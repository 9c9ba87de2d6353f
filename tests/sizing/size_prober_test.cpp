/*
 * Drives CSizeProber through a test document, compares the lengths it stores in an entry's m_sizes
 * with the files that saving writes, and checks that its work ends properly on cancelling,
 * closing, a rule change and destruction. RequestCurve and StartSearch only start the work; the
 * results arrive later through the Measured and SearchEnded signals, which the fixture collects in
 * m_measured and m_answers. A test therefore runs the event loop until the prober is idle before
 * it reads final results.
 */
#include "document/doc_fakes.h"
#include "sizing/size_counter.h"
#include "sizing/size_prober.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <sched.h>
#include <thread>

namespace {

// Keeps the calling thread, and every thread it starts from now on, on the
// processor it runs on; Spin then keeps that processor busy at normal priority.
class CBusyProcessor {
public:
    CBusyProcessor()
    {
        // A pid of 0 means the calling thread. Its old mask is kept so that the destructor can put
        // it back; threads started in between keep the single processor.
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~CBusyProcessor()
    {
        // Destroying a std::thread that is still joinable ends the program, so the spinner is
        // joined here.
        Stop();
        sched_setaffinity(0, sizeof m_before, &m_before);
    }
    void Spin()
    {
        m_bStop = false;
        // Needs a Stop since the last Spin, because assigning to a std::thread that is still
        // joinable ends the program.
        m_spinner = std::thread([this] {
            // Relaxed order is enough, as the flag guards no other data.
            while (!m_bStop.load(std::memory_order_relaxed)) {
            }
        });
    }
    void Stop()
    {
        m_bStop = true;
        if (m_spinner.joinable())
            m_spinner.join();
    }

private:
    cpu_set_t m_before;
    std::atomic<bool> m_bStop{false};
    std::thread m_spinner;
};

class SizeProberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.SetFrame(&m_frame);
        connect();
    }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }
    // Waits for the document's jobs, so that a test starts with the entry's first compression
    // done. The entry belongs to the document.
    ImageEntry* Open(int nWidth, int nHeight)
    {
        EXPECT_EQ(m_doc.AddEntry(MakeEntry(QStringLiteral("photo"), nWidth, nHeight)), 1);
        EXPECT_TRUE(WaitForJobs(m_doc));
        return m_doc.GetCurrentEntry();
    }
    void connect()
    {
        QObject::connect(&Prober(), &CSizeProber::Measured, [this](ImageEntry* pEntry, const SizeKey&, int nQuality) {
            m_measured.push_back({pEntry, nQuality});
        });
        QObject::connect(&Prober(), &CSizeProber::SearchEnded,
                         [this](ImageEntry*, const SizeKey&, int nAnswer) { m_answers.push_back(nAnswer); });
    }
    CSizeProber& Prober() { return m_doc.GetSizing(); }
    bool WaitIdle()
    {
        // qWaitFor keeps handling events while it polls. Those still posted when the prober turns
        // idle are delivered next, so that late signals are counted.
        const bool bIdle = QTest::qWaitFor([this] { return Prober().IsIdle(); }, 120000);
        QCoreApplication::sendPostedEvents();
        return bIdle;
    }
    // The length of the file saving writes with these parameters.
    qint64 SavedLength(const JpegEncoding& encoding)
    {
        // If the document made another encoding from these parameters, the saved file would not be
        // comparable with the measured length.
        EXPECT_EQ(m_doc.EncodingFor(encoding.params), encoding);
        m_frame.m_currentParams = encoding.params;
        const QString strPath = m_dir.filePath(QStringLiteral("saved.jpg"));
        EXPECT_TRUE(m_doc.OnSaveDocument(strPath));
        return QFileInfo(strPath).size();
    }

    struct Measure {
        ImageEntry* pEntry;
        int nQuality;
    };
    // Declared before m_doc and so destroyed after it, since the document has been given its
    // address.
    CFakeFrame m_frame;
    CTestDoc m_doc;
    QTemporaryDir m_dir;
    std::vector<Measure> m_measured;
    std::vector<int> m_answers;
};

}  // namespace

TEST_F(SizeProberTest, TheCurveHoldsTheLengthsSavingWrites)
{
    ImageEntry* pEntry = Open(150, 110);
    for (const JpegParams& base : {JpegParams{85, 2, 2, 0, 0}, JpegParams{85, 1, 1, 1, 0}, JpegParams{85, 2, 1, 0, 1}}) {
        const SizeKey key = SizeKey::Of(m_doc.EncodingFor(base));
        Prober().RequestCurve(pEntry, key);
        ASSERT_TRUE(WaitIdle());
        const CQualitySizes& sizes = pEntry->m_sizes[key];
        // One point for each quality from 1 to 100; the six saved below include both ends.
        ASSERT_EQ(sizes.GetKnownCount(), 100);
        for (int q : {1, 2, 37, 85, 99, 100})
            EXPECT_EQ(qint64(sizes.Get(q)), SavedLength(key.WithQuality(q))) << q;
    }
    // The job's own result is a point of its curve.
    EXPECT_EQ(pEntry->m_sizes[SizeKey::Of(pEntry->Encoding())].Get(pEntry->m_params.quality), pEntry->m_nCompressedSize);
}

TEST_F(SizeProberTest, TheSearchLandsOnTheHighestQualityThatSavesWithinTheTarget)
{
    ImageEntry* pEntry = Open(150, 110);
    const SizeKey key = SizeKey::Of(pEntry->Encoding());
    const uint64_t nQ1 = CompressedSize(*pEntry->m_pSrcImage, key.WithQuality(1));
    const uint64_t nQ72 = CompressedSize(*pEntry->m_pSrcImage, key.WithQuality(72));
    const struct {
        uint64_t nTarget;
        // One byte less than quality 1 needs gives 0, the answer when nothing fits. A target of
        // exactly nQ72 must still admit 72, and a higher quality may win if its file is no longer.
        // The huge target admits 100.
        int nAnswer;  // -1: whatever saving says
    } cases[] = {{nQ1 - 1, 0}, {nQ72, -1}, {nQ72 + 3, -1}, {100000000, 100}};
    for (const auto& c : cases) {
        pEntry->m_sizes.clear();  // every search starts from nothing
        m_answers.clear();
        Prober().StartSearch(pEntry, key, c.nTarget);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(m_answers.size(), 1u) << c.nTarget;
        const int nAnswer = m_answers[0];
        if (c.nAnswer >= 0) {
            EXPECT_EQ(nAnswer, c.nAnswer);
        } else {
            EXPECT_GE(nAnswer, 72);
        }
        if (nAnswer >= 1) {
            EXPECT_LE(uint64_t(SavedLength(key.WithQuality(nAnswer))), c.nTarget);
        }
        if (nAnswer < 100) {
            // For an answer of 0 this saves at quality 1 and so confirms that even the lowest
            // quality is too long.
            EXPECT_GT(uint64_t(SavedLength(key.WithQuality(nAnswer + 1))), c.nTarget);
        }
        // Halving a range of 100 qualities takes at most seven measurements, so 14 leaves room for
        // twice that and still rules out measuring the whole curve.
        EXPECT_LE(pEntry->m_sizes[key].GetKnownCount(), 14);
    }
}

TEST_F(SizeProberTest, CancelAndCloseWhilePointsAreComputed)
{
    ImageEntry* pEntry = Open(1600, 1200);
    const SizeKey key = SizeKey::Of(pEntry->Encoding());
    // Counted before the request, so that only threads added by the prober make up the rise
    // awaited below.
    const int nIdleBefore = IdleThreads();
    Prober().RequestCurve(pEntry, key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IdleThreads() >= nIdleBefore + Prober().GetWorkerCount(); }, 10000));
    // Of the 100 points asked for, fewer than ten may be done by now; the large picture makes each
    // one slow.
    EXPECT_GT(Prober().GetPendingCount(pEntry, key), 90);
    Prober().CancelCurve();
    // Only what was already being compressed may still come.
    EXPECT_LE(Prober().GetPendingCount(pEntry, key), Prober().GetWorkerCount());
    ASSERT_TRUE(WaitIdle());
    EXPECT_LT(pEntry->m_sizes[key].GetKnownCount(), 10);

    // Closing in the middle of a curve and a search: both end at once, and
    // nothing of them arrives afterwards.
    Prober().RequestCurve(pEntry, key);
    Prober().StartSearch(pEntry, key, 50000);
    QTest::qWait(50);
    // Points that arrived before closing are allowed and are dropped here. m_answers is not
    // cleared, so the search must not have ended before the close either.
    m_measured.clear();
    m_doc.CloseCurrent();
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    // Checked before the event loop runs again: the search has to be over when CloseCurrent
    // returns, while the workers may still need the wait that follows.
    EXPECT_FALSE(Prober().IsSearching());
    EXPECT_TRUE(WaitIdle());
    QTest::qWait(200);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_measured.empty());
    EXPECT_TRUE(m_answers.empty());
}

TEST_F(SizeProberTest, ClosingAndRuleChangesNeverWaitForTheIdleWorkers)
{
    const struct {
        const char* pszName;
        std::function<void(CVellumineDoc&)> act;
        long nOwnersLeft;  // of the picture, besides the workers
    } cases[] = {
        {"close", [](CVellumineDoc& doc) { doc.CloseCurrent(); }, 0},
        {"close all", [](CVellumineDoc& doc) { doc.CloseAll(); }, 0},
        {"metadata rule",
         [](CVellumineDoc& doc) {
             // Switches to whichever policy is not in force, so that the options really change.
             PhotoOptions options = doc.GetPhotoOptions();
             options.nPolicy =
                 options.nPolicy == MetadataPolicy::StripAll ? MetadataPolicy::KeepAll : MetadataPolicy::StripAll;
             doc.SetPhotoOptions(options);
         },
         1},
    };
    m_doc.GetScores().Enable(false);  // a score's thread would hold the closed record too
    CBusyProcessor processor;         // before the workers start: they stay on its processor
    for (const auto& c : cases) {
        ImageEntry* pEntry = Open(1600, 1200);
        // A weak_ptr counts the picture's owners without being one itself.
        const std::weak_ptr<CDib> pPicture = pEntry->m_pSrcImage;
        Prober().RequestCurve(pEntry, SizeKey::Of(pEntry->Encoding()));
        // From the first point on, the workers go from one compression of the picture to the next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_measured.empty(); }, 120000)) << c.pszName;
        // The spinner takes the processor that the idle-priority workers share, so a compression
        // under way hardly advances. An action that waited for it would return only after the
        // worker had let go of the picture, and the use count below would show that.
        processor.Spin();
        m_measured.clear();
        c.act(m_doc);
        EXPECT_GT(pPicture.use_count(), c.nOwnersLeft) << c.pszName << ": returned while a worker still compresses it";
        processor.Stop();
        ASSERT_TRUE(WaitIdle()) << c.pszName;
        // With the processor free again the workers finish and drop their shares. The rule change
        // leaves one owner, since the entry stays open; closing leaves none.
        EXPECT_EQ(pPicture.use_count(), c.nOwnersLeft) << c.pszName << ": the workers let go";
        EXPECT_TRUE(m_measured.empty()) << c.pszName;
        // The rule change keeps its entry, which has to go before the next case opens its own.
        m_doc.CloseAll();
    }
}

TEST(SizeProber, TheDocumentGoesWhileACurveAndASearchAreMeasured)
{
    // In the first round the frame is detached and destroyed before the document; in the second it
    // outlives it.
    for (const bool bAsTheProgramEnds : {true, false}) {
        auto pFrame = std::make_unique<CFakeFrame>();
        auto pDoc = std::make_unique<CTestDoc>();
        pDoc->SetFrame(pFrame.get());
        ASSERT_EQ(pDoc->AddEntry(MakeEntry(QStringLiteral("photo"), 2000, 1500)), 1);
        ASSERT_TRUE(WaitForJobs(*pDoc));
        ImageEntry* pEntry = pDoc->GetCurrentEntry();
        CSizeProber& prober = pDoc->GetSizing();
        int nMeasured = 0;
        QObject::connect(&prober, &CSizeProber::Measured, [&nMeasured] { ++nMeasured; });
        const SizeKey key = SizeKey::Of(pEntry->Encoding());
        prober.RequestCurve(pEntry, key);
        prober.StartSearch(pEntry, key, 100000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nMeasured > 0; }, 120000));
        // Makes sure that work is left when the document goes; otherwise its destruction would
        // meet idle workers.
        ASSERT_GT(prober.GetPendingCount(pEntry, key), 2) << "still measuring";
        // The program leaves the frame first; a test's fixture may not.
        if (bAsTheProgramEnds) {
            pDoc->SetFrame(nullptr);
            pFrame.reset();
        }
        // Reset by hand so that the document goes before nMeasured, which the connected lambda
        // refers to. Nothing is compared afterwards: the test passes if the destruction returns
        // and the events still posted do no harm.
        pDoc.reset();
        QCoreApplication::sendPostedEvents();
    }
}
