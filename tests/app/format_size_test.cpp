/*
 * Pins the exact text of byte counts, digit groups and size ratios with tables of inputs and
 * expected strings. Each test walks its table with EXPECT_EQ and prints the input, so one wrong
 * row is named and the rows after it still run.
 */
#include "app/format_size.h"

#include <gtest/gtest.h>

#include <cstdint>

// The rows sit on both sides of each change of form. Hundredths below 1000 keep two decimals,
// below 10000 one, and from there none: 102,394 bytes are 99.99KB, which shows as 100.0KB, while
// 102,395 round to 100.00 and show as 100KB. The unit changes at 1000 * 1024 = 1,024,000 bytes.
TEST(FormatSize, Thresholds)
{
    struct Case {
        uint64_t nBytes;
        const char* pszText;
    } cases[] = {
        {0, "0.00KB (0 bytes)"},
        {1, "0.00KB (1 bytes)"},
        {5, "0.00KB (5 bytes)"},
        {6, "0.01KB (6 bytes)"},
        {999, "0.98KB (999 bytes)"},
        {1000, "0.98KB (1,000 bytes)"},
        {1023, "1.00KB (1,023 bytes)"},
        {10234, "9.99KB (10,234 bytes)"},
        {10235, "10.0KB (10,235 bytes)"},
        {10291, "10.0KB (10,291 bytes)"},  // h = 1005: the hundredths 5 rounds down
        {10394, "10.1KB (10,394 bytes)"},  // h = 1015
        {102390, "100.0KB (102,390 bytes)"},
        {102394, "100.0KB (102,394 bytes)"},
        {102395, "100KB (102,395 bytes)"},
        {1023995, "1000KB (1,023,995 bytes)"},
        {1023999, "1000KB (1,023,999 bytes)"},
        {1024000, "0.98MB (1,024,000 bytes)"},
        {1048576, "1.00MB (1,048,576 bytes)"},
        {10485760, "10.0MB (10,485,760 bytes)"},
        {104800000, "99.9MB (104,800,000 bytes)"},
        {104857600, "100MB (104,857,600 bytes)"},
        {123456789, "117MB (123,456,789 bytes)"},
        {2147483647, "2048MB (2,147,483,647 bytes)"},
        {2147483648u, "2048MB (2,147,483,648 bytes)"},
        {3000000000u, "2861MB (3,000,000,000 bytes)"},
        {2204391964672u, "2102272MB (2,204,391,964,672 bytes)"},  // past MulDiv's range
        {UINT64_MAX, "17592186044416MB (18,446,744,073,709,551,615 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSize(c.nBytes), QString(c.pszText)) << c.nBytes;
        // Not empty at the start, so that appending instead of overwriting would show.
        QString strText = "replaced";
        FormatSize(strText, c.nBytes);
        EXPECT_EQ(strText, QString(c.pszText)) << c.nBytes;
    }
}

TEST(FormatSize, GroupDigits)
{
    struct Case {
        uint64_t nCount;
        const char* pszText;
    } cases[] = {
        {0, "0"},           {7, "7"},                 {999, "999"},
        {1000, "1,000"},    {123456, "123,456"},      {1234567, "1,234,567"},
        {2147483648u, "2,147,483,648"},               {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupDigits(c.nCount), QString(c.pszText)) << c.nCount;
}

// 648 of 1000 leaves 35.2 % saved, and 1123 of 1000 is 12.3 % more. Equal sizes take the "smaller"
// wording with 0.0, and a zero on either side gives an empty text.
TEST(FormatSize, SourceRatio)
{
    const struct {
        uint64_t nCompressed;
        uint64_t nSource;
        const char* pszText;  // UTF-8
    } cases[] = {
        {648, 1000, "元ファイル比 −35.2 %"},
        {6485, 10000, "元ファイル比 −35.1 %"},   // 35.15 is stored as a little less
        {1000, 1000, "元ファイル比 −0.0 %"},
        {1123, 1000, "元ファイルより 12.3 % 大きい"},
        {3000, 1000, "元ファイルより 200.0 % 大きい"},
        {0, 1000, ""},  // no result yet
        {648, 0, ""},   // no source file size
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSourceRatio(c.nCompressed, c.nSource), QString::fromUtf8(c.pszText)) << c.nCompressed;
}
