// Finding the metadata blocks in a JPEG stream's head.
#include "metadata/jpeg_metadata.h"

#include "support/test_support.h"
#include "tiff_builder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The length is passed because signatures contain zero bytes: "Adobe_CM" with 9 takes its closing
// zero along.
Bytes withSignature(const char* pszSignature, size_t nSignature, const Bytes& body)
{
    Bytes b(pszSignature, pszSignature + nSignature);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// One piece of a profile: the signature, the piece's number counted from 1, the number of pieces,
// then its bytes.
Bytes iccChunk(uint8_t nSeq, uint8_t nCount, const Bytes& body)
{
    Bytes b = withSignature(kIccSignature, sizeof kIccSignature, {nSeq, nCount});
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

const Bytes kExif = BuildTiff(MakeCameraExif(6, false));
const Bytes kXmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>'};

TEST(ReadJpegMetadata, FindsExifXmpPhotoshopResourcesAndTheIccProfileBeforeTheScan)
{
    // Mixes segments that share a marker but differ in signature, so the marker alone cannot
    // decide what a segment holds.
    const Bytes stream = MakeJpegHead({
        {0xE0, {'J', 'F', 'I', 'F', 0, 1, 2}},
        {0xE1, withSignature(kExifSignature, kExifSignatureSize, kExif)},
        {0xE1, withSignature(kXmpSignature, kXmpSignatureSize, kXmp)},
        {0xE2, iccChunk(2, 2, {4, 5})},  // chunks may come in any order
        {0xE2, iccChunk(1, 2, {1, 2, 3})},
        {0xE1, withSignature(kExifSignature, kExifSignatureSize, {'M', 'M'})},  // only the first counts
        {0xED, withSignature(kPhotoshopSignature, kPhotoshopSignatureSize, {'8', 'B'})},  // joined in order
        {0xED, withSignature("Adobe_CM", 9, {0})},
        {0xED, withSignature(kPhotoshopSignature, kPhotoshopSignatureSize, {'I', 'M'})},
    });
    const JpegMetadata meta = ReadJpegMetadata(stream.data(), stream.size());
    EXPECT_EQ(meta.exif, kExif);
    EXPECT_EQ(meta.xmp, kXmp);
    // Piece 2 came first in the stream, so the pieces are joined by number: {1, 2, 3}, then {4,
    // 5}.
    EXPECT_EQ(meta.icc, (Bytes{1, 2, 3, 4, 5}));
    // Photoshop pieces carry no number and are joined as they come. The Adobe_CM segment between
    // them has the same marker, 0xED, but must add nothing.
    EXPECT_EQ(meta.irb, (Bytes{'8', 'B', 'I', 'M'}));
    EXPECT_FALSE(meta.IsEmpty());

    // From a file, as opening reads it; a missing file has none.
    const QString strPath = MakeTempDir() + "/tagged.jpg";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(stream.data()), qint64(stream.size()));
    // Closing flushes the written bytes, so the reader below sees the whole file.
    file.close();
    EXPECT_EQ(ReadJpegMetadataFile(strPath).icc, meta.icc);
    EXPECT_TRUE(ReadJpegMetadataFile(strPath + ".none").IsEmpty());
}

// A profile counts only if all pieces state the same total and the numbers from 1 to that total
// each appear once. Anything else must give no profile at all, rather than one with a hole in it.
TEST(ReadJpegMetadata, IgnoresIccChunkSetsThatDoNotAddUp)
{
    const struct {
        const char* pszName;
        std::vector<Bytes> chunks;
    } cases[] = {
        {"one missing", {iccChunk(1, 3, {1}), iccChunk(3, 3, {3})}},
        {"one twice", {iccChunk(1, 2, {1}), iccChunk(1, 2, {1})}},
        {"counts differ", {iccChunk(1, 2, {1}), iccChunk(2, 3, {2})}},
        {"numbered from 0", {iccChunk(0, 2, {1}), iccChunk(1, 2, {2})}},
        {"count 0", {iccChunk(0, 0, {1})}},
        {"header cut short", {iccChunk(1, 2, {1}), withSignature(kIccSignature, sizeof kIccSignature, {2})}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, Bytes>> segments;
        for (const Bytes& chunk : c.chunks)
            segments.emplace_back(0xE2, chunk);
        const Bytes stream = MakeJpegHead(segments);
        EXPECT_TRUE(ReadJpegMetadata(stream.data(), stream.size()).icc.empty()) << c.pszName;
    }
}

TEST(ReadJpegMetadata, StopsAtTheScanOrAtTheFirstMalformedMarker)
{
    const Bytes exifSegment = withSignature(kExifSignature, kExifSignatureSize, kExif);
    const Bytes good = MakeJpegHead({{0xE1, exifSegment}});
    Bytes afterScan = MakeJpegHead({});
    // The segment is well formed: its length 10 covers the two length bytes, the six of the
    // signature and "II". Only its place behind the scan keeps it from being read.
    afterScan.insert(afterScan.end() - 2, {0xFF, 0xE1, 0, 10, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I'});
    Bytes cutShort = good;
    // Leaves the start marker, the segment's marker and length, and 14 bytes of a body that should
    // be much longer.
    cutShort.resize(20);
    Bytes lengthTooLong = good;
    // Byte 4 is the high byte of the first segment's big-endian length, which now states at least
    // 65280 bytes.
    lengthTooLong[4] = 0xFF;
    Bytes fill = good;
    // JPEG allows any number of 0xFF bytes before a marker's code, so these must be skipped.
    fill.insert(fill.begin() + 2, {0xFF, 0xFF, 0xFF});
    Bytes restart = good;
    // A restart marker has no length field. Taking the two bytes behind it for a length would lose
    // the EXIF segment that follows.
    restart.insert(restart.begin() + 2, {0xFF, 0xD0});
    Bytes garbage = good;
    // A byte other than 0xFF where a marker must start. The reader has to stop there and not
    // search on for the next marker.
    garbage.insert(garbage.begin() + 2, {0x12});
    const struct {
        const char* pszName;
        Bytes stream;
        bool bFindsExif;
    } cases[] = {
        {"plain", good, true},
        {"fill bytes before a marker", fill, true},
        {"a standalone marker first", restart, true},
        {"EXIF after the scan", afterScan, false},
        {"segment cut short", cutShort, false},
        {"length past the end", lengthTooLong, false},
        {"garbage between markers", garbage, false},
        {"no SOI", Bytes(good.begin() + 2, good.end()), false},
        {"only SOI", Bytes{0xFF, 0xD8}, false},
    };
    for (const auto& c : cases) {
        const JpegMetadata meta = ReadJpegMetadata(c.stream.data(), c.stream.size());
        EXPECT_EQ(!meta.exif.empty(), c.bFindsExif) << c.pszName;
        if (c.bFindsExif) {
            EXPECT_EQ(meta.exif, kExif) << c.pszName;
        }
    }
    // A null pointer must give empty metadata even when the size claims ten bytes.
    EXPECT_TRUE(ReadJpegMetadata(nullptr, 10).IsEmpty());
}

}  // namespace
