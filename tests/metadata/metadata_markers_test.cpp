// The APP markers saving writes, read back by our own reader, and the XMP edits.
#include "metadata/metadata_markers.h"

#include "metadata/orientation.h"
#include "metadata/xmp_packet.h"
#include "tiff_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 while byte 256 is
// 1. Swapped or shifted ICC chunks therefore show up in a comparison.
Bytes patterned(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 31 + i / 256);
    return b;
}

// Wraps the markers in a minimal stream, so the reader has to recognise the signatures and chunk
// headers that the builder wrote. Payloads must stay within kMaxMarkerPayload, because
// MakeJpegHead keeps only 16 bits of the length.
JpegMetadata readBack(const std::vector<JpegMarker>& markers)
{
    std::vector<std::pair<int, Bytes>> segments;
    for (const JpegMarker& marker : markers)
        segments.emplace_back(marker.nCode, marker.data);
    const Bytes stream = MakeJpegHead(segments);
    return ReadJpegMetadata(stream.data(), stream.size());
}

const std::string kXmpTurned = "<rdf:Description tiff:Orientation=\"6\" exif:PixelXDimension=\"4\"/>";

TEST(BuildMetadataMarkers, EachPolicyWritesWhatItPromisesInOrder)
{
    JpegMetadata meta;
    meta.exif = BuildTiff(MakeCameraExif(6, false));
    meta.xmp = text(kXmpTurned);
    // Large enough to need three chunks, which is why the expected codes below end in three 0xE2.
    meta.icc = patterned(150000);
    const std::string strXmpWithGps = kXmpTurned + "<exif:GPSLatitude>48,7.5N</exif:GPSLatitude>";
    const struct {
        const char* pszName;
        MetadataPolicy nPolicy;
        bool bXmpHasGps;
        std::vector<int> codes;
    } cases[] = {
        {"keep all", MetadataPolicy::KeepAll, false, {0xE1, 0xE1, 0xE2, 0xE2, 0xE2}},
        {"keep all with a GPS XMP", MetadataPolicy::KeepAll, true, {0xE1, 0xE1, 0xE2, 0xE2, 0xE2}},
        {"strip GPS", MetadataPolicy::StripGps, false, {0xE1, 0xE1, 0xE2, 0xE2, 0xE2}},
        {"strip GPS drops a GPS XMP", MetadataPolicy::StripGps, true, {0xE1, 0xE2, 0xE2, 0xE2}},
        {"strip all keeps only the profile", MetadataPolicy::StripAll, false, {0xE2, 0xE2, 0xE2}},
    };
    for (const auto& c : cases) {
        for (const bool bTurned : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.pszName << " turned " << bTurned);
            JpegMetadata source = meta;
            if (c.bXmpHasGps)
                source.xmp = text(strXmpWithGps);
            const std::vector<JpegMarker> markers = BuildMetadataMarkers(source, {c.nPolicy, bTurned});
            std::vector<int> codes;
            for (const JpegMarker& marker : markers) {
                codes.push_back(marker.nCode);
                EXPECT_LE(marker.data.size(), kMaxMarkerPayload);
            }
            // EXIF and XMP both use 0xE1, so the codes alone can't tell which of them was left
            // out. When one 0xE1 remains, finding EXIF in it further down shows that the XMP was
            // the one dropped.
            EXPECT_EQ(codes, c.codes);
            if (markers.empty())
                continue;
            const JpegMetadata back = readBack(markers);
            // The profile must survive each policy, StripAll included, because the pixel colours
            // depend on it.
            EXPECT_EQ(back.icc, meta.icc);
            EXPECT_EQ(back.exif.empty(), c.nPolicy == MetadataPolicy::StripAll);
            if (!back.exif.empty()) {
                EXPECT_EQ(ExifOrientation(back.exif), bTurned ? 1 : 6);
            }
            if (!back.xmp.empty()) {
                const std::string strBack(back.xmp.begin(), back.xmp.end());
                // Compares two truth values, so it fails both when a turned picture keeps the old
                // XMP orientation and when an unturned one is reset needlessly.
                EXPECT_EQ(strBack.find("tiff:Orientation=\"1\"") != std::string::npos, bTurned);
            }
        }
    }
}

// Pins the limits from both sides. The signatures take 6 bytes for EXIF and 29 for XMP, so a block
// of kMaxMarkerPayload - 6 just fits and one of kMaxMarkerPayload - 5 is left out whole, not
// truncated. ICC data is split instead, until the one-byte chunk count runs out at 255.
TEST(BuildMetadataMarkers, LeavesOutBlocksThatNoMarkerCanHold)
{
    const struct {
        const char* pszName;
        size_t nExif, nXmp, nIcc;
        std::vector<int> codes;
    } cases[] = {
        {"largest EXIF and XMP, one full ICC chunk", kMaxMarkerPayload - 6, kMaxMarkerPayload - 29, kMaxIccChunk,
         {0xE1, 0xE1, 0xE2}},
        {"EXIF and XMP a byte too long, ICC one byte into a second chunk", kMaxMarkerPayload - 5,
         kMaxMarkerPayload - 28, kMaxIccChunk + 1, {0xE2, 0xE2}},
        {"ICC in 255 chunks", 0, 0, 255 * kMaxIccChunk, std::vector<int>(255, 0xE2)},
        {"ICC needing 256 chunks", 0, 0, 255 * kMaxIccChunk + 1, {}},
    };
    for (const auto& c : cases) {
        JpegMetadata meta;
        // A readable EXIF block padded to the size wanted: the editor keeps
        // what IFD0 reaches, so the padding sits inside a long value.
        if (c.nExif) {
            TiffLayout layout;
            // Header, entry count, one entry and the next-IFD link take 8 + 2 + 12 + 4 = 26 bytes.
            // The value fills the rest, so it ends exactly at nExif once any padding byte is cut
            // off.
            layout.ifds = {{BytesField(270, 2, Bytes(c.nExif - 8 - 2 - 12 - 4, 'x'))}};
            meta.exif = BuildTiff(layout);
            meta.exif.resize(c.nExif);  // only the padding to an even size goes
        }
        meta.xmp = Bytes(c.nXmp, ' ');
        meta.icc = patterned(c.nIcc);
        const std::vector<JpegMarker> markers = BuildMetadataMarkers(meta, {});
        std::vector<int> codes;
        for (const JpegMarker& marker : markers)
            codes.push_back(marker.nCode);
        EXPECT_EQ(codes, c.codes) << c.pszName;
        // The empty check must come first, since back() on an empty vector is undefined. Reading
        // back then proves that the chunks join to the same bytes, even with 255 of them.
        if (!codes.empty() && codes.back() == 0xE2) {
            EXPECT_EQ(readBack(markers).icc, meta.icc) << c.pszName;
        }
    }
}

// An empty strOut stands for a refused edit: the function returns false and the packet must stay
// byte for byte as it was. In the element form the spaces around the number go too, so the packet
// can shrink and the edit can't assume a fixed length. The last two cases end in mid-syntax to
// check that the scan stops at the end of the packet.
TEST(SetXmpOrientationUpright, EditsTheAttributeAndElementFormsOnly)
{
    const struct {
        const char* pszName;
        std::string strIn;
        std::string strOut;
    } cases[] = {
        {"attribute", "<d tiff:Orientation=\"6\"/>", "<d tiff:Orientation=\"1\"/>"},
        {"single quotes and spaces", "<d\n tiff:Orientation = '8' x='2'/>", "<d\n tiff:Orientation = '1' x='2'/>"},
        {"element", "<tiff:Orientation> 3 </tiff:Orientation>", "<tiff:Orientation>1</tiff:Orientation>"},
        {"both", "<a tiff:Orientation=\"5\"/><tiff:Orientation>7</tiff:Orientation>",
         "<a tiff:Orientation=\"1\"/><tiff:Orientation>1</tiff:Orientation>"},
        {"absent", "<d exif:Orientation=\"6\"/>", ""},
        {"longer name", "<d tiff:OrientationX=\"6\"/>", ""},
        {"not a number", "<d tiff:Orientation=\"six\"/>", ""},
        {"unclosed", "<d tiff:Orientation=\"6", ""},
        {"at the very end", "<d tiff:Orientation", ""},
    };
    for (const auto& c : cases) {
        Bytes xmp = text(c.strIn);
        EXPECT_EQ(SetXmpOrientationUpright(xmp), !c.strOut.empty()) << c.pszName;
        EXPECT_EQ(std::string(xmp.begin(), xmp.end()), c.strOut.empty() ? c.strIn : c.strOut) << c.pszName;
    }
}

}  // namespace
