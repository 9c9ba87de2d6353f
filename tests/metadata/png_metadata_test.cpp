// The metadata of PNG files: iCCP, eXIf and the XMP iTXt chunk.
#include "metadata/png_metadata.h"

#include "chunk_builder.h"
#include "colour/colour_transform.h"
#include "tiff_builder.h"

#include <gtest/gtest.h>

namespace {

// Two by two pixels of three bytes each.
const Bytes kPixels(2 * 2 * 3, 0x80);
// Built during static initialisation, so BuildTiff and MakeCameraExif must not come to depend on
// globals of other source files, whose order of construction is not fixed.
const Bytes kExif = BuildTiff(MakeCameraExif(6, false));
const std::string kXmp = "<x:xmpmeta><rdf:Description tiff:Orientation=\"6\"/></x:xmpmeta>";

// Adding i / 251 keeps the bytes from repeating every 256: byte 0 is 0, byte 256 is 1. Lost or
// shifted data therefore shows in a comparison.
Bytes profile(size_t nSize)
{
    Bytes b(nSize);
    for (size_t i = 0; i < nSize; ++i)
        b[i] = uint8_t(i * 7 + i / 251);
    return b;
}

// The two lists go before and behind the image data, which matters because a profile counts in
// front of it only, while EXIF and XMP count on both sides.
Bytes png(const std::vector<Bytes>& before, const std::vector<Bytes>& after = {})
{
    return BuildPng(2, 2, kPixels, before, after);
}

// Puts JPEG's EXIF signature in front of the TIFF block. The reader is expected to take it off, so
// the result equals the bare block.
Bytes withSignature(const Bytes& block)
{
    Bytes b = block;
    b.insert(b.begin(), kExifSignature, kExifSignature + kExifSignatureSize);
    return b;
}

TEST(ReadPngMetadata, FindsTheProfileExifAndXmpWhereverTheyMayBe)
{
    const Bytes icc = profile(3000);
    const Bytes xmp(kXmp.begin(), kXmp.end());
    // An iTXt chunk that is no XMP: the keyword, its NUL, the compression flag and method, two
    // empty strings ended by NUL, then the text "hi". It stands before the packet in one case, so
    // the reader must look past it.
    const Bytes comment = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0, 0, 0, 'h', 'i'};
    const struct {
        const char* pszName;
        Bytes file;
        Bytes icc, exif, xmp;
    } cases[] = {
        {"all before the image",
         png({PngChunk("iCCP", IccpData(icc)), PngChunk("eXIf", kExif), PngChunk("iTXt", XmpItxtData(kXmp, false))}),
         icc, kExif, xmp},
        {"EXIF and XMP behind the image, the packet deflated",
         png({PngChunk("iCCP", IccpData(icc))},
             {PngChunk("eXIf", kExif), PngChunk("iTXt", comment), PngChunk("iTXt", XmpItxtData(kXmp, true))}),
         icc, kExif, xmp},
        {"EXIF behind JPEG's signature", png({PngChunk("eXIf", withSignature(kExif))}), {}, kExif, {}},
        {"a profile behind the image counts for nothing", png({}, {PngChunk("iCCP", IccpData(icc))}), {}, {}, {}},
        {"only the first profile", png({PngChunk("iCCP", IccpData(icc)), PngChunk("iCCP", IccpData({1, 2}))}), icc,
         {}, {}},
        {"EXIF that is no TIFF block", png({PngChunk("eXIf", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r'})}), {}, {},
         {}},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadPngMetadata(c.file.data(), c.file.size());
        EXPECT_EQ(meta.icc, c.icc) << c.pszName;
        EXPECT_EQ(meta.exif, c.exif) << c.pszName;
        EXPECT_EQ(meta.xmp, c.xmp) << c.pszName;
    }
}

// The profile inflates to at most what the colour transforms take.
TEST(ReadPngMetadata, ProfilesInflatingPastTheCapAreLeftOut)
{
    // The sizes lie on both sides of the limit: the first must come through whole, the second must
    // give an empty profile and not a cut one.
    for (const size_t nSize : {CColourTransform::kMaxProfileSize, CColourTransform::kMaxProfileSize + 1}) {
        const Bytes file = png({PngChunk("iCCP", IccpData(Bytes(nSize, 0)))});
        // Zeros deflate to a tiny fraction of their size, so the file's length gives no hint of
        // the inflated size and the limit has to act on the inflated data.
        EXPECT_LT(file.size(), nSize / 500);
        EXPECT_EQ(ReadPngMetadata(file.data(), file.size()).icc.size(),
                  nSize <= CColourTransform::kMaxProfileSize ? nSize : 0)
            << nSize;
    }
}

TEST(ReadPngMetadata, LeavesOutBrokenChunksAndStopsAtLyingLengths)
{
    const Bytes icc = profile(2000);
    const Bytes good = png({PngChunk("iCCP", IccpData(icc)), PngChunk("eXIf", kExif)});
    // Where the iCCP chunk's length field starts. IHDR takes 25 bytes: length 4, type 4, data 13
    // and CRC 4.
    const size_t nIccp = 8 + 25;  // signature and IHDR
    const size_t nIccpData = IccpData(icc).size();

    Bytes streamCut = IccpData(icc);
    streamCut.resize(streamCut.size() / 2);
    Bytes method1 = IccpData(icc);
    // The name takes 11 bytes and its NUL sits at index 11, so the method byte is at 12. Erasing
    // 11 bytes below leaves the NUL first, which is an empty name.
    method1[12] = 1;
    Bytes noName = IccpData(icc);
    noName.erase(noName.begin(), noName.begin() + 11);
    Bytes badCrc = good;
    // Past the 8 bytes of length and type and the data lies the CRC. One flipped bit there costs
    // the profile, but the length still holds, so the eXIf chunk behind it is found.
    badCrc[nIccp + 8 + nIccpData] ^= 1;
    Bytes lengthPastEnd = good;
    // Sets the top byte of the big-endian length, claiming over 268 million bytes. With no way to
    // tell where the next chunk starts, reading ends and EXIF is lost as well.
    lengthPastEnd[nIccp] = 0x10;
    Bytes lengthTooShort = good;
    // Four bytes less make the reader take the end of the data for the CRC and the real CRC for
    // the next chunk's length.
    lengthTooShort[nIccp + 3] -= 4;
    Bytes lengthPastPng = good;
    // PNG limits lengths to 2^31 - 1, so a set top bit is out of range whatever the file's size.
    lengthPastPng[nIccp] = 0x80;
    // Ends 92 bytes into the profile's data, after the chunk's length and type.
    const Bytes cutInProfile(good.begin(), good.begin() + ptrdiff_t(nIccp + 100));
    Bytes notPng = good;
    notPng[1] = 'Q';
    const struct {
        const char* pszName;
        Bytes file;
        bool bIcc, bExif;
    } cases[] = {
        {"intact", good, true, true},
        {"deflate stream cut", png({PngChunk("iCCP", streamCut), PngChunk("eXIf", kExif)}), false, true},
        {"compression method 1", png({PngChunk("iCCP", method1), PngChunk("eXIf", kExif)}), false, true},
        {"profile without a name", png({PngChunk("iCCP", noName), PngChunk("eXIf", kExif)}), false, true},
        {"CRC wrong", badCrc, false, true},
        {"length past the end", lengthPastEnd, false, false},
        {"length past 2^31", lengthPastPng, false, false},
        {"length too short", lengthTooShort, false, false},
        {"file cut in the profile", cutInProfile, false, false},
        {"no PNG signature", notPng, false, false},
        {"signature only", Bytes(good.begin(), good.begin() + 8), false, false},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadPngMetadata(c.file.data(), c.file.size());
        // Together these two allow the whole profile or none, so a partly inflated one fails.
        EXPECT_EQ(meta.icc == icc, c.bIcc) << c.pszName;
        EXPECT_EQ(meta.icc.empty(), !c.bIcc) << c.pszName;
        EXPECT_EQ(meta.exif == kExif, c.bExif) << c.pszName;
        EXPECT_TRUE(meta.xmp.empty()) << c.pszName;
    }
}

}  // namespace
