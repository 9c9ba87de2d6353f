// Turning pictures upright by their EXIF orientation, and reading the tag.
#include "metadata/orientation.h"

#include "image/dib.h"
#include "support/test_support.h"
#include "tiff_builder.h"

#include <gtest/gtest.h>

namespace {

QRgb sourcePixel(int x, int y)
{
    return qRgb(x * 3 + 1, y * 5 + 2, (x * 7 + y * 11) & 0xFF);
}

// Where the stored pixel (x, y) lands on the upright picture, as the EXIF
// definition says where the stored row 0 and column 0 lie: forward, unlike
// the code, which looks up each output pixel's source.
QPoint uprightPosition(int nOrientation, int x, int y, int w, int h)
{
    switch (nOrientation) {
    case 2: return {w - 1 - x, y};          // row 0 at the top, column 0 on the right
    case 3: return {w - 1 - x, h - 1 - y};  // row 0 at the bottom, column 0 on the right
    case 4: return {x, h - 1 - y};          // row 0 at the bottom, column 0 on the left
    case 5: return {y, x};                  // row 0 on the left, column 0 at the top
    case 6: return {h - 1 - y, x};          // row 0 on the right, column 0 at the top
    case 7: return {h - 1 - y, w - 1 - x};  // row 0 on the right, column 0 at the bottom
    case 8: return {y, w - 1 - x};          // row 0 on the left, column 0 at the bottom
    default: return {x, y};
    }
}

TEST(ApplyOrientation, EveryOrientationMovesEachPixelWhereTheDefinitionSays)
{
    // 5x3 is small and asymmetric with padded rows of different strides once
    // turned; 131x67 crosses the tiles of the transposing cases.
    for (const QSize size : {QSize(5, 3), QSize(131, 67)}) {
        for (int nOrientation = 1; nOrientation <= 8; ++nOrientation) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " orientation " << nOrientation);
            const int w = size.width(), h = size.height();
            auto pDib = MakePicture24(w, h, sourcePixel);
            ASSERT_TRUE(ApplyOrientation(*pDib, nOrientation));
            const bool bTurned = nOrientation >= 5;
            ASSERT_EQ(pDib->GetWidth(), bTurned ? h : w);
            ASSERT_EQ(pDib->GetHeight(), bTurned ? w : h);
            if (nOrientation > 1) {
                EXPECT_EQ(pDib->GetInfo()->biSizeImage, pDib->GetImageSize());
            }
            const std::vector<uint32_t> pixels = Pixels24(*pDib);
            int nWrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const QPoint p = uprightPosition(nOrientation, x, y, w, h);
                    const uint32_t nGot = pixels[size_t(p.y() * pDib->GetWidth() + p.x())];
                    nWrong += nGot != (sourcePixel(x, y) & 0xFFFFFF);
                }
            EXPECT_EQ(nWrong, 0);
        }
    }
}

TEST(ApplyOrientation, LeavesPicturesAloneForValuesOutsideTheTable)
{
    for (const int nOrientation : {0, 1, 9, -6}) {
        auto pDib = MakePicture24(5, 3, sourcePixel);
        const std::vector<uint32_t> before = Pixels24(*pDib);
        EXPECT_TRUE(ApplyOrientation(*pDib, nOrientation)) << nOrientation;
        EXPECT_EQ(Pixels24(*pDib), before) << nOrientation;
    }
    CDib empty;
    EXPECT_FALSE(ApplyOrientation(empty, 6));
}

TEST(ApplyOrientation, KeepsThePictureWhenMemoryRunsOut)
{
    auto pDib = MakePicture24(40, 30, sourcePixel);
    const std::vector<uint32_t> before = Pixels24(*pDib);
    SetPixelBlockLimitForTesting(100);
    const bool bApplied = ApplyOrientation(*pDib, 6);
    SetPixelBlockLimitForTesting(kMaxPixelBytes);
    EXPECT_FALSE(bApplied);
    EXPECT_EQ(pDib->GetWidth(), 40);
    EXPECT_EQ(Pixels24(*pDib), before);
}

TEST(ExifOrientation, ReadsTheTagAndFallsBackToOneOnAnythingOdd)
{
    auto exifWith = [](std::vector<TiffField> ifd0, bool bBigEndian = false) {
        TiffLayout layout;
        layout.bBigEndian = bBigEndian;
        layout.ifds = {std::move(ifd0)};
        return BuildTiff(layout);
    };
    Bytes truncated = exifWith({ShortField(271, 0), ShortField(274, 6)});
    truncated.resize(truncated.size() - 10);
    Bytes badOffset = exifWith({ShortField(274, 6)});
    badOffset[4] = 0xF0;
    const struct {
        const char* pszName;
        Bytes exif;
        int nExpected;
    } cases[] = {
        {"little endian", exifWith({ShortField(274, 6)}), 6},
        {"big endian", exifWith({ShortField(274, 8)}, true), 8},
        {"among other tags", BuildTiff(MakeCameraExif(3, true)), 3},
        {"absent", exifWith({ShortField(271, 6)}), 1},
        {"zero", exifWith({ShortField(274, 0)}), 1},
        {"nine", exifWith({ShortField(274, 9)}), 1},
        {"LONG instead of SHORT", exifWith({LongField(274, 6)}), 1},
        {"two SHORTs", exifWith({TiffField{274, 3, {6, 6}, {}, -1, -1}}), 1},
        {"table cut short", truncated, 1},
        {"IFD0 past the end", badOffset, 1},
        {"not TIFF", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0, 1, 0}, 1},
        {"empty", Bytes{}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExifOrientation(c.exif), c.nExpected) << c.pszName;
}

}  // namespace
