/*
 * Checks MulDiv's rounding from a table: 5*1/2 = 2.5 gives 3 and -2.5 gives -3, while a zero
 * divisor or an overflowing result gives -1.
 */
#include "platform/mul_div.h"

#include <gtest/gtest.h>

#include <climits>

TEST(MulDiv, RoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {5, 1, 2, 3},   {-5, 1, 2, -3}, {5, -1, 2, -3}, {5, 1, -2, -3}, {-5, -1, -2, -3},
        {4, 1, 3, 1},   {5, 1, 3, 2},   {7, 50, 14, 25}, {0, 7, 3, 0},   {1, 1, 0, -1},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MAX, 2, 1, -1}, {240, 50, 480, 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}
