#pragma once
// What the block stages of the butteraugli distance share: the 8x8 blocks
// every kStep pixels, the per-block maps they fill, the tables that turn
// differences into values, and the block spectra's map.
#include "metrics/float_planes.h"
#include "metrics/opsin_dynamics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace butteraugli {

constexpr int kBlockEdge = 8;
constexpr int kStep = 3;  // blocks start every kStep pixels in both directions

struct Geometry {
    int nWidth = 0, nHeight = 0;
    int nBlocksX = 0, nBlocksY = 0;  // blocks that count, across and down
};

// Per-block results for block rows [nTop, nTop + nRows), every block across.
struct BlockMaps {
    int nWidth = 0, nTop = 0, nRows = 0;
    std::vector<float> dc, ac, edge, mask, maskDc;  // 3 per block

    void Reset(int nBlocksX, int nFirstRow, int nRowCount)
    {
        nWidth = nBlocksX;
        nTop = nFirstRow;
        nRows = nRowCount;
        const size_t n = 3 * size_t(nWidth) * size_t(nRows);
        for (std::vector<float>* v : {&dc, &ac, &edge, &mask, &maskDc})
            v->assign(n, 0.0f);
    }
    size_t At(int bx, int by) const { return 3 * (size_t(by - nTop) * size_t(nWidth) + size_t(bx)); }
    CRowRange Rows() const { return {nTop, nTop + nRows}; }
};

// ---- Look-up tables with linear interpolation.

// A ramp: 0, first, first + inc, first + 2 inc, ... (21 entries).
using Ramp = std::array<double, 21>;

constexpr Ramp makeRamp(double first, double inc)
{
    Ramp lut{};
    lut[1] = first;
    for (size_t i = 2; i < lut.size(); ++i)
        lut[i] = lut[i - 1] + inc;
    return lut;
}

// Odd: the table is read at |v| and the sign put back.
template <size_t N>
inline double interpolateOdd(const std::array<double, N>& lut, double v)
{
    const double ix = std::fabs(v);
    const int base = int(ix);
    double res;
    if (base >= int(N) - 1) {
        res = lut[N - 1];
    } else {
        const double mix = ix - base;
        res = lut[size_t(base)] + mix * (lut[size_t(base) + 1] - lut[size_t(base)]);
    }
    return v < 0 ? -res : res;
}

inline constexpr Ramp kHighFreqDx = makeRamp(11.38708334481672, 14.550189611520716);
inline constexpr Ramp kHighFreqDy = makeRamp(1.4103373714040413, 0.7084088867024);
inline constexpr Ramp kLowFreqDy = makeRamp(5.2511644570349185, 5.2511644570349185);

// Colour value of channel c for spatially fine differences.
template <size_t C>
inline double xybToVal(double v)
{
    if constexpr (C == 0)
        return interpolateOdd(kHighFreqDx, v * 0.758304045695);
    else if constexpr (C == 1)
        return interpolateOdd(kHighFreqDy, v * 2.28148649801);
    else
        return 1.87816926918 * v;
}

// Colour values for coarse differences; blue takes a little of yellow.
[[gnu::always_inline]] inline void xybLowFreqToVals(double x, double y, double z, double* vals)
{
    z += 0.0812519812628 * y;
    vals[2] = z * 7.34905756986;
    vals[0] = x * 6.64482198135;
    vals[1] = interpolateOdd(kLowFreqDy, y * 0.837846224276);
}

// res[i] += factor * (vals(a) - vals(b))^2 in low-frequency values.
[[gnu::always_inline]] inline void lowFreqDiffSquared(const double* a, const double* b, double factor, double* res)
{
    double va[3], vb[3];
    xybLowFreqToVals(a[0], a[1], a[2], va);
    xybLowFreqToVals(b[0], b[1], b[2], vb);
    for (int i = 0; i < 3; ++i) {
        const double d = va[i] - vb[i];
        res[i] += factor * d * d;
    }
}

#if defined(__x86_64__)
// The masked gather with every lane on: g++ 12 takes the plain one's unset
// source for a read of an uninitialised value.
[[gnu::target("avx2")]] inline __m256d gatherLanes(const double* p, __m128i index)
{
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), p, index, _mm256_set1_pd(-0.0), 8);
}

// interpolateOdd over a ramp.
[[gnu::target("avx2")]] inline __m256d interpolateOddLanes(const Ramp& lut, __m256d v)
{
    constexpr int kLast = int(std::tuple_size_v<Ramp>) - 1;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d ix = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    const __m256d last = _mm256_set1_pd(kLast);
    const __m128i base = _mm256_cvttpd_epi32(_mm256_min_pd(ix, last));
    const __m128i lower = _mm_min_epi32(base, _mm_set1_epi32(kLast - 1));
    const __m256d l0 = gatherLanes(lut.data(), lower);
    const __m256d l1 = gatherLanes(lut.data() + 1, lower);
    __m256d res = l0 + (ix - _mm256_cvtepi32_pd(base)) * (l1 - l0);
    res = _mm256_blendv_pd(res, _mm256_set1_pd(lut[size_t(kLast)]), _mm256_cmp_pd(ix, last, _CMP_GE_OQ));
    return _mm256_blendv_pd(res, zero - res, _mm256_cmp_pd(v, zero, _CMP_LT_OQ));
}
#endif

// The dc and ac differences of every block of maps' rows.
bool blockDiffMap(CWorkers& workers, const Geometry& geo, const Planes& xyb0, const Planes& xyb1, BlockMaps& maps);

}  // namespace butteraugli
