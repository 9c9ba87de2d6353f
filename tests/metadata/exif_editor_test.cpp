// The EXIF block saving writes, read back with libexif as an independent reader.
#include "metadata/exif_editor.h"

#include "metadata/orientation.h"
#include "tiff_builder.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// libexif counts references. This gives back the one that exif_data_new handed out, which frees
// the data.
struct ExifDataDeleter {
    void operator()(ExifData* p) const { exif_data_unref(p); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataDeleter>;

// libexif's view of a block, loaded as it comes: no fixing, unknown tags kept.
ExifDataPtr loadWithLibexif(const Bytes& exif)
{
    // libexif expects this six-byte signature before the TIFF header, while the blocks in these
    // tests start at the header itself.
    Bytes segment = {'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), exif.begin(), exif.end());
    ExifDataPtr pData(exif_data_new());
    // Both options act during loading, so they must be cleared before exif_data_load_data.
    // Otherwise libexif could add or drop entries and hide what the editor really wrote.
    exif_data_unset_option(pData.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(pData.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(pData.get(), segment.data(), unsigned(segment.size()));
    return pData;
}

// Returns 0 when IFD0 has no orientation, a value outside the valid 1 to 8. libexif keeps values
// in the block's own byte order, so that order is needed to read the SHORT.
int libexifOrientation(ExifData* pData)
{
    ExifEntry* pEntry = exif_content_get_entry(pData->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    return pEntry ? exif_get_short(pEntry->data, exif_data_get_byte_order(pData)) : 0;
}

// The raw value in the block's byte order. A missing entry gives an empty vector, so comparing
// with Bytes() checks for absence.
Bytes entryBytes(ExifData* pData, ExifIfd nIfd, ExifTag nTag)
{
    ExifEntry* pEntry = exif_content_get_entry(pData->ifd[nIfd], nTag);
    return pEntry ? Bytes(pEntry->data, pEntry->data + pEntry->size) : Bytes();
}

bool contains(const Bytes& hay, const Bytes& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The offset of the first match, or the size of hay when there is none.
ptrdiff_t find(const Bytes& hay, const Bytes& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) - hay.begin();
}

// GPS pointer entries (tag 34853, one LONG) anywhere in the block, read or not.
int gpsPointers(const Bytes& exif)
{
    const bool bBig = exif.size() > 1 && exif[0] == 'M';
    // The first eight bytes of an entry: tag 34853 (0x8825), type 4, count 1. The offset that
    // follows is left out, so a pointer counts wherever it leads.
    const Bytes entry = bBig ? Bytes{0x88, 0x25, 0, 4, 0, 0, 0, 1} : Bytes{0x25, 0x88, 4, 0, 1, 0, 0, 0};
    int n = 0;
    // The step past each match is needed, or the search would find the same one for ever.
    for (auto it = exif.begin(); (it = std::search(it, exif.end(), entry.begin(), entry.end())) != exif.end(); ++it)
        ++n;
    return n;
}

// libexif's PixelXDimension or PixelYDimension: its type and value.
std::pair<int, uint32_t> pixelDimension(ExifData* pData, ExifTag nTag)
{
    // A missing entry gives {0, 0}. The type is returned with the number because the tests also
    // check whether a dimension is kept as a SHORT or a LONG.
    ExifEntry* pEntry = exif_content_get_entry(pData->ifd[EXIF_IFD_EXIF], nTag);
    if (!pEntry)
        return {0, 0};
    const ExifByteOrder nOrder = exif_data_get_byte_order(pData);
    const bool bShort = pEntry->format == EXIF_FORMAT_SHORT;
    return {pEntry->format, bShort ? exif_get_short(pEntry->data, nOrder) : exif_get_long(pEntry->data, nOrder)};
}

// Runs all eight combinations of byte order, turned and strip GPS. The source has orientation 6,
// which must become 1 only when the pixels have been turned already; otherwise viewers still need
// the 6.
TEST(EditExifForSaving, DropsTheThumbnailResetsOrientationAndStripsGpsOnRequest)
{
    const Bytes thumbnail = CameraThumbnail();
    const Bytes note = CameraMakerNote();
    for (const bool bBigEndian : {false, true}) {
        const Bytes source = BuildTiff(MakeCameraExif(6, bBigEndian));
        // Without a thumbnail that libexif can see in the source, finding none after the edit
        // would prove nothing.
        ASSERT_EQ(loadWithLibexif(source)->size, thumbnail.size()) << "the fixture's thumbnail is readable";
        for (const bool bTurned : {false, true}) {
            for (const bool bStripGps : {false, true}) {
                SCOPED_TRACE(testing::Message() << (bBigEndian ? "MM" : "II") << " turned " << bTurned << " strip GPS "
                                                << bStripGps);
                const Bytes edited = EditExifForSaving(source, {bTurned, bStripGps});
                ASSERT_FALSE(edited.empty());
                ExifDataPtr pData = loadWithLibexif(edited);
                EXPECT_EQ(libexifOrientation(pData.get()), bTurned ? 1 : 6);
                EXPECT_EQ(ExifOrientation(edited), bTurned ? 1 : 6);
                EXPECT_EQ(pData->ifd[EXIF_IFD_1]->count, 0u);
                EXPECT_EQ(pData->data, nullptr);
                // Searches the raw bytes for 36 from inside the thumbnail, so a picture that is
                // merely unlinked from IFD1 still fails.
                EXPECT_FALSE(contains(edited, Bytes(thumbnail.begin() + 4, thumbnail.begin() + 40)));
                // The block must shrink by more than the thumbnail's size: overwriting it with
                // zeros is not enough.
                EXPECT_LT(edited.size(), source.size() - thumbnail.size());
                EXPECT_EQ(pData->ifd[EXIF_IFD_GPS]->count, bStripGps ? 0u : 5u);
                EXPECT_EQ(contains(edited, {'N', 0}), !bStripGps) << "the GPS values themselves go too";
                // Nothing moved: the maker note and the make are where and what they were.
                EXPECT_EQ(entryBytes(pData.get(), EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE), note);
                // Maker notes often hold offsets counted from the TIFF header, so moving one can
                // break it even when its bytes stay the same.
                EXPECT_EQ(std::search(edited.begin(), edited.end(), note.begin(), note.end()) - edited.begin(),
                          std::search(source.begin(), source.end(), note.begin(), note.end()) - source.begin());
                EXPECT_EQ(entryBytes(pData.get(), EXIF_IFD_0, EXIF_TAG_MAKE), (Bytes{'A', 'c', 'm', 'e', ' ', 'C', 'a', 'm', 0}));
            }
        }
    }
}

// Repeats the checks on blocks whose GPS pointers may sit in several places. The pointers are
// counted in the raw bytes as well, because libexif shows only those it follows.
TEST(EditExifForSaving, StripsEveryGpsPointerAndKeepsTheRestWhereItWas)
{
    const Bytes note = CameraMakerNote();
    const Bytes wholeThumbnail = CameraThumbnail();
    const Bytes thumbnail(wholeThumbnail.begin() + 4, wholeThumbnail.begin() + 40);
    const Bytes gpsValues[] = {{'N', 0}, {'E', 0}, {'S', 0}, {'W', 0}};
    for (const bool bBigEndian : {false, true}) {
        std::vector<NamedExif> sources = MakeCameraExifVariants(1, bBigEndian);
        sources.push_back({"the camera's", BuildTiff(MakeCameraExif(1, bBigEndian))});
        // A later IFD with a preview is dropped like the thumbnail.
        TiffLayout preview = MakeCameraExif(1, bBigEndian);
        // Links the IFD added below, ifds[4], behind IFD1. Its tags 513 and 514 are a preview's
        // offset and length, and the 200 bytes of 0xC3 are easy to search for after the edit.
        preview.nIfd1Next = 4;
        preview.ifds.push_back({BlobField(513, 1), LongField(514, 200)});
        preview.blobs.push_back(Bytes(200, 0xC3));
        sources.push_back({"a third IFD with a preview", BuildTiff(preview)});
        for (const auto& [pszName, source] : sources) {
            // Compares the whole name, so "a third IFD with a preview" does not count: that IFD
            // must go, while the plain third one stays.
            const bool bThird = std::string(pszName) == "a third IFD";
            // Makes sure there is something to strip, or a count of 0 afterwards would mean
            // nothing.
            ASSERT_GE(gpsPointers(source), 1) << pszName;
            for (const bool bStripGps : {false, true}) {
                SCOPED_TRACE(testing::Message() << pszName << (bBigEndian ? " MM" : " II") << " strip GPS "
                                                << bStripGps);
                const Bytes edited = EditExifForSaving(source, {false, bStripGps});
                ASSERT_FALSE(edited.empty());
                ExifDataPtr pData = loadWithLibexif(edited);
                // Without stripping, every pointer must survive, including those that libexif does
                // not follow.
                EXPECT_EQ(gpsPointers(edited), bStripGps ? 0 : gpsPointers(source));
                EXPECT_EQ(pData->ifd[EXIF_IFD_GPS]->count == 0, bStripGps);
                // Not every source holds all four values, so a value is expected only if its
                // source had it and GPS was to stay.
                for (const Bytes& value : gpsValues)
                    EXPECT_EQ(contains(edited, value), !bStripGps && contains(source, value));
                // The maker note whole, its bytes past the count too, where it was.
                EXPECT_EQ(find(edited, note), find(source, note));
                EXPECT_EQ(entryBytes(pData.get(), EXIF_IFD_0, EXIF_TAG_MAKE), (Bytes{'A', 'c', 'm', 'e', ' ', 'C', 'a', 'm', 0}));
                // Nothing was turned here, so the width keeps both its number and its SHORT type.
                EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_X_DIMENSION), std::pair(int(EXIF_FORMAT_SHORT), 64u));
                EXPECT_FALSE(contains(edited, thumbnail));
                EXPECT_FALSE(contains(edited, Bytes(8, 0xC3)));
                // libexif takes the IFD after IFD0 for IFD1: the third one now.
                EXPECT_EQ(entryBytes(pData.get(), EXIF_IFD_1, EXIF_TAG_ARTIST), bThird ? CameraOwner() : Bytes());
                EXPECT_EQ(pData->ifd[EXIF_IFD_1]->count, bThird ? 1u : 0u);
            }
        }
    }
}

// Runs all eight orientations in both byte orders. The fixture stores the width 64 as a SHORT and
// the height 48 as a LONG, so the test can tell whether a type travels with its number.
TEST(EditExifForSaving, SwapsPixelDimensionsAfterQuarterTurnsEachAsStored)
{
    TiffLayout onlyX = MakeCameraExif(6, false);
    // Takes the height, the last entry of the Exif IFD, away and leaves only the width.
    onlyX.ifds[1].pop_back();
    for (const bool bBigEndian : {false, true}) {
        for (int nOrientation = 1; nOrientation <= 8; ++nOrientation) {
            const Bytes source = BuildTiff(MakeCameraExif(nOrientation, bBigEndian));
            for (const bool bTurned : {false, true}) {
                SCOPED_TRACE(testing::Message() << (bBigEndian ? "MM" : "II") << " orientation " << nOrientation
                                                << " turned " << bTurned);
                ExifDataPtr pData = loadWithLibexif(EditExifForSaving(source, {bTurned, false}));
                // Orientations 5 to 8 include a quarter turn, which exchanges width and height. 1
                // to 4 only mirror or turn by half, so the sides stay as they are.
                const bool bSwapped = bTurned && nOrientation >= 5;
                const std::pair<int, uint32_t> x(EXIF_FORMAT_SHORT, 64), y(EXIF_FORMAT_LONG, 48);
                // Orientation 6, turned: the X entry now reads LONG 48 and the Y entry SHORT 64.
                // Each number takes its type along.
                EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_X_DIMENSION), bSwapped ? y : x);
                EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_Y_DIMENSION), bSwapped ? x : y);
            }
        }
    }
    ExifDataPtr pData = loadWithLibexif(EditExifForSaving(BuildTiff(onlyX), {true, false}));
    EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_X_DIMENSION).first, 0) << "only a width, which becomes the height";
    EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_Y_DIMENSION), std::pair(int(EXIF_FORMAT_SHORT), 64u));
}

// A resized picture's size goes into each entry as it is stored (the width a
// SHORT, the height a LONG), and a turned one's is not swapped again.
TEST(EditExifForSaving, WritesAResizedPicturesDimensions)
{
    for (const bool bBigEndian : {false, true}) {
        // Orientation 1 needs no swap, and 6 would swap the entries if no size were given. With a
        // size, both must end the same.
        for (const int nOrientation : {1, 6}) {
            SCOPED_TRACE(testing::Message() << (bBigEndian ? "MM" : "II") << " orientation " << nOrientation);
            const Bytes source = BuildTiff(MakeCameraExif(nOrientation, bBigEndian));
            ExifDataPtr pData = loadWithLibexif(EditExifForSaving(source, {true, false, 2048, 1365}));
            EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_X_DIMENSION), std::pair(int(EXIF_FORMAT_SHORT), 2048u));
            EXPECT_EQ(pixelDimension(pData.get(), EXIF_TAG_PIXEL_Y_DIMENSION), std::pair(int(EXIF_FORMAT_LONG), 1365u));
        }
    }
}

// An empty result means that the editor gives up on the block. It must do so when it cannot read
// IFD0, when no entry would be left in it, and when it cannot be sure that all GPS data is gone.
TEST(EditExifForSaving, ReturnsNothingWithoutASaneFirstIfdOrWhenGpsMightRemain)
{
    TiffLayout gpsOnly;
    // The GPS pointer is IFD0's only entry, so stripping it would leave IFD0 empty.
    gpsOnly.ifds = {{PointerField(34853, 1)}, {LongField(2, 48)}};
    Bytes badIfd0 = BuildTiff(MakeCameraExif(1, false));
    // Byte 7 is the highest byte of IFD0's little-endian offset, which turns from 8 into
    // 0xFF000008.
    badIfd0[7] = 0xFF;
    Bytes hugeCount = BuildTiff(MakeCameraExif(1, false));
    // IFD0 starts at offset 8 with its two-byte entry count. Both bytes set make 65535 entries,
    // which would need 786420 bytes.
    hugeCount[8] = 0xFF;
    hugeCount[9] = 0xFF;
    TiffLayout empty;
    empty.ifds = {{}};
    // SubIFDs five deep, the last naming a GPS IFD: further than the edit goes.
    TiffLayout deepGps;
    deepGps.ifds = {{BytesField(271, 2, {'A', 0}), PointerField(330, 1)}};
    for (int i = 1; i < 5; ++i)
        deepGps.ifds.push_back({PointerField(330, i + 1)});
    // This is ifds[5], the fifth SubIFD in the chain that starts at IFD0. Its GPS pointer leads to
    // ifds[6], added next.
    deepGps.ifds.push_back({PointerField(34853, 6)});
    deepGps.ifds.push_back({LongField(2, 48)});
    const struct {
        const char* pszName;
        Bytes exif;
        bool bStripGps;
    } cases[] = {
        {"only a GPS pointer, stripped", BuildTiff(gpsOnly), true},
        {"a GPS pointer deeper than the edit looks, stripped", BuildTiff(deepGps), true},
        {"IFD0 past the end", badIfd0, false},
        {"IFD0 with 65535 entries in a short block", hugeCount, false},
        {"IFD0 without entries", BuildTiff(empty), false},
        {"no header", Bytes{'I', 'I', 42}, false},
        {"empty", Bytes{}, false},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(EditExifForSaving(c.exif, {true, c.bStripGps}).empty()) << c.pszName;
    // The same two blocks are accepted when GPS may stay, so it was the stripping that made them
    // fail above, not their structure.
    EXPECT_FALSE(EditExifForSaving(BuildTiff(gpsOnly), {true, false}).empty());
    EXPECT_FALSE(EditExifForSaving(BuildTiff(deepGps), {true, false}).empty());
}

// Hostile structures: each edit must stay within the block and keep IFD0 whole.
TEST(EditExifForSaving, SurvivesLoopsAndOffsetsThatPointAnywhere)
{
    TiffLayout loop = MakeCameraExif(6, false);
    loop.nIfd0Next = 0;                                  // IFD1 is IFD0 itself
    loop.ifds[1].push_back(PointerField(40965, 0));      // the Interop pointer leads back to IFD0
    loop.ifds[2].push_back(PointerField(34665, 1));      // GPS points at the Exif IFD
    TiffLayout overlap = MakeCameraExif(6, true);
    overlap.ifds[3][1] = LongField(513, 8);              // the "thumbnail" is IFD0
    // Offset 8 plus this length is 0xFFFFFFF8, far past the end. Clearing or cutting the range as
    // stated would take IFD0 with it.
    overlap.ifds[3][2] = LongField(514, 0xFFFFFFF0);
    TiffLayout hugeValues = MakeCameraExif(6, false);
    hugeValues.ifds[0].push_back(BytesField(700, 1, Bytes(8, 1)));
    Bytes hugeBytes = BuildTiff(hugeValues);
    // The header takes 8 bytes, the entry count 2 and five entries 60, so the sixth entry's value
    // count starts 4 bytes further on, at 74. Bytes 74 and 77 are its lowest and highest.
    hugeBytes[8 + 2 + 12 * 5 + 4] = 0xFF;                // XMP count 0xFF0000FF
    hugeBytes[8 + 2 + 12 * 5 + 7] = 0xFF;
    for (const auto& [pszName, source] : {std::pair{"loops", BuildTiff(loop)}, std::pair{"overlap", BuildTiff(overlap)},
                                          std::pair{"huge count", hugeBytes}}) {
        for (const bool bStripGps : {false, true}) {
            SCOPED_TRACE(testing::Message() << pszName << " strip GPS " << bStripGps);
            const Bytes edited = EditExifForSaving(source, {true, bStripGps});
            // Fewer than eight bytes could not even hold the TIFF header. The checks below need a
            // block, so the test stops here without one.
            ASSERT_GE(edited.size(), 8u);
            EXPECT_EQ(ExifOrientation(edited), 1);
            ExifDataPtr pData = loadWithLibexif(edited);
            EXPECT_EQ(entryBytes(pData.get(), EXIF_IFD_0, EXIF_TAG_MAKE), (Bytes{'A', 'c', 'm', 'e', ' ', 'C', 'a', 'm', 0}));
            EXPECT_EQ(pData->ifd[EXIF_IFD_1]->count, 0u);
        }
    }
}

// Found by fuzzing: an orientation of eight SHORTs stored at offset 8 (over
// IFD0's own count) was read as 5 but, rightly, not reset by the editor.
TEST(EditExifForSaving, AgreesWithTheReaderOnOrientationsOfManyValues)
{
    // The second entry, tag 0x0112, names eight SHORTs at offset 8. The first of them is the pair
    // 0, 5, which is really IFD0's entry count.
    const Bytes finding = {
        'M', 'M', 0, 42, 0, 0, 0, 8, 0, 5, 1, 0x0F, 0, 2, 0, 0, 0, 9, 0, 0, 0, 0x4A, 1, 0x12, 0, 3, 0, 0, 0, 8, 0,
        0, 0, 8, 0, 0, 0, 0x40, 0x43, 0x42, 0x4D, 0x3B, 0x4F, 0x4E, 0x49, 0x48, 0x83, 0x4A, 0x82, 0, 0, 0, 1, 0, 6,
        0, 0, 1, 0x28, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0x87, 0x69, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0x54, 0x88, 0x25, 0, 4,
        0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 0x40, 0x43, 0x42, 0x4D, 0x3B, 0x4F, 0x4E, 0x49, 0x48, 0x83,
        0x4A, 0x82, 0x54, 0x55, 0x4B, 0x8D, 0x8C, 0x8F, 0xAE, 0xFF, 0xD9};
    const Bytes edited = EditExifForSaving(finding, {true, true});
    // The reader must pass over an orientation with eight values and take the picture as upright,
    // just as the editor leaves it alone.
    EXPECT_EQ(ExifOrientation(finding), 1);
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(ExifOrientation(edited), 1);
    // A reset that wrote 1 at the stated offset would turn the count of 5 into 1 and lose four
    // entries.
    EXPECT_EQ(edited[9], 5) << "IFD0 keeps its entries";
}

}  // namespace
