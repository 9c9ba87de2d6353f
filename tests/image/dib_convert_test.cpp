/*
 * Converts small hand-made bitmaps between colour depths and checks the header, table, padding and
 * pixels that result. The helpers assemble a packed block and load it into a CDib; the tests call
 * ConvertTo and mostly convert once more to 24 bits, so that Pixels24 can compare plain colours
 * whatever the depth in between. Failure cases compare the held memory before and after, under a
 * temporary cap on the pixel block size that has to be lifted again for later tests.
 */
#include "image/dib.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Colors = std::vector<uint32_t>;  // 0xRRGGBB, top row first

// Entries are stored blue, green, red, reserved: 0x123456 becomes 56 34 12 00.
RGBQUAD quad(uint32_t rgb)
{
    return RGBQUAD{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
}

// A packed block made by the program: header, N entries, rows.
void make(CDib& dib, const BITMAPINFOHEADER& bih, const std::vector<RGBQUAD>& table, const Bytes& rows)
{
    // The block is sized by the header, not by the table passed in. A shorter table leaves zero
    // entries behind it; a longer one would be copied past the end of the block.
    Bytes block(40 + 4 * size_t(CDib::ColorTableEntries(bih, true)), 0);
    std::memcpy(block.data(), &bih, 40);
    if (!table.empty())
        std::memcpy(block.data() + 40, table.data(), 4 * table.size());
    ASSERT_TRUE(dib.CreateFromPackedDib(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), rows.data()));
}

// One 24-bit row of the given width (the colours), bottom row first across calls.
void make24(CDib& dib, const Colors& row)
{
    // Zero-filled to the full stride, so the bytes behind the last pixel are defined. Two pixels
    // use 6 of 8 bytes.
    Bytes rows(CDib::RowStride(int64_t(row.size()), 24), 0);
    for (size_t x = 0; x < row.size(); ++x) {
        rows[3 * x] = uint8_t(row[x]);
        rows[3 * x + 1] = uint8_t(row[x] >> 8);
        rows[3 * x + 2] = uint8_t(row[x] >> 16);
    }
    make(dib, MakeInfoHeader(int(row.size()), 1, 24), {}, rows);
}

// Copies header, table or masks, and rows into one vector, so a single comparison shows whether a
// failed conversion changed anything.
Bytes heldBytes(const CDib& dib)
{
    const auto* p = reinterpret_cast<const uint8_t*>(dib.GetInfo());
    Bytes b(p, p + 40 + 4 * size_t(CDib::ColorTableEntries(*dib.GetInfo(), true)));
    b.insert(b.end(), dib.GetBits(), dib.GetBits() + dib.GetImageSize());
    return b;
}

// Caps the pixel block size for one scope. The destructor sets kMaxPixelBytes, not the earlier
// value, so nested limits would not restore the outer one.
class PixelLimit {
public:
    explicit PixelLimit(uint64_t nBytes) { SetPixelBlockLimitForTesting(nBytes); }
    ~PixelLimit() { SetPixelBlockLimitForTesting(kMaxPixelBytes); }
};

}  // namespace

TEST(DibConvert, EightBitsToTwentyFourLeavesAPlainHeader)
{
    BITMAPINFOHEADER bih = MakeInfoHeader(1, 2, 8);
    bih.biClrUsed = 256;
    bih.biClrImportant = 3;
    bih.biSizeImage = 8;
    bih.biXPelsPerMeter = 3780;
    std::vector<RGBQUAD> table(256, quad(0));
    table[7] = quad(0x123456);
    table[9] = quad(0xABCDEF);
    CDib dib;
    // The bottom row comes first: index 9 is the lower pixel and index 7 the upper, which is why
    // 0x123456 leads in the expected list. The 0xEE padding would be noticed if it were carried
    // over.
    make(dib, bih, table, {9, 0xEE, 0xEE, 0xEE, 7, 0xEE, 0xEE, 0xEE});
    ASSERT_TRUE(dib.ConvertTo(24));

    const BITMAPINFOHEADER& out = *dib.GetInfo();
    EXPECT_EQ(out.biSize, 40u);
    EXPECT_EQ(out.biBitCount, 24);
    EXPECT_EQ(out.biCompression, 0u);
    EXPECT_EQ(out.biSizeImage, 0u);
    EXPECT_EQ(out.biClrUsed, 0u);
    EXPECT_EQ(out.biClrImportant, 0u);
    EXPECT_EQ(out.biXPelsPerMeter, 3780);
    EXPECT_EQ(out.biWidth, 1);
    EXPECT_EQ(out.biHeight, 2);
    EXPECT_EQ(CDib::ColorTableEntries(out, true), 0u);
    EXPECT_EQ(dib.GetPackedSize(), 40u + 8);
    EXPECT_EQ(Pixels24(dib), (Colors{0x123456, 0xABCDEF}));
    // Row padding is written, not left from the heap.
    EXPECT_EQ(dib.GetBits()[3], 0);
    EXPECT_EQ(dib.GetBits()[7], 0);
}

TEST(DibConvert, FailureLeavesEverythingInUse)
{
    CDib dib;
    // The 1000 bytes held here grow to 3000 at 24 bits and 4000 at 32, so the limits of 2000 and
    // 3999 below are both too small, the second by one byte.
    make(dib, MakeInfoHeader(100, 10, 8), std::vector<RGBQUAD>(256, quad(0x808080)), Bytes(1000, 5));
    CDib rle;
    make(rle, MakeInfoHeader(4, 1, 8, BI_RLE8), std::vector<RGBQUAD>(256, quad(0)), Bytes(4, 0));

    const struct {
        const char* name;
        // A reference, so the cases share one bitmap. Each therefore also relies on the failure
        // before it having changed nothing.
        CDib& dib;
        int nBits;
        uint64_t nLimit;
        bool bMessage;
    } cases[] = {
        {"rows_cannot_be_had", dib, 24, 2000, true},
        {"rows_cannot_be_had_at_32", dib, 32, 3999, true},
        {"no_such_depth", dib, 2, kMaxPixelBytes, false},
        {"depth_zero", dib, 0, kMaxPixelBytes, false},
        {"rows_still_compressed", rle, 24, kMaxPixelBytes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = heldBytes(c.dib);
        const BITMAPINFOHEADER* pInfo = c.dib.GetInfo();
        const uint8_t* pBits = c.dib.GetBits();
        CMessageRecorder recorder;
        {
            // The limit covers the conversion alone and is gone before the checks run.
            PixelLimit limit(c.nLimit);
            EXPECT_FALSE(c.dib.ConvertTo(c.nBits));
        }
        EXPECT_EQ(c.dib.GetInfo(), pInfo);
        EXPECT_EQ(c.dib.GetBits(), pBits);
        EXPECT_EQ(heldBytes(c.dib), before);
        // Only a lack of memory is reported to the user; an unsupported request just returns
        // false.
        if (c.bMessage)
            EXPECT_EQ(recorder.Texts(), std::vector<QString>{QStringLiteral("ﾒﾓﾘが不足しています。")});
        else
            EXPECT_TRUE(recorder.Texts().empty());
    }
    // The limit gone, the same conversion succeeds.
    EXPECT_TRUE(dib.ConvertTo(24));

    CDib empty;
    EXPECT_FALSE(empty.ConvertTo(24));
}

TEST(DibConvert, OtherDepthsOnRequest)
{
    // The lossy results can be followed by hand. At 16 bits, green 0x80 becomes 16 of 31 and
    // widens to 0x84. At 8 bits, 0x343367 moves to the nearest multiples of 0x33, giving 0x333366.
    // At 1 bit, 0x1010F0 lies nearer to black than to white.
    const struct {
        const char* name;
        int nBits;
        Colors in;
        Colors back;  // after converting to 24 bits again
    } cases[] = {
        {"to_1_black_and_white", 1, {0x000000, 0xFFFFFF, 0x202020, 0xE0E0E0, 0x1010F0}, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
        {"to_4_standard_colours", 4, {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xC0C0C0, 0x800000, 0xF01010, 0x101010, 0xFFFFFF},
         {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xC0C0C0, 0x800000, 0xFF0000, 0x000000, 0xFFFFFF}},
        {"to_8_cube", 8, {0x336699, 0x000000, 0xFFFFFF, 0x343367, 0xCC0033}, {0x336699, 0x000000, 0xFFFFFF, 0x333366, 0xCC0033}},
        {"to_16_555", 16, {0xFF8000, 0x123456, 0xFFFFFF}, {0xFF8400, 0x103152, 0xFFFFFF}},
        {"to_32_exact", 32, {0x123456, 0xFEDCBA, 0x000001}, {0x123456, 0xFEDCBA, 0x000001}},
        {"to_24_exact", 24, {0x123456, 0xFEDCBA}, {0x123456, 0xFEDCBA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        make24(dib, c.in);
        ASSERT_TRUE(dib.ConvertTo(c.nBits));
        EXPECT_EQ(dib.GetBitCount(), c.nBits);
        EXPECT_EQ(dib.GetInfo()->biCompression, DWORD(BI_RGB));
        // Padding behind the last pixel is zero.
        const uint64_t nUsed = (c.in.size() * uint64_t(c.nBits) + 7) / 8;
        // Nine pixels at 4 bits use 36 bits, so nUsed is 5 and bytes 5 to 7 of the 8-byte row are
        // checked. Unused bits inside the last used byte are not.
        for (uint64_t i = nUsed; i < dib.GetStride(); ++i)
            EXPECT_EQ(dib.GetBits()[i], 0) << i;
        ASSERT_TRUE(dib.ConvertTo(24));
        EXPECT_EQ(Pixels24(dib), c.back);
    }

    // 5-5-5 words as stored: red in bits 10-14.
    CDib dib16;
    make24(dib16, {0xFF8000});
    ASSERT_TRUE(dib16.ConvertTo(16));
    // Red 31 shifted by 10 is 0x7C00 and green 16 shifted by 5 is 0x0200.
    EXPECT_EQ(dib16.GetBits()[0] | dib16.GetBits()[1] << 8, 0x7E00);
}

TEST(DibConvert, PalettesCarryOverOrReduceToNearest)
{
    // Same depth: table and rows as they were, counts kept.
    BITMAPINFOHEADER bih8 = MakeInfoHeader(3, 1, 8);
    // The header counts two colours while the table holds 256 entries; the whole 1024 bytes must
    // survive, as well as the count.
    bih8.biClrUsed = 2;
    std::vector<RGBQUAD> table(256, quad(0));
    table[0] = quad(0xFE0101);
    table[1] = quad(0x0000F0);
    CDib dib;
    make(dib, bih8, table, {1, 0, 1, 0});
    const Bytes rowsBefore(dib.GetBits(), dib.GetBits() + 4);
    ASSERT_TRUE(dib.ConvertTo(8));
    EXPECT_EQ(dib.GetInfo()->biClrUsed, 2u);
    EXPECT_EQ(std::memcmp(dib.GetColorTable(), table.data(), 1024), 0);
    EXPECT_EQ(Bytes(dib.GetBits(), dib.GetBits() + 4), rowsBefore);

    // Fewer bits: each entry goes to its nearest standard colour.
    ASSERT_TRUE(dib.ConvertTo(4));
    ASSERT_TRUE(dib.ConvertTo(24));
    EXPECT_EQ(Pixels24(dib), (Colors{0x0000FF, 0xFF0000, 0x0000FF}));

    // More bits: the shallower table fits whole and the picture stays exact.
    CDib dib1;
    // 0xA0 0x80 reads from the high bit as 1 0 1 0 0 0 0 0 1, so the ninth pixel comes from the
    // second byte. At 8 bits it has a byte of its own, at index 8.
    make(dib1, MakeInfoHeader(9, 1, 1), {quad(0x123456), quad(0x654321)}, {0xA0, 0x80, 0, 0});
    ASSERT_TRUE(dib1.ConvertTo(8));
    EXPECT_EQ(dib1.GetColorTable()[1].rgbRed, 0x65);
    EXPECT_EQ(dib1.GetBits()[8], 1);
    ASSERT_TRUE(dib1.ConvertTo(24));
    const uint32_t a = 0x654321, z = 0x123456;
    EXPECT_EQ(Pixels24(dib1), (Colors{a, z, a, z, z, z, z, z, a}));
}

TEST(DibConvert, BitFieldsWithoutMasksUseTheStandardLayout)
{
    // Mask entries left zero by whoever made the block: 5-5-5 and B,G,R,x.
    CDib dib16;
    // The word is 0x7C00, low byte first: the five red bits set and nothing else.
    make(dib16, MakeInfoHeader(1, 1, 16, BI_BITFIELDS), {quad(0), quad(0), quad(0)}, {0x00, 0x7C, 0, 0});
    ASSERT_TRUE(dib16.ConvertTo(24));
    EXPECT_EQ(Pixels24(dib16), Colors{0xFF0000});

    CDib dib32;
    make(dib32, MakeInfoHeader(1, 1, 32, BI_BITFIELDS), {quad(0), quad(0), quad(0)}, {0x56, 0x34, 0x12, 0xFF});
    ASSERT_TRUE(dib32.ConvertTo(24));
    EXPECT_EQ(Pixels24(dib32), Colors{0x123456});

    // Bit fields to 16 or 32 bits come out plain.
    CDib dib565;
    std::vector<RGBQUAD> masks(3);
    const DWORD m[3] = {0xF800, 0x07E0, 0x001F};
    // The masks are whole 32-bit values occupying the places of table entries, so they are copied
    // as bytes.
    std::memcpy(masks.data(), m, sizeof m);
    // 0x07E0 is full green in six bits; in five bits that is 31 shifted by 5, or 0x03E0.
    make(dib565, MakeInfoHeader(1, 1, 16, BI_BITFIELDS), masks, {0xE0, 0x07, 0, 0});
    ASSERT_TRUE(dib565.ConvertTo(16));
    EXPECT_EQ(dib565.GetInfo()->biCompression, DWORD(BI_RGB));
    EXPECT_EQ(dib565.GetBits()[0] | dib565.GetBits()[1] << 8, 0x03E0);
}
