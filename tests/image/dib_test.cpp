/*
 * Checks the geometry of CDib and the layouts it writes, on small images whose offsets can be
 * worked out by hand. Images are made through CreateFromPackedDib, then examined through pixel
 * addresses, WritePacked, WriteBmp and SaveBmp.
 */
#include "image/dib.h"
#include "platform/mem_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A w x h image of the given depth with every row byte set from (row, column).
void fill24(CDib& dib, int w, int h)
{
    const uint64_t s = CDib::RowStride(w, 24);
    std::vector<uint8_t> rows(s * h);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = uint8_t(i * 7 + 1);
    const auto bih = MakeInfoHeader(w, h, 24);
    // A failed assertion here leaves just this helper; the calling test goes on with the image as
    // it is.
    ASSERT_TRUE(dib.CreateFromPackedDib(&bih, rows.data()));
}

}  // namespace

TEST(Dib, StrideRule)
{
    // 5 pixels of 24 bits are 15 bytes, rounded up to 16; 33 pixels of 1 bit need 5 bytes and take
    // 8.
    EXPECT_EQ(CDib::RowStride(5, 24), 16u);
    EXPECT_EQ(CDib::RowStride(3, 24), 12u);
    EXPECT_EQ(CDib::RowStride(1, 1), 4u);
    EXPECT_EQ(CDib::RowStride(33, 1), 8u);
    EXPECT_EQ(CDib::RowStride(3, 4), 4u);
    EXPECT_EQ(CDib::RowStride(0, 24), 0u);
}

TEST(Dib, PixelAddresses)
{
    CDib dib;
    EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr);
    fill24(dib, 5, 3);
    const uint8_t* bits = dib.GetBits();
    // Rows are held bottom first, so with three rows y = 0 starts two strides in. Pixel (4, 1)
    // lies one stride and 4 * 3 bytes in.
    EXPECT_EQ(dib.GetPixelAddress(0, 0), bits + 16 * 2);
    EXPECT_EQ(dib.GetPixelAddress(0, 2), bits);
    EXPECT_EQ(dib.GetPixelAddress(4, 1), bits + 16 + 12);
    EXPECT_EQ(dib.GetPixelAddress(5, 0), nullptr);
    EXPECT_EQ(dib.GetPixelAddress(-1, 0), nullptr);
    EXPECT_EQ(dib.GetPixelAddress(0, 3), nullptr);
    EXPECT_EQ(dib.GetPixelAddress(0, -1), nullptr);

    // 4-bit: pixel 3 sits in byte 1 with pixel 2.
    std::vector<uint8_t> packed(40 + 64 + 4 * 2);
    const auto bih = MakeInfoHeader(8, 2, 4);
    std::memcpy(packed.data(), &bih, 40);
    CDib dib4;
    ASSERT_TRUE(dib4.CreateFromPackedDib(reinterpret_cast<const BITMAPINFOHEADER*>(packed.data()), nullptr));
    EXPECT_EQ(dib4.GetPixelAddress(3, 1), dib4.GetBits() + 1);
}

TEST(Dib, PackedRowsFollowTheTable)
{
    // 8-bit, rows null: rows start 1064 bytes after the header.
    std::vector<uint8_t> packed(1064 + 4 * 2, 0);
    const auto bih = MakeInfoHeader(3, 2, 8);
    std::memcpy(packed.data(), &bih, 40);
    // An entry is stored as blue, green, red, so red is at + 2.
    packed[40 + 4 * 5 + 2] = 0xAB;  // entry 5, red
    // The first stored row is the bottom one, hence 5 is found at y = 1 and 9 at y = 0.
    packed[1064] = 5;
    packed[1064 + 4] = 9;
    CDib dib;
    ASSERT_TRUE(dib.CreateFromPackedDib(reinterpret_cast<const BITMAPINFOHEADER*>(packed.data()), nullptr));
    EXPECT_EQ(dib.GetColorTable()[5].rgbRed, 0xAB);
    EXPECT_EQ(*dib.GetPixelAddress(0, 1), 5);
    EXPECT_EQ(*dib.GetPixelAddress(0, 0), 9);
    EXPECT_EQ(dib.GetPackedSize(), 1064u + 8);
}

TEST(Dib, WritePackedNeedsRoomForEverything)
{
    CDib dib;
    fill24(dib, 5, 2);
    // 40 for the header and two rows of 16.
    ASSERT_EQ(dib.GetPackedSize(), 72u);
    std::vector<uint8_t> block(72, 0xEE);
    EXPECT_FALSE(dib.WritePacked(block.data(), 71));
    // A refused write must not touch the buffer.
    EXPECT_EQ(block, std::vector<uint8_t>(72, 0xEE));
    EXPECT_FALSE(dib.WritePacked(nullptr, 72));
    ASSERT_TRUE(dib.WritePacked(block.data(), 72));
    EXPECT_EQ(std::memcmp(block.data(), dib.GetInfo(), 40), 0);
    EXPECT_EQ(std::memcmp(block.data() + 40, dib.GetBits(), 32), 0);
}

TEST(Dib, WriteBmpLayout)
{
    CDib dib;
    fill24(dib, 2, 2);
    CMemFile file;
    ASSERT_TRUE(dib.WriteBmp(file));
    ASSERT_EQ(file.GetLength(), 70u);
    const uint8_t* p = file.GetBuffer();
    // The file length is 14 + 40 + 2 * 8 = 70, and the pixels start at 54.
    const uint8_t expectHead[14] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(std::memcmp(p, expectHead, 14), 0);
    EXPECT_EQ(std::memcmp(p + 14, dib.GetInfo(), 40), 0);
    EXPECT_EQ(std::memcmp(p + 54, dib.GetBits(), 16), 0);
}

TEST(Dib, SaveBmpRaisesWhenTheFileCannotBeMade)
{
    CDib dib;
    fill24(dib, 2, 2);
    EXPECT_THROW(dib.SaveBmp(MakeTempDir() + "/no/such/folder/x.bmp"), CFileException);
}
