// What opening a TIFF file takes from its first IFD.
#include "metadata/tiff_metadata.h"

#include "tiff_builder.h"

#include <gtest/gtest.h>

namespace {

const Bytes kIcc = Bytes(600, 0x5A);
// The two trailing spaces belong to the packet: the test compares all six bytes, so a reader that
// trims them fails.
const Bytes kXmp = {'<', 'x', '/', '>', ' ', ' '};

TiffLayout taggedTiff(bool bBigEndian)
{
    TiffLayout layout;
    layout.bBigEndian = bBigEndian;
    layout.ifds = {{ShortField(256, 5), ShortField(274, 8), BytesField(700, 1, kXmp), BytesField(34675, 7, kIcc)}};
    layout.nIfd0Next = 0;  // a chain that loops: only IFD0 is read
    return layout;
}

// The value offset of entry nIndex in IFD0.
size_t valueField(size_t nIndex)
{
    // Skips the 8-byte header, the 2-byte entry count and the earlier 12-byte entries, then the
    // entry's own tag, type and count: entry 3 gives 8 + 2 + 36 + 8 = 54.
    return 8 + 2 + 12 * nIndex + 8;
}

TEST(ReadTiffMetadata, ReadsOrientationProfileAndPacketInBothByteOrders)
{
    for (const bool bBigEndian : {false, true}) {
        const Bytes file = BuildTiff(taggedTiff(bBigEndian));
        const TiffMetadata meta = ReadTiffMetadata(file.data(), file.size());
        EXPECT_EQ(meta.nOrientation, 8) << bBigEndian;
        EXPECT_EQ(meta.icc, kIcc) << bBigEndian;
        EXPECT_EQ(meta.xmp, kXmp) << bBigEndian;
    }
}

TEST(ReadTiffMetadata, LeavesOutWhatLiesOutsideTheFile)
{
    const Bytes good = BuildTiff(taggedTiff(false));
    Bytes iccPastEnd = good;
    // In little-endian order the second byte adds 0x4000, so the offset passes 16384 in a file of
    // under 1 KB.
    iccPastEnd[valueField(3) + 1] = 0x40;
    Bytes hugeIccCount = good;
    // The byte before the offset is the count's highest, turning 600 into 0xFF000258.
    hugeIccCount[valueField(3) - 1] = 0xFF;
    Bytes xmpOffsetWraps = good;
    // 0xFFFFFFFF plus the packet's 6 bytes is 5 in 32 bits, which a wrapped bounds check would
    // accept.
    for (int i = 0; i < 4; ++i)
        xmpOffsetWraps[valueField(2) + size_t(i)] = 0xFF;
    Bytes ifdPastEnd = good;
    ifdPastEnd[6] = 0x10;
    Bytes cut = good;
    // Keeps all four entries but drops the next-IFD offset after them; even the orientation is
    // then expected to stay at 1.
    cut.resize(8 + 2 + 12 * 4);
    const struct {
        const char* pszName;
        Bytes file;
        int nOrientation;
        bool bIcc, bXmp;
    } cases[] = {
        {"ICC past the end", iccPastEnd, 8, false, true},
        {"ICC count near 2^32", hugeIccCount, 8, false, true},
        {"XMP offset wraps", xmpOffsetWraps, 8, true, false},
        {"IFD0 past the end", ifdPastEnd, 1, false, false},
        {"IFD0 cut short", cut, 1, false, false},
        {"only a header", Bytes(good.begin(), good.begin() + 8), 1, false, false},
    };
    for (const auto& c : cases) {
        const TiffMetadata meta = ReadTiffMetadata(c.file.data(), c.file.size());
        EXPECT_EQ(meta.nOrientation, c.nOrientation) << c.pszName;
        EXPECT_EQ(!meta.icc.empty(), c.bIcc) << c.pszName;
        EXPECT_EQ(!meta.xmp.empty(), c.bXmp) << c.pszName;
    }
}

}  // namespace
