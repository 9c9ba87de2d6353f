// The output size: the resized picture is what every part judges and saving
// writes, the choice travels with its tab, and 元のサイズ brings the picture
// back without a new resize.
#include "codec/jpeg_codec.h"
#include "document/doc_fakes.h"
#include "document/photo_metadata.h"
#include "document/vellumine_doc.h"
#include "image/dib.h"
#include "metadata/tiff_builder.h"
#include "metadata/tiff_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>

#include <cstring>

namespace {

class OutputSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.SetFrame(&m_frame);
        m_doc.SetApp(&m_app);
        m_doc.AddView(&m_view);
    }
    void TearDown() override { EXPECT_TRUE(WaitForJobs(m_doc)); }

    ImageEntry* Add(const char* pszName, int nWidth, int nHeight)
    {
        EXPECT_EQ(m_doc.AddEntry(MakeEntry(QString::fromUtf8(pszName), nWidth, nHeight)), 1);
        EXPECT_TRUE(WaitForJobs(m_doc));
        return m_doc.GetCurrentEntry();
    }

    CFakeFrame m_frame;
    CFakeApp m_app;
    CFakeView m_view;
    CTestDoc m_doc;
};

QSize sizeOf(const CDib* pDib)
{
    return pDib ? QSize(pDib->GetWidth(), pDib->GetHeight()) : QSize();
}

bool samePixels(const CDib& a, const CDib& b)
{
    return sizeOf(&a) == sizeOf(&b) && a.GetImageSize() == b.GetImageSize() &&
           std::memcmp(a.GetBits(), b.GetBits(), a.GetImageSize()) == 0;
}

TEST_F(OutputSizeTest, TheResizedPictureIsJudgedAndSavedAndTheOriginalComesBack)
{
    ImageEntry* pEntry = Add("photo", 300, 200);
    const std::shared_ptr<CDib> pOriginal = pEntry->m_pSrcImage;

    m_doc.SetOutputSize(OutputSize::LongEdge(120));
    EXPECT_TRUE(pEntry->IsBusy()) << "resized in the background";
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(sizeOf(pEntry->m_pSrcImage.get()), QSize(120, 80));
    EXPECT_EQ(sizeOf(pEntry->m_pOutImage.get()), QSize(120, 80));
    EXPECT_EQ(pEntry->m_pOriginal, pOriginal);
    EXPECT_EQ(m_view.m_hints.back(), (CFakeView::Hint{HINT_SHOW_ENTRY, pEntry}));

    // Saving writes the resized picture: the file is the preview, byte for byte
    // the length shown and pixel for pixel the picture shown.
    m_frame.m_currentParams = pEntry->m_params;
    const QString strPath = MakeTempDir() + QStringLiteral("/small.jpg");
    ASSERT_TRUE(m_doc.OnSaveDocument(strPath));
    EXPECT_EQ(QFileInfo(strPath).size(), qint64(pEntry->m_nCompressedSize));
    CDib saved;
    CJpegCodec codec;
    codec.SetImage(&saved);
    ASSERT_TRUE(codec.LoadFile(strPath));
    EXPECT_TRUE(samePixels(saved, *pEntry->m_pOutImage));

    // A quality change compresses the same resized picture again.
    const CDib* pResized = pEntry->m_pSrcImage.get();
    JpegParams params = pEntry->m_params;
    params.quality = 40;
    ASSERT_EQ(m_doc.StartCompression(params, true), 1);
    EXPECT_EQ(pEntry->m_pResizer, nullptr);
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(pEntry->m_pSrcImage.get(), pResized);

    // Back to the picture as opened, at once; then the resize made before.
    m_doc.SetOutputSize(OutputSize::Original());
    EXPECT_EQ(pEntry->m_pSrcImage, pOriginal);
    EXPECT_EQ(pEntry->m_pOriginal, nullptr);
    EXPECT_EQ(pEntry->m_pResizer, nullptr);
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(sizeOf(pEntry->m_pOutImage.get()), QSize(300, 200));
    m_doc.SetOutputSize(OutputSize::Exact(120, 0));
    EXPECT_EQ(pEntry->m_pResizer, nullptr) << "the same size as before: cached";
    EXPECT_EQ(pEntry->m_pSrcImage.get(), pResized);
}

TEST_F(OutputSizeTest, ExifPixelDimensionsFollowTheSize)
{
    auto pPhoto = MakeEntry(QStringLiteral("camera"), 320, 240);
    const Bytes exif = BuildTiff(MakeCameraExif(1, false));
    pPhoto->m_metadata.exif.assign(exif.begin(), exif.end());
    UpdatePhotoMarkers(*pPhoto, MetadataPolicy::KeepAll);
    ASSERT_EQ(m_doc.AddEntry(std::move(pPhoto)), 1);
    ImageEntry* pEntry = m_doc.GetCurrentEntry();
    const QSize asStored = ExifPixelSize(*pEntry->m_pMarkers);
    ASSERT_EQ(asStored, QSize(64, 48)) << "the fixture's own";

    m_doc.SetOutputSize(OutputSize::Percent(25));
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(ExifPixelSize(*pEntry->m_pMarkers), QSize(80, 60));
    EXPECT_EQ(pEntry->m_pOutMarkers, pEntry->m_pMarkers) << "the shown result was written with them";
    m_doc.SetOutputSize(OutputSize::Original());
    EXPECT_EQ(ExifPixelSize(*pEntry->m_pMarkers), asStored);
}

// A long edge never enlarges: the picture stays the one opened.
TEST_F(OutputSizeTest, ALongEdgeAboveThePictureChangesNothing)
{
    ImageEntry* pEntry = Add("small", 64, 48);
    const CDib* pOpened = pEntry->m_pSrcImage.get();
    const CDib* pOutput = pEntry->m_pOutImage.get();
    m_doc.SetOutputSize(OutputSize::LongEdge(800));
    EXPECT_FALSE(pEntry->IsBusy());
    EXPECT_EQ(pEntry->m_pSrcImage.get(), pOpened);
    EXPECT_EQ(pEntry->m_pOutImage.get(), pOutput);
}

TEST_F(OutputSizeTest, TheChoiceTravelsWithItsTabAndNewPicturesTakeTheLast)
{
    ImageEntry* pFirst = Add("first", 200, 100);
    m_doc.SetOutputSize(OutputSize::Percent(50));
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(m_app.m_defaultOutputSize, OutputSize::Percent(50));

    ImageEntry* pSecond = Add("second", 80, 60);
    EXPECT_EQ(pSecond->m_outputSize, OutputSize::Percent(50));
    EXPECT_EQ(sizeOf(pSecond->m_pSrcImage.get()), QSize(40, 30));
    EXPECT_EQ(sizeOf(pSecond->m_pOutImage.get()), QSize(40, 30));
    m_doc.SetOutputSize(OutputSize::Original());
    ASSERT_TRUE(WaitForJobs(m_doc));

    m_doc.SetCurrent(0);
    ASSERT_EQ(m_doc.GetCurrentEntry(), pFirst);
    EXPECT_EQ(pFirst->m_outputSize, OutputSize::Percent(50));
    EXPECT_EQ(sizeOf(pFirst->m_pSrcImage.get()), QSize(100, 50));
    EXPECT_EQ(m_frame.m_status.back().pEntry, pFirst);
    EXPECT_TRUE(m_frame.m_status.back().bSwitching) << "the bar takes the record's choice";
    EXPECT_EQ(pSecond->m_outputSize, OutputSize::Original());
    EXPECT_EQ(sizeOf(pSecond->m_pSrcImage.get()), QSize(80, 60));
}

// A choice made while a resize runs wins over it; closing the document waits
// for none of it to finish.
TEST_F(OutputSizeTest, AnotherChoiceCancelsTheRunningResize)
{
    ImageEntry* pEntry = Add("large", 1200, 900);
    m_doc.SetOutputSize(OutputSize::LongEdge(800));
    m_doc.SetOutputSize(OutputSize::LongEdge(400));
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(sizeOf(pEntry->m_pSrcImage.get()), QSize(400, 300));
    EXPECT_EQ(sizeOf(pEntry->m_pOutImage.get()), QSize(400, 300));
    EXPECT_EQ(pEntry->m_resized.size(), 1u);
}

// The first job of a large picture is still compressing it when a small
// resize of it is done: that job's result is of the wrong picture and goes.
TEST_F(OutputSizeTest, AResultOfThePictureBeforeTheResizeIsDropped)
{
    ASSERT_EQ(m_doc.AddEntry(MakeEntry(QStringLiteral("large"), 3000, 2000)), 1);
    ImageEntry* pEntry = m_doc.GetCurrentEntry();
    m_doc.SetOutputSize(OutputSize::Exact(30, 20));
    ASSERT_TRUE(WaitForJobs(m_doc));
    EXPECT_EQ(sizeOf(pEntry->m_pSrcImage.get()), QSize(30, 20));
    EXPECT_EQ(sizeOf(pEntry->m_pOutImage.get()), QSize(30, 20));
}

}  // namespace
