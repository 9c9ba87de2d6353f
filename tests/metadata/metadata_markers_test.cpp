// The APP markers saving writes, read back by our own reader.
#include "metadata/metadata_markers.h"

#include "metadata/orientation.h"
#include "metadata/photoshop_irb.h"
#include "metadata/xmp_packet.h"
#include "photo_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The product i * 31 alone repeats every 256 bytes, so i / 256 is added to shift each further
// page: byte 0 is 0, byte 256 is 1. A profile put together with pages swapped or missing then
// differs from the source.
Bytes patterned(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 31 + i / 256);
    return b;
}

// Goes through real JPEG bytes: MakeJpegHead frames each marker with its length, and
// ReadJpegMetadata parses the stream. The order of the markers is kept, so a profile split over
// several of them is joined again by the reader.
JpegMetadata readBack(const std::vector<JpegMarker>& markers)
{
    std::vector<std::pair<int, Bytes>> segments;
    for (const JpegMarker& marker : markers)
        segments.emplace_back(marker.nCode, marker.data);
    const Bytes stream = MakeJpegHead(segments);
    return ReadJpegMetadata(stream.data(), stream.size());
}

TEST(BuildMetadataMarkers, EachPolicyWritesWhatItPromisesInOrder)
{
    JpegMetadata meta;
    meta.exif = BuildTiff(MakeCameraExif(6, false));
    meta.xmp = text(CreatorXmp());
    meta.irb = PhotoshopResources();
    // Long enough to need three chunks, hence the three 0xE2 codes that each policy's list ends
    // with.
    meta.icc = patterned(150000);
    const struct {
        const char* pszName;
        MetadataPolicy nPolicy;
        std::vector<int> codes;
    } cases[] = {
        {"keep all", MetadataPolicy::KeepAll, {0xE1, 0xE1, 0xED, 0xE2, 0xE2, 0xE2}},
        {"strip GPS", MetadataPolicy::StripGps, {0xE1, 0xE1, 0xED, 0xE2, 0xE2, 0xE2}},
        {"strip all keeps only the profile", MetadataPolicy::StripAll, {0xE2, 0xE2, 0xE2}},
    };
    for (const auto& c : cases) {
        for (const bool bTurned : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.pszName << " turned " << bTurned);
            const std::vector<JpegMarker> markers = BuildMetadataMarkers(meta, {c.nPolicy, bTurned});
            std::vector<int> codes;
            for (const JpegMarker& marker : markers) {
                codes.push_back(marker.nCode);
                EXPECT_LE(marker.data.size(), kMaxMarkerPayload);
            }
            EXPECT_EQ(codes, c.codes);
            const JpegMetadata back = readBack(markers);
            EXPECT_EQ(back.icc, meta.icc);
            const bool bKept = c.nPolicy != MetadataPolicy::StripAll;
            // The resources are compared with what EditIrbForSaving leaves of them, not with the
            // source, because saving drops some.
            EXPECT_EQ(back.irb, bKept ? EditIrbForSaving(meta.irb) : Bytes());
            // These two stop the test on a mismatch, since the checks below parse the blocks.
            ASSERT_EQ(back.exif.empty(), !bKept);
            ASSERT_EQ(back.xmp.empty(), !bKept);
            if (!bKept)
                continue;
            // Pixels that were already turned must not be turned again by a viewer, so the tag
            // becomes 1. Otherwise the fixture's 6 has to survive.
            EXPECT_EQ(ExifOrientation(back.exif), bTurned ? 1 : 6);
            const std::string strBack(back.xmp.begin(), back.xmp.end());
            // The source packet holds the orientation as an element with value 6, so the attribute
            // form with value 1 can come from the edit alone.
            EXPECT_EQ(strBack.find("tiff:Orientation=\"1\"") != std::string::npos, bTurned);
            EXPECT_EQ(XmpLocationProperties(back.xmp).empty(), c.nPolicy == MetadataPolicy::StripGps);
            EXPECT_NE(strBack.find("(c) 2026 Jan Fotograf"), std::string::npos);
        }
    }
}

TEST(BuildMetadataMarkers, LeavesOutBlocksThatNoMarkerCanHold)
{
    // The 6 and 29 bytes subtracted are the signatures that precede EXIF and XMP in their markers,
    // so the first row fills both payloads exactly. A block one byte longer is left out whole, not
    // cut. ICC chunks are numbered in a single byte, which makes 255 the most a profile can have.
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
            // Taken off are the header (8), the entry count (2), one entry (12) and the next-IFD
            // offset (4), 26 bytes in all. The value fills the rest; BuildTiff pads an odd one by
            // a byte, which the resize cuts off again.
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
        // The profile needing 256 chunks yields no markers, so back() has to be guarded.
        if (!codes.empty() && codes.back() == 0xE2) {
            EXPECT_EQ(readBack(markers).icc, meta.icc) << c.pszName;
        }
    }
}

}  // namespace
