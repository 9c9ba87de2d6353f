// The metadata of GIF files: the ICC profile and XMP application extensions.
#include "metadata/gif_metadata.h"

#include "chunk_builder.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::array<uint8_t, 3>> kColours = {{0, 0, 0}, {255, 255, 255}, {200, 30, 60}};
const Bytes kIndices = {0, 1, 2, 1};
const std::string kXmp = "<?xpacket begin=\"\"?><x:xmpmeta><rdf:RDF/></x:xmpmeta><?xpacket end=\"w\"?>";

// The pattern repeats only after 256 bytes, so a length byte left in the data or a lost sub-block
// of 255 shows up as a mismatch.
Bytes profile(size_t nSize)
{
    Bytes b(nSize);
    for (size_t i = 0; i < nSize; ++i)
        b[i] = uint8_t(i * 13 + 1);
    return b;
}

Bytes gif(const std::vector<Bytes>& extensions)
{
    return BuildGif(2, 2, kColours, kIndices, extensions);
}

// An extension with neither of the identifiers looked for, which the reader has to step over.
const Bytes kNetscape = GifApplication("NETSCAPE2.0", {1, 0, 0});

TEST(ReadGifMetadata, JoinsTheProfilesSubBlocksAndTakesThePacketBeforeItsTrailer)
{
    const Bytes icc = profile(700);  // three sub-blocks
    const Bytes xmp(kXmp.begin(), kXmp.end());
    // A frame before the extensions, with a local colour table.
    Bytes late = gif({});
    // Takes the file's closing 0x3B off so that more blocks can follow. It is put back at the end.
    late.pop_back();
    // A 1 x 1 frame whose flag 0x80 announces a local table of two colours, six bytes of 200. A
    // reader that does not skip them loses its place. The data 0x4C 0x01 holds the 3-bit codes 4
    // (clear), 1 and 5 (end).
    const Bytes frame = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 200, 200, 200, 200, 200, 200, 2, 2, 0x4C, 0x01, 0};
    late.insert(late.end(), frame.begin(), frame.end());
    for (const Bytes& extension : {GifApplication("ICCRGBG1012", icc), GifXmpApplication(kXmp)})
        late.insert(late.end(), extension.begin(), extension.end());
    late.push_back(0x3B);
    // The last case differs from the profile's identifier only in its eleventh character, so all
    // eleven must match.
    const struct {
        const char* pszName;
        Bytes file;
        Bytes icc, xmp;
    } cases[] = {
        {"both", gif({kNetscape, GifApplication("ICCRGBG1012", icc), GifXmpApplication(kXmp)}), icc, xmp},
        {"behind two frames", late, icc, xmp},
        {"only the first profile", gif({GifApplication("ICCRGBG1012", icc), GifApplication("ICCRGBG1012", {1})}), icc,
         {}},
        {"another authentication code", gif({GifApplication("ICCRGBG1013", icc)}), {}, {}},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadGifMetadata(c.file.data(), c.file.size());
        EXPECT_EQ(meta.icc, c.icc) << c.pszName;
        EXPECT_EQ(meta.xmp, c.xmp) << c.pszName;
        EXPECT_TRUE(meta.exif.empty()) << c.pszName;
    }
}

TEST(ReadGifMetadata, LeavesOutCutExtensionsAndPacketsWithoutTheirTrailer)
{
    const Bytes icc = profile(600);
    const Bytes good = gif({GifApplication("ICCRGBG1012", icc), GifXmpApplication(kXmp)});
    const size_t nIcc = 13 + 12;  // header, four colours
    // Keeps the extension's 14-byte head and 100 bytes more: a length byte that promises 255 and
    // only 99 bytes of data.
    const Bytes blockPastEnd(good.begin(), good.begin() + ptrdiff_t(nIcc + 14 + 100));
    Bytes trailerBroken = good;
    // The frame and the closing byte take the last 21 bytes, so 200 from the end lies within the
    // packet's 258-byte trailer.
    trailerBroken[trailerBroken.size() - 200] ^= 0x40;
    Bytes noTerminator = gif({GifApplication("ICCRGBG1012", icc)});
    // Two full sub-blocks take 256 bytes each, the last one a length byte and 90 bytes. The whole
    // profile is there and only the closing zero is missing.
    noTerminator.resize(nIcc + 14 + 256 * 2 + 1 + 600 % 255);  // sub-blocks of 255, 255 and 90 bytes
    const struct {
        const char* pszName;
        Bytes file;
        bool bIcc, bXmp;
    } cases[] = {
        {"intact", good, true, true},
        {"profile's sub-block past the end", blockPastEnd, false, false},
        {"profile without its terminator", noTerminator, false, false},
        {"packet's trailer broken", trailerBroken, true, false},
        {"packet without a trailer", gif({GifApplication("XMP DataXMP", Bytes(kXmp.begin(), kXmp.end()))}), false,
         false},
        {"not a GIF", Bytes(good.begin() + 1, good.end()), false, false},
        {"colour table past the end", Bytes(good.begin(), good.begin() + 15), false, false},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadGifMetadata(c.file.data(), c.file.size());
        // Compares with the whole profile or with nothing, so a partly read one fails too.
        EXPECT_EQ(meta.icc, c.bIcc ? icc : Bytes()) << c.pszName;
        EXPECT_EQ(!meta.xmp.empty(), c.bXmp) << c.pszName;
    }
}

}  // namespace
