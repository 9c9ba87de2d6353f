#include "document/doc_fakes.h"
#include "image/dib.h"
#include "support/test_support.h"
#include "metrics/butteraugli.h"
#include "metrics/ssim.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include <functional>

namespace {

// Checks every score the document reports against the result shown at that
// moment, computed here again.
class CCheckingFrame : public CFakeFrame {
public:
    void ShowEntryStatus(ImageEntry* pEntry, bool bSwitching) override
    {
        CFakeFrame::ShowEntryStatus(pEntry, bSwitching);
        if (!pEntry || pEntry->m_score.IsEmpty())
            return;
        ++m_nScores;
        EXPECT_FALSE(pEntry->IsBusy());
        EXPECT_EQ(pEntry->m_params.quality, m_nExpectedQuality);
        ASSERT_TRUE(pEntry->m_pOutImage);
        EXPECT_EQ(pEntry->m_score.ssim, ComputeSsim(*pEntry->m_pSrcImage, *pEntry->m_pOutImage));
        if (pEntry->m_score.butteraugli) {
            EXPECT_EQ(pEntry->m_score.butteraugli, ComputeButteraugli(*pEntry->m_pSrcImage, *pEntry->m_pOutImage));
        }
    }
    int m_nScores = 0;
    int m_nExpectedQuality = 0;
};

class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc.SetFrame(&m_frame); }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForJobs(m_doc));
        EXPECT_TRUE(WaitForScores());
    }
    ImageEntry* Open(int nWidth, int nHeight)
    {
        auto pEntry = MakeEntry(QStringLiteral("photo"), nWidth, nHeight);
        m_frame.m_nExpectedQuality = pEntry->m_params.quality;
        EXPECT_EQ(m_doc.AddEntry(std::move(pEntry)), 1);
        EXPECT_TRUE(WaitForJobs(m_doc));
        return m_doc.GetCurrentEntry();
    }
    bool WaitForScores() { return ::WaitForScores(m_doc); }

    CCheckingFrame m_frame;
    CTestDoc m_doc;
};

}  // namespace

TEST_F(ScoreTest, AFinishedResultIsScoredAgainstItsSource)
{
    ImageEntry* pEntry = Open(120, 90);
    ASSERT_TRUE(WaitForScores());
    EXPECT_TRUE(pEntry->m_score.bComplete);
    ASSERT_TRUE(pEntry->m_score.ssim);
    ASSERT_TRUE(pEntry->m_score.butteraugli);
    EXPECT_LT(*pEntry->m_score.ssim, 1.0);
    EXPECT_GT(*pEntry->m_score.butteraugli, 0.0);
    // SSIM first, then both: the frame heard of each.
    EXPECT_EQ(m_frame.m_nScores, 2);
    // A record shown again keeps its finished score; nothing is computed anew.
    m_doc.SetCurrent(0);
    EXPECT_FALSE(m_doc.IsScoring(pEntry));
}

TEST_F(ScoreTest, AChangeDropsTheScoreAtOnceAndOnlyTheNewResultIsScored)
{
    ImageEntry* pEntry = Open(1200, 900);
    ASSERT_TRUE(m_doc.IsScoring(pEntry));  // a picture this size takes a while
    // Its SSIM is posted meanwhile and waits, undelivered, behind the change.
    QThread::msleep(300);
    JpegParams params = pEntry->m_params;
    params.quality = 20;
    m_frame.m_nExpectedQuality = 20;
    ASSERT_EQ(m_doc.StartCompression(params, true), 1);
    EXPECT_TRUE(pEntry->m_score.IsEmpty());
    EXPECT_FALSE(m_doc.IsScoring(pEntry));
    ASSERT_TRUE(WaitForJobs(m_doc));
    ASSERT_TRUE(WaitForScores());
    EXPECT_TRUE(pEntry->m_score.bComplete);
    EXPECT_GE(m_frame.m_nScores, 1);
}

TEST_F(ScoreTest, ClosingWhileScoringLetsThePicturesGoOnlyAfterTheScore)
{
    ImageEntry* pEntry = Open(1500, 1000);
    ASSERT_TRUE(m_doc.IsScoring(pEntry));
    // The score's thread, and its helper on a second core, run at idle priority.
    const int nWanted = QThread::idealThreadCount() > 1 ? 2 : 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return IdleThreads() >= nWanted; }, 10000));
    m_doc.CloseCurrent();
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    // The cancelled job reads the closed record's pictures until it ends
    // (the sanitizers would see a read after they went).
    ASSERT_TRUE(WaitForScores());
    m_frame.m_nScores = 0;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_frame.m_nScores, 0);
}

// With grayscale on, the grey result is scored against the source's luma:
// a colourful picture scores exactly as its grey version does, not as the
// colour it lost.
TEST(GrayScoreTest, AGreyResultIsScoredAgainstTheSourcesLuma)
{
    const auto colour = [](int x, int y) { return qRgb(x * 7 % 256, y * 11 % 256, (x * y + 90) % 256); };
    // BT.601's Y as the encoder computes it.
    const auto grey = [&](int x, int y) {
        const QRgb c = colour(x, y);
        const int v = (19595 * qRed(c) + 38470 * qGreen(c) + 7471 * qBlue(c) + 32768) >> 16;
        return qRgb(v, v, v);
    };
    ImageScore scores[2];
    for (int i = 0; i < 2; ++i) {
        CFakeFrame frame;
        CTestDoc doc;
        doc.SetFrame(&frame);
        auto pEntry = std::make_unique<ImageEntry>();
        pEntry->m_strName = QStringLiteral("photo");
        pEntry->m_pSrcImage = MakePicture24(128, 96, i == 0 ? std::function<QRgb(int, int)>(colour) : grey);
        ASSERT_EQ(doc.AddEntry(std::move(pEntry)), 1);
        ASSERT_TRUE(WaitForJobs(doc));
        ImageEntry* pShown = doc.GetCurrentEntry();
        ASSERT_EQ(doc.StartCompression({95, 2, 2, 0, 1}, false), 1);
        ASSERT_TRUE(WaitForJobs(doc));
        ASSERT_TRUE(WaitForScores(doc));
        ASSERT_TRUE(pShown->m_score.bComplete);
        scores[i] = pShown->m_score;
    }
    ASSERT_TRUE(scores[0].butteraugli && scores[0].ssim);
    EXPECT_EQ(scores[0].ssim, scores[1].ssim);
    EXPECT_EQ(scores[0].butteraugli, scores[1].butteraugli);
    EXPECT_LT(*scores[0].butteraugli, kSlightLossLimit) << FormatScore(scores[0]).toStdString();
}
