// The batch engine on a folder of fixtures: every output fits its rule and
// the next quality does not, originals are never written, existing outputs
// go as chosen, the report's figures are the files', and a cancel leaves
// whole files only.
#include "batch_fixtures.h"

#include "batch/batch_engine.h"
#include "batch/batch_report.h"
#include "codec/jpeg_codec.h"
#include "document/image_entry.h"
#include "image/dib.h"
#include "metadata/metadata_markers.h"
#include "metadata/tiff_builder.h"
#include "resize/resize_dib.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <map>
#include <thread>

namespace {

// Gives each test its own folder with three pictures of different shapes: a.jpg and b.bmp in the
// input folder and c.jpg one level below it. The helpers plan that folder, run the engine on the
// plan and hand back the filled report.
class BatchEngineTest : public ::testing::Test {
protected:
    // The output folder is not made here. Most runs therefore start without it, and a test that
    // needs something in it beforehand creates it itself.
    void SetUp() override
    {
        m_strDir = MakeTempDir();
        m_strIn = m_strDir + QStringLiteral("/in");
        m_strOut = m_strDir + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(m_strIn + QStringLiteral("/sub")));
        ASSERT_TRUE(WriteFixtureJpeg(m_strIn + QStringLiteral("/a.jpg"), 96, 64, 1));
        ASSERT_TRUE(WriteFixtureBmp(m_strIn + QStringLiteral("/b.bmp"), 64, 48, 2));
        ASSERT_TRUE(WriteFixtureJpeg(m_strIn + QStringLiteral("/sub/c.jpg"), 57, 71, 3));
    }

    // Without recursion c.jpg is left out and two items remain. Tests that index the rows rely on
    // a.jpg coming first and b.bmp second.
    std::vector<BatchItem> Plan(bool bRecursive = true) const
    {
        CBatchPlan plan;
        plan.Add({m_strIn}, bRecursive, m_strOut);
        return plan.GetItems();
    }

    // Runs the batch and returns its report; askReplace answers Ask.
    CBatchReport Run(const BatchOptions& options, std::vector<BatchItem> items,
                     std::function<bool(const QString&)> askReplace = {})
    {
        CBatchReport report;
        CBatchEngine::Callbacks callbacks;
        // The index puts a result in its item's row, so rows follow the plan whichever worker
        // finishes first.
        callbacks.onResult = [&](size_t nIndex, const BatchResult& result) { report.Set(nIndex, result); };
        callbacks.askReplace = std::move(askReplace);
        CBatchEngine engine(options, std::move(items), callbacks);
        // The callbacks refer to the local report, so they must all be done when Run returns and
        // the report is handed back.
        engine.Run();
        return report;
    }

    // Two jobs let pictures overlap in an ordinary run. The folder is the one Plan gives its
    // items, and the two must agree.
    BatchOptions Options() const
    {
        BatchOptions options;
        options.strOutputFolder = m_strOut;
        options.nJobs = 2;
        return options;
    }

    QString m_strDir, m_strIn, m_strOut;
};

// The rows of the report are the files: sizes, quality and pixels read back.
void expectRowIsFile(const BatchResult& row)
{
    // A failed ASSERT leaves only this helper, not the test that called it; a caller that cannot
    // go on has to check for that itself.
    ASSERT_EQ(row.nStatus, BatchResult::Status::Done) << row.strSource.toStdString() << row.strMessage.toStdString();
    EXPECT_EQ(row.nSourceSize, uint64_t(QFileInfo(row.strSource).size()));
    EXPECT_EQ(row.nOutputSize, uint64_t(QFileInfo(row.strOutput).size()));
    CDib output;
    CJpegCodec codec;
    codec.SetImage(&output);
    ASSERT_TRUE(codec.LoadFile(row.strOutput));
    EXPECT_EQ(output.GetWidth(), row.nWidth);
    // A DIB's height can be negative to mark top-down rows, so its magnitude is compared.
    EXPECT_EQ(std::abs(output.GetHeight()), row.nHeight);
}

// Runs the plan under each rule and works out the expected size or score again through the codec,
// without asking the engine. A chosen quality is right when it meets the limit and its neighbour
// on the better-looking side (size) or the worse-looking side (score) does not.
TEST_F(BatchEngineTest, EachOutputFitsItsRuleAndTheNextQualityDoesNot)
{
    // Limits taken from the first fixture, so the answers lie inside 1 to 100.
    const std::unique_ptr<ImageEntry> pFirst = ReadLikeOpening(m_strIn + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(pFirst);
    JpegEncoding at50;
    at50.params.quality = 50;
    at50.optimizeCoding = 1;
    const double dButteraugli = ScoreAt(*pFirst, at50, true).value();
    const double dSsim = ScoreAt(*pFirst, at50, false).value();

    // A score limit of 0 means that measure is not used, so each score case sets just one of the
    // two.
    struct Case {
        const char* pszName;
        BatchRule nRule;
        bool bGrayscale;
        double dMaxButteraugli;
        double dMinSsim;
    };
    const Case cases[] = {
        {"params", BatchRule::Params, false, 0, 0},
        {"params grey", BatchRule::Params, true, 0, 0},
        {"size", BatchRule::TargetSize, false, 0, 0},
        {"size grey", BatchRule::TargetSize, true, 0, 0},
        {"butteraugli", BatchRule::TargetScore, false, dButteraugli, 0},
        {"ssim", BatchRule::TargetScore, false, 0, dSsim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Every case writes the same output names, so the last case's files must go or this run
        // would meet them as existing outputs.
        QDir(m_strOut).removeRecursively();
        BatchOptions options = Options();
        options.nRule = c.nRule;
        options.params.quality = 70;
        options.params.grayscale = c.bGrayscale;
        // Holds the settings apart from quality, so the encodings taken from it below differ in
        // quality alone. The 1 asks for optimized coding, which has to match what the run uses for
        // the sizes to agree.
        const SizeKey key = SizeKey::Of(JpegEncoding(options.params, 1));
        // The limit is a.jpg's size at quality 60. The other pictures get the same number of bytes
        // and so may settle on other qualities.
        options.nTargetBytes = SizeAt(*pFirst, key.WithQuality(60));
        options.dMaxButteraugli = c.dMaxButteraugli;
        options.dMinSsim = c.dMinSsim;
        options.bScores = true;
        const CBatchReport report = Run(options, Plan());
        ASSERT_EQ(report.GetRows().size(), 3u);
        for (const std::optional<BatchResult>& row : report.GetRows()) {
            ASSERT_TRUE(row);
            expectRowIsFile(*row);
            EXPECT_FALSE(row->bMissed);
            const std::unique_ptr<ImageEntry> pEntry = ReadLikeOpening(row->strSource);
            const JpegEncoding chosen = key.WithQuality(row->nQuality);
            // The neighbours are used by one rule each: the quality above for the size rule, the
            // quality below for the score rule. The limits keep the answers away from 1 and 100,
            // so both neighbours exist where they are needed.
            const JpegEncoding next = key.WithQuality(row->nQuality + 1);
            const JpegEncoding below = key.WithQuality(row->nQuality - 1);
            EXPECT_EQ(row->nOutputSize, SizeAt(*pEntry, chosen));
            // The size rule wants the highest quality that still fits, so one step up must be too
            // big. The score rule wants the lowest quality that passes, so one step down must
            // fail.
            switch (c.nRule) {
            case BatchRule::Params:
                EXPECT_EQ(row->nQuality, 70);
                break;
            case BatchRule::TargetSize:
                EXPECT_LE(row->nOutputSize, options.nTargetBytes);
                EXPECT_GT(SizeAt(*pEntry, next), options.nTargetBytes);
                break;
            case BatchRule::TargetScore: {
                // Butteraugli is a distance, where lower is better and the limit is a maximum;
                // SSIM is a likeness, where higher is better and the limit is a minimum. The
                // comparisons below turn round accordingly.
                const bool bButteraugli = c.dMaxButteraugli > 0;
                // The chosen quality is scored from the file on disk, the one below it from a
                // fresh compression in memory, since no file was written for that.
                const double dScore = ScoreOfFile(*pEntry, row->strOutput, bButteraugli).value();
                const double dBelow = ScoreAt(*pEntry, below, bButteraugli).value();
                if (bButteraugli) {
                    EXPECT_LE(dScore, c.dMaxButteraugli);
                    EXPECT_GT(dBelow, c.dMaxButteraugli);
                    EXPECT_DOUBLE_EQ(*row->butteraugli, dScore);
                } else {
                    EXPECT_GE(dScore, c.dMinSsim);
                    EXPECT_LT(dBelow, c.dMinSsim);
                    EXPECT_DOUBLE_EQ(*row->ssim, dScore);
                }
                break;
            }
            }
            // ScoreOfFile compares with the entry's colour source, so grey outputs are left out
            // here.
            if (!c.bGrayscale) {
                EXPECT_NEAR(*row->ssim, ScoreOfFile(*pEntry, row->strOutput, false).value(), 1e-12);
                EXPECT_NEAR(*row->butteraugli, ScoreOfFile(*pEntry, row->strOutput, true).value(), 1e-9);
            }
        }
        // The totals are held to a sum of the file sizes on disk rather than to the rows' own
        // figures.
        const CBatchReport::Totals totals = report.GetTotals();
        uint64_t nOutput = 0;
        for (const std::optional<BatchResult>& row : report.GetRows())
            nOutput += uint64_t(QFileInfo(row->strOutput).size());
        EXPECT_EQ(totals.nOutputBytes, nOutput);
        EXPECT_EQ(totals.nDone, 3);
    }
}

// A limit out of reach is not a failure: the file is still written, at quality 1 for size or 100
// for score, and the row stays Done with bMissed set and a message.
TEST_F(BatchEngineTest, RulesNoQualityMeetsWriteTheirExtremeAndSaySo)
{
    struct Case {
        const char* pszName;
        BatchRule nRule;
        double dMinSsim;
        int nQuality;
    };
    for (const Case& c : {Case{"size", BatchRule::TargetSize, 0, 1}, Case{"ssim", BatchRule::TargetScore, 1.0, 100}}) {
        SCOPED_TRACE(c.pszName);
        QDir(m_strOut).removeRecursively();
        BatchOptions options = Options();
        options.nRule = c.nRule;
        // A JPEG's tables and headers alone take more than 100 bytes, so not even quality 1 can
        // fit.
        options.nTargetBytes = 100;
        options.dMaxButteraugli = 0;
        options.dMinSsim = c.dMinSsim;
        const CBatchReport report = Run(options, Plan(false));
        ASSERT_EQ(report.GetRows().size(), 2u);
        for (const std::optional<BatchResult>& row : report.GetRows()) {
            expectRowIsFile(*row);
            EXPECT_TRUE(row->bMissed);
            EXPECT_EQ(row->nQuality, c.nQuality);
            EXPECT_FALSE(row->strMessage.isEmpty());
        }
    }
}

// The pattern has no extension, yet each output ends in .jpg, the bitmap's included. The pattern
// names only the file; the sub folder comes from the plan.
TEST_F(BatchEngineTest, SubfoldersKeepTheirPlaceAndThePatternNamesTheOutput)
{
    BatchOptions options = Options();
    options.strPattern = QStringLiteral("{name}-{q}-{w}x{h}");
    options.params.quality = 42;
    const CBatchReport report = Run(options, Plan());
    QStringList outputs;
    for (const std::optional<BatchResult>& row : report.GetRows())
        outputs << QDir(m_strOut).relativeFilePath(row->strOutput);
    // Sorted so that the comparison does not depend on the order of the rows.
    outputs.sort();
    EXPECT_EQ(outputs, QStringList({"a-42-96x64.jpg", "b-42-64x48.jpg", "sub/c-42-57x71.jpg"}));
}

TEST_F(BatchEngineTest, TheOutputSizeAndTheCodingApplyToEveryPicture)
{
    for (const bool bOptimize : {false, true}) {
        SCOPED_TRACE(bOptimize);
        QDir(m_strOut).removeRecursively();
        BatchOptions options = Options();
        options.bOptimizeCoding = bOptimize;
        options.outputSize = OutputSize::LongEdge(40);
        const CBatchReport report = Run(options, Plan());
        for (const std::optional<BatchResult>& row : report.GetRows()) {
            expectRowIsFile(*row);
            // The longer side becomes 40 whichever way the picture lies: 96 x 64 is limited by its
            // width, 57 x 71 by its height.
            EXPECT_EQ(std::max(row->nWidth, row->nHeight), 40) << row->strSource.toStdString();
            // The written stream is the resized picture's at this coding.
            const std::unique_ptr<ImageEntry> pEntry = ReadLikeOpening(row->strSource);
            auto pResized = std::make_shared<CDib>();
            ASSERT_EQ(ResizeDib(*pEntry->m_pSrcImage, row->nWidth, row->nHeight, *pResized), EResizeResult::Done);
            // SizeAt compresses the entry's picture, so the resized one must take its place before
            // the sizes are computed.
            pEntry->m_pSrcImage = pResized;
            EXPECT_EQ(row->nOutputSize, SizeAt(*pEntry, JpegEncoding(options.params, bOptimize ? 1 : 0)));
            // The other coding must give a different size; otherwise the check above would pass
            // even if the option were ignored.
            EXPECT_NE(row->nOutputSize, SizeAt(*pEntry, JpegEncoding(options.params, bOptimize ? 0 : 1)));
        }
    }
}

// A resized photo's EXIF gives the size written, as the window's saving does.
TEST_F(BatchEngineTest, AResizedPhotosExifSaysTheSizeWritten)
{
    const std::unique_ptr<CDib> pPhoto = MakePicture24(96, 64, [](int x, int y) { return qRgb(x * 2, y * 3, 90); });
    const Bytes tiff = BuildTiff(MakeCameraExif(1, false));
    // An APP1 marker (0xE1) holding EXIF starts with "Exif" and two zero bytes, and the TIFF block
    // follows directly after them.
    std::vector<JpegMarker> markers{{0xE1, {'E', 'x', 'i', 'f', 0, 0}}};
    markers[0].data.insert(markers[0].data.end(), tiff.begin(), tiff.end());
    CJpegCodec codec;
    codec.SetImage(pPhoto.get());
    codec.SetMarkers(&markers);
    const QString strPhoto = m_strDir + QStringLiteral("/photo/camera.jpg");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strPhoto).path()));
    ASSERT_TRUE(codec.CompressToFile(strPhoto, JpegParams{}));

    BatchOptions options = Options();
    options.outputSize = OutputSize::LongEdge(40);
    CBatchPlan plan;
    // Added on its own with its output folder, so the fixture's three pictures stay out of this
    // run.
    plan.AddFile(strPhoto, m_strOut);
    const CBatchReport report = Run(options, plan.GetItems());
    ASSERT_EQ(report.GetRows().size(), 1u);
    // Stops the test if the helper gave up, since the output is opened next.
    ASSERT_NO_FATAL_FAILURE(expectRowIsFile(*report.GetRows()[0]));
    const std::unique_ptr<ImageEntry> pSaved = ReadLikeOpening(report.GetRows()[0]->strOutput);
    ASSERT_TRUE(pSaved && pSaved->m_pMarkers);
    // 64 * 40 / 96 is 26.67, rounded to 27.
    EXPECT_EQ(ExifPixelSize(*pSaved->m_pMarkers), QSize(40, 27));
}

TEST_F(BatchEngineTest, AnExistingOutputIsSkippedOrReplacedAsChosen)
{
    struct Case {
        const char* pszName;
        ExistingOutput nExisting;
        bool bAnswer;  // to the question, for Ask
        bool bReplaced;
    };
    // For Skip and Replace the answer is the opposite of the expected outcome, so a run that
    // wrongly went by the question would fail.
    const Case cases[] = {
        {"skip", ExistingOutput::Skip, true, false},
        {"replace", ExistingOutput::Replace, false, true},
        {"ask yes", ExistingOutput::Ask, true, true},
        {"ask no", ExistingOutput::Ask, false, false},
    };
    const QString strOld = m_strOut + QStringLiteral("/a_web.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QDir(m_strOut).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_strOut));
        QFile old(strOld);
        // Three bytes serve as a mark: a size of 3 after the run means the old file was left
        // alone, as no JPEG is that small.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        BatchOptions options = Options();
        options.nExisting = c.nExisting;
        QStringList asked;
        const CBatchReport report = Run(options, Plan(false), [&](const QString& strOutput) {
            asked << strOutput;
            return c.bAnswer;
        });
        // The question comes once, for a_web.jpg alone, and under Skip and Replace it is not asked
        // at all.
        EXPECT_EQ(asked, c.nExisting == ExistingOutput::Ask ? QStringList{strOld} : QStringList{});
        const BatchResult& row = *report.GetRows()[0];
        EXPECT_EQ(row.nStatus, c.bReplaced ? BatchResult::Status::Done : BatchResult::Status::Skipped);
        EXPECT_EQ(QFileInfo(strOld).size() == 3, !c.bReplaced);
        EXPECT_EQ(report.GetRows()[1]->nStatus, BatchResult::Status::Done);  // b_web.jpg was not there
    }
}

TEST_F(BatchEngineTest, AFileThatCannotBeReadOrWrittenIsReportedAndTheBatchGoesOn)
{
    QFile broken(m_strIn + QStringLiteral("/broken.jpg"));
    // Just the first bytes of a JPEG: enough to look like one, too little to decode.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("\xff\xd8\xff") == 3);
    broken.close();
    // A file where the output's folder should be.
    ASSERT_TRUE(QDir().mkpath(m_strOut));
    // With a file called sub in the way, the folder for c.jpg's output cannot be made. The outputs
    // of a.jpg and b.bmp go straight into the output folder and are not affected.
    QFile blocker(m_strOut + QStringLiteral("/sub"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const CBatchReport report = Run(Options(), Plan());
    // Keyed by file name because broken.jpg adds a fourth row and the checks should not depend on
    // where it lands.
    std::map<QString, BatchResult> rows;
    for (const std::optional<BatchResult>& row : report.GetRows())
        rows[QFileInfo(row->strSource).fileName()] = *row;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows["broken.jpg"].nStatus, BatchResult::Status::Failed);
    EXPECT_FALSE(rows["broken.jpg"].strMessage.isEmpty());
    EXPECT_EQ(rows["c.jpg"].nStatus, BatchResult::Status::Failed);
    EXPECT_FALSE(rows["c.jpg"].strMessage.isEmpty());
    expectRowIsFile(rows["a.jpg"]);
    expectRowIsFile(rows["b.bmp"]);
    EXPECT_EQ(report.GetTotals().nFailed, 2);
}

// With {name} and the input folder as output, a.jpg would be written onto itself, and Replace
// allows existing files to be overwritten. FindOverwrites is not called here, so the refusal has
// to come from the engine.
TEST_F(BatchEngineTest, AnOriginalIsNeverWrittenEvenWhenThePlanWasNotChecked)
{
    BatchOptions options = Options();
    options.strOutputFolder = m_strIn;
    options.strPattern = QStringLiteral("{name}");
    options.nExisting = ExistingOutput::Replace;
    // If the file cannot be opened this is an empty array, which the comparison at the end would
    // not match.
    const QByteArray before = [&] {
        QFile file(m_strIn + QStringLiteral("/a.jpg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    CBatchPlan plan;
    plan.Add({m_strIn + QStringLiteral("/a.jpg")}, false, m_strIn);
    const CBatchReport report = Run(options, plan.GetItems());
    EXPECT_EQ(report.GetRows()[0]->nStatus, BatchResult::Status::Failed);
    QFile after(m_strIn + QStringLiteral("/a.jpg"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// Cancels from inside the first result, with seven of the eight pictures still to do. One row and
// one output must remain.
TEST_F(BatchEngineTest, ACancelStopsAfterTheCurrentPictureAndLeavesWholeFilesOnly)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(WriteFixtureJpeg(m_strIn + QStringLiteral("/more%1.jpg").arg(i), 80, 60, 10 + i));
    BatchOptions options = Options();
    // With a single worker no second picture can be under way when the cancel comes, so the count
    // of one is exact.
    options.nJobs = 1;
    CBatchReport report;
    // The callbacks are handed over when the engine is built, before there is an engine to cancel.
    // The pointer fills that gap and must be set before Run.
    CBatchEngine* pEngine = nullptr;
    CBatchEngine::Callbacks callbacks;
    callbacks.onResult = [&](size_t nIndex, const BatchResult& result) {
        report.Set(nIndex, result);
        pEngine->Cancel();
    };
    CBatchEngine engine(options, Plan(false), callbacks);
    pEngine = &engine;
    engine.Run();
    ASSERT_EQ(report.GetTotals().nFiles, 1);
    // Hidden files are listed too, so a leftover temporary file with a dot name would be noticed.
    EXPECT_EQ(QDir(m_strOut).entryList(QDir::Files | QDir::Hidden), QStringList{"a_web.jpg"});
    expectRowIsFile(*report.GetRows()[0]);
}

TEST_F(BatchEngineTest, TheMemoryBudgetHoldsOnePictureAtATimeWhenOnlyOneFits)
{
    BatchOptions options = Options();
    // As many jobs as pictures, so that the budget, not the number of workers, is what holds them
    // back.
    options.nJobs = 3;
    // Atomic because the progress callback may run on several workers at once.
    std::atomic<int> nInside{0};
    std::atomic<int> nMost{0};
    CBatchEngine::Callbacks callbacks;
    callbacks.onProgress = [&](size_t, int nPercent) {
        // Between reading (20) and writing (90) a picture is held; the pause
        // gives the other workers time to read theirs, were they let.
        if (nPercent == 20) {
            nMost = std::max(nMost.load(), ++nInside);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (nPercent == 90)
            --nInside;
    };
    // A budget of 1 is too small for any two of the pictures together, yet the run must still
    // finish by letting one through at a time.
    CBatchEngine engine(options, Plan(), callbacks, 1);
    engine.Run();
    // Exactly 1: a higher count means pictures overlapped, and 0 would mean that none was ever
    // read.
    EXPECT_EQ(nMost.load(), 1);
}

}  // namespace
