/*
 * Checks how a CDib travels through the clipboard in both directions. Copying must offer a whole
 * bitmap file plus a picture, and the JPEG stream when one is given; pasting must accept such a
 * file, or another program's picture, and leave the present image alone when it fails. Most of the
 * tests use the application's real clipboard, so each puts its own content there first; the last
 * swaps in a fake through CClipboard::Install and puts the old one back.
 */
#include "image/clipboard.h"
#include "image/dib.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <vector>

namespace {

// Returns void because ASSERT_TRUE needs that. A failure here leaves only this helper, and the
// calling test goes on.
void makeImage(CDib& dib, int w, int h)
{
    const BITMAPINFOHEADER bih = MakeInfoHeader(w, h, 24);
    // Padding stays zero, as in every image the program holds.
    const size_t nStride = CDib::RowStride(w, 24);
    std::vector<uint8_t> rows(nStride * h);
    // For a width of 5 a row has 15 pixel bytes in a stride of 16, so bytes 0 to 14 get the
    // pattern and byte 15 stays 0.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = i % nStride < size_t(3 * w) ? uint8_t(i * 13 + 5) : 0;
    ASSERT_TRUE(dib.CreateFromPackedDib(&bih, rows.data()));
}

}  // namespace

TEST(Clipboard, CopyPutsThePackedBitmapAndAPicture)
{
    CDib dib;
    makeImage(dib, 5, 2);
    ASSERT_TRUE(dib.CopyToClipboard());

    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    const QByteArray file = pData->data(kDibMimeType);
    // A file header of 14 bytes, then 72 of packed bitmap: 40 for the info header and two rows of
    // 16.
    ASSERT_EQ(file.size(), 14 + 72);
    EXPECT_TRUE(file.startsWith("BM"));
    // Byte 10 is the low byte of the little-endian row offset, 14 + 40 = 54.
    EXPECT_EQ(uint8_t(file[10]), 54);  // rows right behind the header
    EXPECT_EQ(std::memcmp(file.constData() + 14, dib.GetInfo(), 40), 0);
    EXPECT_EQ(std::memcmp(file.constData() + 54, dib.GetBits(), 32), 0);

    // Other programs take it as a picture: the top-left pixel in true colours.
    const QImage image = qvariant_cast<QImage>(pData->imageData());
    ASSERT_EQ(image.size(), QSize(5, 2));
    // Pixels are stored blue, green, red, so p[2] is the red that qRgb wants first.
    const uint8_t* p = dib.GetPixelAddress(0, 0);
    EXPECT_EQ(image.pixel(0, 0), qRgb(p[2], p[1], p[0]));
}

// A compressed result goes with its own stream, exactly as given; a plain
// copy offers none.
TEST(Clipboard, ACopyWithItsJpegOffersTheStreamAsItIs)
{
    CDib dib;
    makeImage(dib, 5, 2);
    // The length is passed because the data contains a zero byte, where a plain C string would
    // end.
    const QByteArray jpeg("\xFF\xD8 any bytes \0 at all \xFF\xD9", 22);
    ASSERT_TRUE(dib.CopyToClipboard(jpeg));
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    EXPECT_TRUE(pData->hasFormat(kJpegMimeType));
    EXPECT_EQ(pData->data(kJpegMimeType), jpeg);
    EXPECT_EQ(pData->data(kDibMimeType).size(), 14 + 72);
    EXPECT_TRUE(pData->hasImage());

    // This copy replaces the clipboard's data, so the pointer from the first copy is no longer
    // valid and is fetched anew.
    ASSERT_TRUE(dib.CopyToClipboard());
    pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    EXPECT_FALSE(pData->hasFormat(kJpegMimeType));
}

TEST(Clipboard, CopyThenPasteGivesTheSameImage)
{
    CDib source;
    makeImage(source, 7, 3);
    ASSERT_TRUE(source.CopyToClipboard());
    CDib pasted;
    ASSERT_TRUE(pasted.PasteFromClipboard());
    EXPECT_EQ(std::memcmp(pasted.GetInfo(), source.GetInfo(), 40), 0);
    ASSERT_EQ(pasted.GetImageSize(), source.GetImageSize());
    EXPECT_EQ(std::memcmp(pasted.GetBits(), source.GetBits(), size_t(source.GetImageSize())), 0);
}

TEST(Clipboard, PasteOfTextOnlyFailsAndKeepsTheImage)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("テキスト"));
    EXPECT_FALSE(CClipboard::Get().IsDibAvailable());
    CDib dib;
    makeImage(dib, 2, 2);
    // Comparing the address, not only the contents, shows that the failed paste did not even
    // replace the buffer.
    const uint8_t* pOldBits = dib.GetBits();
    EXPECT_FALSE(dib.PasteFromClipboard());
    EXPECT_EQ(dib.GetBits(), pOldBits);
    EXPECT_EQ(dib.GetWidth(), 2);
}

TEST(Clipboard, PasteTakesAnotherProgramsPicture)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(2, 0, qRgb(200, 100, 50));
    image.setPixel(0, 1, qRgba(0, 0, 0, 0));  // transparent: white behind it
    QGuiApplication::clipboard()->setImage(image);
    ASSERT_TRUE(CClipboard::Get().IsDibAvailable());
    CDib dib;
    ASSERT_TRUE(dib.PasteFromClipboard());
    ASSERT_EQ(dib.GetBitCount(), 24);
    ASSERT_EQ(dib.GetWidth(), 3);
    ASSERT_EQ(dib.GetHeight(), 2);
    const uint8_t* p = dib.GetPixelAddress(2, 0);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{50, 100, 200}));
    p = dib.GetPixelAddress(0, 1);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 255, 255}));
}

TEST(Clipboard, PasteReadsABitmapFileByItsRowOffset)
{
    // Another program's bitmap file with a gap between the table and the rows.
    const BITMAPINFOHEADER bih = MakeInfoHeader(1, 2, 24);
    // Two rows of one pixel each: three colour bytes and one of padding, 8 bytes in all.
    const QByteArray rows("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    QByteArray file("BM\0\0\0\0\0\0\0\0", 10);
    // The offset is 60, with six filler bytes after the header. A reader that took the rows to
    // start at 54 would load the x bytes as pixels.
    const char offBits[4] = {14 + 40 + 6, 0, 0, 0};
    file += QByteArray(offBits, 4) + QByteArray(reinterpret_cast<const char*>(&bih), 40) + QByteArray(6, 'x') + rows;
    auto* pData = new QMimeData;
    pData->setData(kDibMimeType, file);
    QGuiApplication::clipboard()->setMimeData(pData);

    CDib dib;
    ASSERT_TRUE(dib.PasteFromClipboard());
    ASSERT_EQ(dib.GetImageSize(), 8u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dib.GetBits()), 8), rows);

    // A file the reader refuses pastes nothing.
    file[10] = char(200);
    // The offset now says 200 in a file of 68 bytes, so the rows would begin past its end. The
    // clipboard owns the earlier QMimeData, so the changed file needs a new one.
    pData = new QMimeData;
    pData->setData(kDibMimeType, file);
    QGuiApplication::clipboard()->setMimeData(pData);
    EXPECT_FALSE(dib.PasteFromClipboard());
    EXPECT_EQ(dib.GetImageSize(), 8u);
}

TEST(Clipboard, AShortBlockIsRefused)
{
    // A block whose header promises more rows than it carries.
    struct CShortClipboard : CClipboard {
        bool IsDibAvailable() const override { return true; }
        bool SetDib(const QByteArray&) override { return false; }
        QByteArray GetDib() const override
        {
            // A 100 x 100 image at 24 bits needs 30000 bytes of rows; only 64 follow the header.
            BITMAPINFOHEADER bih{40, 100, 100, 1, 24, 0, 0, 0, 0, 0, 0};
            return QByteArray(reinterpret_cast<const char*>(&bih), 40) + QByteArray(64, '\0');
        }
        bool OwnsClipboard() const override { return false; }
        void Clear() override {}
    } fake;
    // The fake lives on this test's stack, so the old clipboard must be back before the test
    // returns. The checks in between are EXPECT, which do not return early and skip that.
    CClipboard* pOld = CClipboard::Install(&fake);
    CDib dib;
    makeImage(dib, 2, 2);
    EXPECT_FALSE(dib.PasteFromClipboard());
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_FALSE(dib.CopyToClipboard());
    CClipboard::Install(pOld);
}
