/*
 * Checks that part of a picture, compressed on its own, shows the same pixels as that part of the
 * whole compressed picture. RegionCut widens a wanted rectangle to the piece that gets coded,
 * RegionExactPart tells which inner part of that piece must match, and CompressRegion turns the
 * piece into a picture of its own. The first test pins the rectangles with plain numbers, the
 * second compares region pixels with a whole encode and decode in memory, and the last tries cuts
 * that must be refused.
 */
#include "codec/jpeg_codec.h"
#include "document/visible_region.h"
#include "image/dib.h"
#include "platform/mem_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>

namespace {

// Detail everywhere, so that any difference in the coding shows in the pixels.
std::unique_ptr<CDib> makeBusyPicture(int nWidth, int nHeight)
{
    return MakePicture24(nWidth, nHeight, [](int x, int y) {
        // Unsigned arithmetic, so the products wrap around instead of overflowing; the three
        // channels take different bits of h and so don't run alike.
        const uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
        return qRgb(int((x * 7 + (h >> 8)) & 0xFF), int((y * 5 + (h >> 16)) & 0xFF), int((x * y + h) & 0xFF));
    });
}

// The picture goes out through result because the ASSERT_ macros need a function that returns
// void.
void decodeWhole(CDib& source, const JpegParams& params, CDib& result)
{
    CMemFile file(0x10000);
    CJpegCodec encoder;
    encoder.SetImage(&source);
    ASSERT_TRUE(encoder.Compress(file, params, true));
    // Compressing leaves the file position behind the written data, and the decoder reads from the
    // current position.
    file.SeekToBegin();
    CJpegCodec decoder;
    decoder.SetImage(&result);
    ASSERT_TRUE(decoder.Decode(file, true));
}

// Pixels of rc (picture coordinates) that differ between the whole result
// and the region's picture, which starts at ptOrigin.
int countDifferences(const CDib& whole, const CDib& region, const QPoint& ptOrigin, const QRect& rc)
{
    int nDiffering = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        for (int x = rc.left(); x <= rc.right(); ++x) {
            if (std::memcmp(whole.GetPixelAddress(x, y), region.GetPixelAddress(x - ptOrigin.x(), y - ptOrigin.y()),
                            3) != 0)
                ++nDiffering;
        }
    }
    return nDiffering;
}

}  // namespace

TEST(VisibleRegion, CutFollowsTheUnitGridWithOneUnitOfMargin)
{
    const QSize size(203, 157);  // neither side a whole number of units
    // In "4:2:0 middle" a unit is 16 x 16: columns 40 to 69 widen to 32 to 79, the exact part, and
    // one more unit on both sides gives 16 to 95, a cut 80 wide. At the picture's edge there is no
    // margin to take, so exact part and cut meet there. Grey has one component, so its unit stays
    // 8 x 8 even with 2x2 sampling.
    const struct {
        const char* pszName;
        JpegParams params;
        QRect rcWanted, rcCut, rcExact;
    } cases[] = {
        {"4:2:0 middle", {85, 2, 2, 0, 0}, QRect(40, 35, 30, 20), QRect(16, 16, 80, 64), QRect(32, 32, 48, 32)},
        {"4:4:4 middle", {85, 1, 1, 0, 0}, QRect(40, 35, 30, 20), QRect(32, 24, 48, 40), QRect(40, 32, 32, 24)},
        {"4:2:2 top left", {85, 2, 1, 0, 0}, QRect(0, 0, 10, 10), QRect(0, 0, 32, 24), QRect(0, 0, 16, 16)},
        {"4:2:0 bottom right", {85, 2, 2, 0, 0}, QRect(190, 150, 13, 7), QRect(160, 128, 43, 29),
         QRect(176, 144, 27, 13)},
        {"grey 2x2", {85, 2, 2, 0, 1}, QRect(40, 35, 30, 20), QRect(32, 24, 48, 40), QRect(40, 32, 32, 24)},
        {"outside", {85, 2, 2, 0, 0}, QRect(300, 0, 10, 10), QRect(), QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QRect rcCut = RegionCut(c.rcWanted, c.params, size);
        EXPECT_EQ(rcCut, c.rcCut);
        if (!rcCut.isEmpty()) {
            EXPECT_EQ(RegionExactPart(rcCut, c.params, size), c.rcExact);
        }
    }
}

// The reason for the margin: inside it the region decodes to the whole
// stream's pixels, in every mode, at every quality, up to the picture's edges.
TEST(VisibleRegion, RegionPixelsEqualTheWholeResult)
{
    const std::unique_ptr<CDib> pSource = makeBusyPicture(203, 157);
    const struct {
        const char* pszName;
        int32_t h, v, progressive;
    } modes[] = {
        {"4:4:4", 1, 1, 0}, {"4:2:2", 2, 1, 0}, {"4:2:0", 2, 2, 0}, {"4:2:0 progressive", 2, 2, 1},
        {"4:4:4 progressive", 1, 1, 1},
    };
    const struct {
        const char* pszName;
        QRect rcWanted;
    } positions[] = {
        {"middle", QRect(61, 47, 70, 50)},
        {"top left", QRect(0, 0, 40, 30)},
        {"bottom right", QRect(150, 120, 53, 37)},
        {"right edge, unit-wide", QRect(200, 70, 3, 9)},
        {"whole", QRect(0, 0, 203, 157)},
    };
    for (const auto& mode : modes) {
        for (const int nQuality : {30, 85, 100}) {
            const JpegParams params{nQuality, mode.h, mode.v, mode.progressive, 0};
            CDib whole;
            // Decoded once for a mode and quality, then compared with the regions at all five
            // positions.
            decodeWhole(*pSource, params, whole);
            for (const auto& pos : positions) {
                SCOPED_TRACE(QString("%1 q%2 %3").arg(mode.pszName).arg(nQuality).arg(pos.pszName).toStdString());
                const QSize size(pSource->GetWidth(), pSource->GetHeight());
                const QRect rcCut = RegionCut(pos.rcWanted, params, size);
                const QRect rcExact = RegionExactPart(rcCut, params, size);
                // Without this a too small exact part could pass the pixel comparison while wanted
                // pixels went unchecked.
                ASSERT_TRUE(rcExact.contains(pos.rcWanted));
                CDib region;
                ASSERT_TRUE(CompressRegion(*pSource, rcCut, params, nullptr, region));
                ASSERT_EQ(region.GetWidth(), rcCut.width());
                ASSERT_EQ(region.GetHeight(), rcCut.height());
                EXPECT_EQ(countDifferences(whole, region, rcCut.topLeft(), rcExact), 0);
            }
        }
    }
}

TEST(VisibleRegion, RefusesCutsOutsideThePicture)
{
    const std::unique_ptr<CDib> pSource = makeBusyPicture(40, 30);
    CDib region;
    // Columns 32 to 47 reach past the picture's width of 40.
    EXPECT_FALSE(CompressRegion(*pSource, QRect(32, 0, 16, 16), JpegParams(), nullptr, region));
    EXPECT_FALSE(CompressRegion(*pSource, QRect(), JpegParams(), nullptr, region));
    EXPECT_TRUE(region.IsEmpty());
}
