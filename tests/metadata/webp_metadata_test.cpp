// The metadata of WebP files: the ICCP, EXIF and "XMP " chunks of the extended format.
#include "metadata/webp_metadata.h"

#include "chunk_builder.h"
#include "tiff_builder.h"

#include <gtest/gtest.h>

namespace {

// The chunk's size field says 601 while its data takes 602 bytes in the file. A reader that
// returned the pad byte would fail the comparison, and one that didn't step over it would miss the
// chunks behind.
const Bytes kIcc(601, 0x5A);  // odd: the chunk is padded
const Bytes kExif = BuildTiff(MakeCameraExif(6, true));
const Bytes kXmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>', ' '};
const Bytes kImage = WebpChunk("VP8L", {0x2F, 0, 0, 0, 0});  // where the picture goes; never read here
constexpr uint8_t kAllFlags = kWebpIccFlag | kWebpExifFlag | kWebpXmpFlag;

// Writes all three metadata chunks whatever nFlags says, so a case can show that a chunk present
// but not announced is left out.
Bytes tagged(uint8_t nFlags)
{
    return BuildWebp(nFlags, 1, 1, {WebpChunk("ICCP", kIcc), kImage, WebpChunk("EXIF", kExif), WebpChunk("XMP ", kXmp)});
}

// Overwrites four bytes at nPos, lowest byte first as RIFF stores its sizes: 9 becomes 09 00 00
// 00. The file must already reach nPos + 3.
void setLength(Bytes& file, size_t nPos, uint32_t nLength)
{
    for (int i = 0; i < 4; ++i)
        file[nPos + size_t(i)] = uint8_t(nLength >> (8 * i));
}

// A picture without VP8X, followed by a profile nothing announces.
Bytes simpleFormat()
{
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    const Bytes icc = WebpChunk("ICCP", kIcc);
    file.insert(file.end(), kImage.begin(), kImage.end());
    file.insert(file.end(), icc.begin(), icc.end());
    // Done last because the size covers everything after its own field, the total less 8 bytes.
    setLength(file, 4, uint32_t(file.size() - 8));
    return file;
}

TEST(ReadWebpMetadata, TakesTheChunksTheFlagsAnnounce)
{
    // The expected value stays kExif, so the reader has to strip the signature from the front.
    Bytes exifSigned = kExif;
    exifSigned.insert(exifSigned.begin(), kExifSignature, kExifSignature + kExifSignatureSize);
    const struct {
        const char* pszName;
        Bytes file;
        bool bIcc, bExif, bXmp;
    } cases[] = {
        {"all three", tagged(kAllFlags), true, true, true},
        {"profile only announced", tagged(kWebpIccFlag), true, false, false},
        {"EXIF and XMP only announced", tagged(kWebpExifFlag | kWebpXmpFlag), false, true, true},
        {"EXIF behind JPEG's signature", BuildWebp(kWebpExifFlag, 1, 1, {kImage, WebpChunk("EXIF", exifSigned)}),
         false, true, false},
        {"the simple format has none", simpleFormat(), false, false, false},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadWebpMetadata(c.file.data(), c.file.size());
        EXPECT_EQ(meta.icc, c.bIcc ? kIcc : Bytes()) << c.pszName;
        EXPECT_EQ(meta.exif, c.bExif ? kExif : Bytes()) << c.pszName;
        EXPECT_EQ(meta.xmp, c.bXmp ? kXmp : Bytes()) << c.pszName;
    }
}

TEST(ReadWebpMetadata, StaysWithinTheFileAndTheRiffSize)
{
    const Bytes good = tagged(kAllFlags);
    const size_t nIccp = 12 + 18;  // RIFF header, VP8X
    // The ICCP chunk takes an 8-byte header and 602 bytes of padded data; the picture's chunk lies
    // between it and EXIF.
    const size_t nExif = nIccp + 8 + 602 + kImage.size();
    Bytes iccPastEnd = good;
    setLength(iccPastEnd, nIccp + 4, uint32_t(good.size()));
    Bytes iccHuge = good;
    // The data starts at 38, and 38 + 0xFFFFFFF0 wraps to 22 in 32 bits, which would look like an
    // end inside the file.
    setLength(iccHuge, nIccp + 4, 0xFFFFFFF0u);
    Bytes riffShort = good;
    // The RIFF size counts from byte 8, so this value ends the RIFF exactly where the EXIF chunk
    // starts.
    setLength(riffShort, 4, uint32_t(nExif - 8));  // EXIF and XMP lie past the RIFF's end
    Bytes riffHuge = good;
    setLength(riffHuge, 4, 0xFFFFFFFFu);
    // Keeps the EXIF chunk's header and 12 bytes of its data; the profile before it is complete
    // and still expected.
    const Bytes cutInExif(good.begin(), good.begin() + ptrdiff_t(nExif + 20));
    Bytes vp8xShort = good;
    // Byte 16 holds the VP8X chunk's size, normally 10. With 9 the flags are not used, and nothing
    // is expected.
    setLength(vp8xShort, 16, 9);
    const struct {
        const char* pszName;
        Bytes file;
        bool bIcc, bExif, bXmp;
    } cases[] = {
        {"profile past the end", iccPastEnd, false, false, false},
        {"profile size near 2^32", iccHuge, false, false, false},
        {"RIFF size short of the file", riffShort, true, false, false},
        {"RIFF size past the file", riffHuge, true, true, true},
        {"file cut in the EXIF chunk", cutInExif, true, false, false},
        {"VP8X too short", vp8xShort, false, false, false},
        {"header only", Bytes(good.begin(), good.begin() + 12), false, false, false},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadWebpMetadata(c.file.data(), c.file.size());
        EXPECT_EQ(meta.icc, c.bIcc ? kIcc : Bytes()) << c.pszName;
        EXPECT_EQ(meta.exif, c.bExif ? kExif : Bytes()) << c.pszName;
        EXPECT_EQ(meta.xmp, c.bXmp ? kXmp : Bytes()) << c.pszName;
    }
}

}  // namespace
