/*
 * Holds the sampling table to literal expectations, after a check of the default parameters and
 * their comparison. Rows are compared first, then size and name padding, then the lookups:
 * FindSamplingMode goes from factors to index, GetSamplingMode from index to row, so row order
 * matters.
 */
#include "codec/jpeg_params.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(JpegParams, DefaultsAndEquality)
{
    JpegParams a;
    EXPECT_EQ(a, (JpegParams{85, 2, 2, 0, 0}));
    JpegParams b = a;
    b.grayscale = 1;
    EXPECT_NE(a, b);
}

TEST(SamplingTable, RowsAreExactAndLookupsFollowTheTable)
{
    struct Row {
        const char* pszName;
        unsigned nHorizontal;
        unsigned nVertical;
    };
    const Row rows[kSamplingModeCount] = {
        {"4:4:4", 1, 1},       {"4:2:2 (2x1)", 2, 1}, {"4:2:2 (1x2)", 1, 2}, {"4:1:1 (2x2)", 2, 2},
        {"4:1:1 (4x1)", 4, 1}, {"4:1:1 (1x4)", 1, 4}, {"6:1:1 (3x2)", 3, 2}, {"6:1:1 (2x3)", 2, 3},
        {"8:1:1 (4x2)", 4, 2}, {"8:1:1 (2x4)", 2, 4},
    };
    for (int i = 0; i < kSamplingModeCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(kSamplingModes[i].szName, rows[i].pszName);
        EXPECT_EQ(kSamplingModes[i].wHorizontal, rows[i].nHorizontal);
        EXPECT_EQ(kSamplingModes[i].wVertical, rows[i].nVertical);
    }
    // Ten rows of 36 bytes: the 32-byte name leaves 4 for the two factors.
    EXPECT_EQ(sizeof kSamplingModes, 360u);
    EXPECT_STREQ(kSamplingModes[kStandardSamplingMode].szName, "4:1:1 (2x2)");
    for (const auto& mode : kSamplingModes) {
        // A JPEG MCU holds at most 10 blocks: 4x2 gives 8 luma blocks plus 2 chroma, while 3x3
        // would need 11.
        EXPECT_LE(mode.wHorizontal * mode.wVertical + 2, 10) << mode.szName;
        // Zero-padded to the end of the 32-byte name.
        for (size_t i = std::strlen(mode.szName); i < sizeof mode.szName; ++i)
            EXPECT_EQ(mode.szName[i], 0) << mode.szName;
    }
    EXPECT_EQ(FindSamplingMode(2, 2), 3);
    EXPECT_EQ(FindSamplingMode(1, 1), 0);
    EXPECT_EQ(FindSamplingMode(3, 3), -1);
    EXPECT_EQ(FindSamplingMode(4, 4), -1);
    EXPECT_EQ(FindSamplingMode(3, 2), 6);
    ASSERT_NE(GetSamplingMode(3), nullptr);
    EXPECT_STREQ(GetSamplingMode(3)->szName, "4:1:1 (2x2)");
    EXPECT_STREQ(GetSamplingMode(9)->szName, "8:1:1 (2x4)");
    // Index 0 is refused although row 0 exists and FindSamplingMode(1, 1) returns it.
    EXPECT_EQ(GetSamplingMode(0), nullptr);
    EXPECT_EQ(GetSamplingMode(10), nullptr);
    EXPECT_EQ(GetSamplingMode(-1), nullptr);
}
