// Photoshop's resources: reading them, and which of them saving carries.
#include "metadata/photoshop_irb.h"

#include "photo_fixtures.h"

#include <gtest/gtest.h>

namespace {

// Lists the ids in stored order with repeats kept, so one comparison covers which resources are
// there and how they are arranged.
std::vector<uint16_t> ids(const Bytes& irb)
{
    std::vector<uint16_t> result;
    for (const IrbResource& resource : ReadIrbResources(irb.data(), irb.size()))
        result.push_back(resource.nId);
    return result;
}

TEST(EditIrbForSaving, CarriesTheIptcRecordAsItWasAndDropsWhatDescribesOtherPixels)
{
    const Bytes source = PhotoshopResources();
    // Checks the fixture first: a resource missing from the source would make its absence after
    // the edit prove nothing.
    EXPECT_EQ(ids(source), (std::vector<uint16_t>{0x040C, kIrbIptc, kIrbIptcDigest, kIrbCopyrightUrl, 0x0422, 0x0424}));
    const Bytes edited = EditIrbForSaving(source);
    const std::vector<IrbResource> kept = ReadIrbResources(edited.data(), edited.size());
    // Has to stop the test on failure, because kept[0] and kept[2] are read next.
    ASSERT_EQ(ids(edited), (std::vector<uint16_t>{kIrbIptc, kIrbIptcDigest, kIrbCopyrightUrl}));
    EXPECT_EQ(kept[0].data, IptcRecord());
    EXPECT_EQ(kept[2].name, (Bytes{'u', 'r', 'l'}));
    // Saving a saved file again must not change the resources further.
    EXPECT_EQ(EditIrbForSaving(edited), edited);
}

TEST(EditIrbForSaving, DropsAnIptcRecordThatDoesNotReadWithItsDigest)
{
    const Bytes record = IptcRecord();
    // The set top bit in 0x80 says that the low bits count the length bytes: 2 of them, 0 and 3,
    // so the value is "abc".
    Bytes extended = {0x1C, 2, 120, 0x80, 2, 0, 3, 'a', 'b', 'c'};  // a length in two further bytes
    Bytes padded = record;
    padded.insert(padded.end(), 3, 0);
    // Nine bytes hold the 7-byte version dataset and the first two of the next header. Trailing
    // zeros pass as padding, but a trailing 'x' does not. The five-byte length is refused although
    // it only says 1.
    const struct {
        const char* pszName;
        Bytes record;
        bool bKept;
    } cases[] = {
        {"whole", record, true},
        {"extended length", extended, true},
        {"zero padding", padded, true},
        {"cut in a value", Bytes(record.begin(), record.end() - 3), false},
        {"cut in a header", Bytes(record.begin(), record.begin() + 9), false},
        {"bytes after the last", [&] { Bytes b = record; b.push_back('x'); return b; }(), false},
        {"extended length of 5 bytes", {0x1C, 2, 120, 0x80, 5, 0, 0, 0, 0, 1, 'a'}, false},
        {"no dataset", {0, 0}, false},
    };
    for (const auto& c : cases) {
        const Bytes edited = EditIrbForSaving(WriteIrbResources({{kIrbIptc, {}, c.record}, {kIrbIptcDigest, {}, Bytes(16, 1)}}));
        // The digest describes the record, so the two are kept or dropped together.
        const std::vector<uint16_t> expected =
            c.bKept ? std::vector<uint16_t>{kIrbIptc, kIrbIptcDigest} : std::vector<uint16_t>{};
        EXPECT_EQ(ids(edited), expected) << c.pszName;
    }
}

TEST(ReadIrbResources, StopsAtTheFirstResourceThatDoesNotFit)
{
    // The first resource takes 16 bytes (signature 4, id 2, name 2, size 4, data padded to 4), the
    // second 14. Cutting 9 of the 30 leaves 5 bytes of the second header; keeping 7 ends inside
    // the first name.
    const Bytes irb = WriteIrbResources({{kIrbIptc, {'n'}, {1, 2, 3}}, {kIrbCopyrightFlag, {}, {1}}});
    const struct {
        const char* pszName;
        size_t nCut;
        size_t nRead;
    } cases[] = {
        {"whole", 0, 2},
        {"the last padding byte missing", 1, 2},
        {"cut in the last data", 2, 1},
        {"cut in the last header", 9, 1},
        {"cut in the first name", irb.size() - 7, 0},
    };
    for (const auto& c : cases) {
        const std::vector<IrbResource> read = ReadIrbResources(irb.data(), irb.size() - c.nCut);
        ASSERT_EQ(read.size(), c.nRead) << c.pszName;
        if (c.nRead) {
            EXPECT_EQ(read[0].name, (Bytes{'n'})) << c.pszName;
            EXPECT_EQ(read[0].data, (Bytes{1, 2, 3})) << c.pszName;
        }
    }
    Bytes other = irb;
    // Losing the first signature hides the intact second resource too, since the reader does not
    // search ahead.
    other[0] = 'X';  // not a resource
    EXPECT_TRUE(ReadIrbResources(other.data(), other.size()).empty());
}

}  // namespace
