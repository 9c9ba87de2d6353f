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
    EXPECT_EQ(sizeof kSamplingModes, 360u);
    EXPECT_STREQ(kSamplingModes[kStandardSamplingMode].szName, "4:1:1 (2x2)");
    for (const auto& mode : kSamplingModes) {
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
    EXPECT_EQ(GetSamplingMode(0), nullptr);
    EXPECT_EQ(GetSamplingMode(10), nullptr);
    EXPECT_EQ(GetSamplingMode(-1), nullptr);
}
