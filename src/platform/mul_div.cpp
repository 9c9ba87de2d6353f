/*
 * Works on unsigned magnitudes and puts the sign back last.
 */
#include "platform/mul_div.h"

#include <climits>
#include <cstdint>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t num = int64_t(a) * b;
    const bool negative = (num < 0) != (c < 0);
    uint64_t n = num < 0 ? uint64_t(-num) : uint64_t(num);
    uint64_t d = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
    // Adding half the divisor rounds: 7 * 1 / 2 becomes (7 + 1) / 2 = 4.
    uint64_t q = (n + d / 2) / d;
    if (q > uint64_t(INT_MAX) + (negative ? 1 : 0))
        return -1;
    return negative ? int(-int64_t(q)) : int(q);
}
