/*
 * Turns 24-bit pictures into linear light and then into X, Y and B planes, in which each pixel's
 * response depends on its blurred surroundings, and draws two such pictures together where their
 * average Y changes sharply. linearPlanes fills the planes, opsinDynamics converts them in place,
 * and maskHighIntensityChange then works on the converted planes of both pictures. The passes
 * handle a band of rows and share it out through CWorkers, so the planes must also hold the rows
 * around the band that a stage reads. False means cancelled, with the planes possibly half done.
 */
#include "metrics/opsin_dynamics.h"

#include "image/dib.h"

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Rounded to float, as the planes take them.
const std::array<float, 256>& srgbToLinear()
{
    // Built once, on first use; C++ makes that safe even when several threads arrive together.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            // The result stays on a scale of 0 to 255. Samples up to 10 take the straight part, so
            // 10 becomes 10 / 12.92 = 0.774; from 11 on the power applies.
            t[size_t(i)] = float(255.0 * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4)));
        }
        return t;
    }();
    return table;
}

// The added constants keep the results above 0 even for black, which matters because opsinPixel
// divides by them. For samples 0 to 255 they run from 0.774 (black, out[0]) to 274.578 (white,
// out[1]), just inside the range of the gamma fit.
[[gnu::always_inline]] inline void opsinAbsorbance(double r, double g, double b, double* out)
{
    out[0] = 0.348036746003 * r + 0.577814843137 * g + 0.0544556093735 * b + 0.774145581713;
    out[1] = 0.26922717275 * r + 0.767247733938 * g + 0.0366922708552 * b + 0.920130265014;
    out[2] = 0.0882062883536 * r + 0.158581714673 * g + 0.712857943858 * b + 10.6524069248;
}

// Chebyshev series by Clenshaw's recurrence, x in [-1, 1].
[[gnu::always_inline]] inline void clenshawStep(double x, double c, double& b1, double& b2)
{
    const double xb1 = x * b1;
    // Needs both old values, so b2 and b1 move on only afterwards.
    const double t = (xb1 + xb1) - b2 + c;
    b2 = b1;
    b1 = t;
}

// Written out without loops, so that a loop over pixels around it vectorises.
[[gnu::always_inline]] inline double chebyshev(double x, const double (&c)[6])
{
    double b1 = 0, b2 = 0;
    clenshawStep(x, c[5], b1, b2);
    clenshawStep(x, c[4], b1, b2);
    clenshawStep(x, c[3], b1, b2);
    clenshawStep(x, c[2], b1, b2);
    clenshawStep(x, c[1], b1, b2);
    // The last step takes x * b1 once, not doubled as in the steps before; that is how the
    // recurrence ends.
    return x * b1 - b2 + c[0];
}

// The gamma response as a rational fit of degree 5/5 over [0.77, 274.58],
// taken and given in float.
constexpr double kMin = 0.77, kMax = 274.579999999999984;
constexpr double kP[6] = {881.979476556478289, 1496.058452015812463, 908.662212739659481,
                          373.566100223287378, 85.840860336314364,   6.683258861509244};
// At x = -1 the terms alternate in sign and these add up to about 0.0184, the low end that the
// division in gamma relies on.
constexpr double kQ[6] = {12.262350348616792, 20.557285797683576, 12.161463238367844,
                          4.711532733641639,  0.899112889751053,  0.035662329617191};

[[gnu::always_inline]] inline float gamma(float v)
{
    // Maps the fitted range onto [-1, 1]: 0.77 becomes -1, 137.675 becomes 0 and 274.58 becomes 1.
    // Outside it the fit does not hold.
    const double x = 2.0 * ((v - kMin) / (kMax - kMin)) - 1.0;
    const double q = chebyshev(x, kQ);
    // Q stays above 0.018 over [-1, 1], and absorbances of samples 0 to 255
    // keep x inside that: the division needs no guard, and the pixel loop no branch.
    return float(chebyshev(x, kP) / q);
}

// rgb becomes X, Y, B: each pixel's absorbance scaled by the gamma slope of
// its blurred surroundings.
[[gnu::always_inline]] inline void opsinPixel(float& r, float& g, float& b, float blurredR, float blurredG,
                                              float blurredB)
{
    double mixed[3], cur[3];
    opsinAbsorbance(blurredR, blurredG, blurredB, mixed);
    // Gamma is taken of the value rounded to float, but divided by the unrounded one; the AVX2
    // path does the same. Where a pixel equals its surroundings, absorbance times this slope is
    // just the gamma of it.
    const double sensitivity0 = gamma(float(mixed[0])) / mixed[0];
    const double sensitivity1 = gamma(float(mixed[1])) / mixed[1];
    const double sensitivity2 = gamma(float(mixed[2])) / mixed[2];
    // All three samples are read before any is overwritten below.
    opsinAbsorbance(r, g, b, cur);
    const double cur0 = cur[0] * sensitivity0, cur1 = cur[1] * sensitivity1, cur2 = cur[2] * sensitivity2;
    r = float(1.01611726948 * cur0 - 0.982482243696 * cur1);
    g = float(1.43571362627 * cur0 + 0.896039849412 * cur1);
    b = float(cur2);
}

// A multiple of 4 pixels first: g++ vectorises that loop at -O2.
[[gnu::noinline]] void opsinRow(float* __restrict r, float* __restrict g, float* __restrict b,
                                const float* __restrict blurredR, const float* __restrict blurredG,
                                const float* __restrict blurredB, int n)
{
    const int n4 = n & ~3;
    for (int x = 0; x < n4; ++x)
        opsinPixel(r[x], g[x], b[x], blurredR[x], blurredG[x], blurredB[x]);
    for (int x = n4; x < n; ++x)
        opsinPixel(r[x], g[x], b[x], blurredR[x], blurredG[x], blurredB[x]);
}

#if defined(__x86_64__)
// The same steps as opsinPixel, four pixels at a time: the figures are the same.

[[gnu::target("avx2")]] inline __m256d chebyshevAvx2(__m256d x, const double (&c)[6])
{
    __m256d b1 = _mm256_setzero_pd(), b2 = b1;
    // The scalar steps for c[5] down to c[1]; c[0] is added after the loop without the doubling.
    for (int k = 5; k >= 1; --k) {
        const __m256d xb1 = _mm256_mul_pd(x, b1);
        const __m256d t = _mm256_add_pd(_mm256_sub_pd(_mm256_add_pd(xb1, xb1), b2), _mm256_set1_pd(c[k]));
        b2 = b1;
        b1 = t;
    }
    return _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(x, b1), b2), _mm256_set1_pd(c[0]));
}

// Each term in the order opsinAbsorbance adds it.
[[gnu::target("avx2")]] inline __m256d absorbanceAvx2(__m256d r, __m256d g, __m256d b, double cr, double cg, double cb,
                                                      double c0)
{
    const __m256d rg = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(cr), r), _mm256_mul_pd(_mm256_set1_pd(cg), g));
    return _mm256_add_pd(_mm256_add_pd(rg, _mm256_mul_pd(_mm256_set1_pd(cb), b)), _mm256_set1_pd(c0));
}

// gamma(float(mixed)) / mixed
[[gnu::target("avx2")]] inline __m256d sensitivityAvx2(__m256d mixed)
{
    // Down to float and back, to get the very argument that the scalar gamma receives.
    const __m256d v = _mm256_cvtps_pd(_mm256_cvtpd_ps(mixed));
    const __m256d ratio = _mm256_div_pd(_mm256_sub_pd(v, _mm256_set1_pd(kMin)), _mm256_set1_pd(kMax - kMin));
    const __m256d x = _mm256_sub_pd(_mm256_add_pd(ratio, ratio), _mm256_set1_pd(1.0));
    const __m256d g = _mm256_div_pd(chebyshevAvx2(x, kP), chebyshevAvx2(x, kQ));
    // The quotient also passes through float, as gamma returns one, before it is divided by the
    // double.
    return _mm256_div_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(g)), mixed);
}

[[gnu::target("avx2")]] void opsinRowAvx2(float* __restrict r, float* __restrict g, float* __restrict b,
                                          const float* __restrict blurredR, const float* __restrict blurredG,
                                          const float* __restrict blurredB, int n)
{
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m256d br = _mm256_cvtps_pd(_mm_loadu_ps(blurredR + x));
        const __m256d bg = _mm256_cvtps_pd(_mm_loadu_ps(blurredG + x));
        const __m256d bb = _mm256_cvtps_pd(_mm_loadu_ps(blurredB + x));
        // The factors repeat those in opsinAbsorbance, here and for the pixel itself below. They
        // must change together, or the two paths and the leftover pixels of a row would no longer
        // agree.
        const __m256d s0 =
            sensitivityAvx2(absorbanceAvx2(br, bg, bb, 0.348036746003, 0.577814843137, 0.0544556093735, 0.774145581713));
        const __m256d s1 =
            sensitivityAvx2(absorbanceAvx2(br, bg, bb, 0.26922717275, 0.767247733938, 0.0366922708552, 0.920130265014));
        const __m256d s2 =
            sensitivityAvx2(absorbanceAvx2(br, bg, bb, 0.0882062883536, 0.158581714673, 0.712857943858, 10.6524069248));
        // The pixels are loaded before the stores at the end of the block, since the results
        // replace them.
        const __m256d pr = _mm256_cvtps_pd(_mm_loadu_ps(r + x));
        const __m256d pg = _mm256_cvtps_pd(_mm_loadu_ps(g + x));
        const __m256d pb = _mm256_cvtps_pd(_mm_loadu_ps(b + x));
        const __m256d cur0 = _mm256_mul_pd(
            absorbanceAvx2(pr, pg, pb, 0.348036746003, 0.577814843137, 0.0544556093735, 0.774145581713), s0);
        const __m256d cur1 = _mm256_mul_pd(
            absorbanceAvx2(pr, pg, pb, 0.26922717275, 0.767247733938, 0.0366922708552, 0.920130265014), s1);
        const __m256d cur2 = _mm256_mul_pd(
            absorbanceAvx2(pr, pg, pb, 0.0882062883536, 0.158581714673, 0.712857943858, 10.6524069248), s2);
        const __m256d outR = _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(1.01611726948), cur0),
                                           _mm256_mul_pd(_mm256_set1_pd(0.982482243696), cur1));
        const __m256d outG = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(1.43571362627), cur0),
                                           _mm256_mul_pd(_mm256_set1_pd(0.896039849412), cur1));
        _mm_storeu_ps(r + x, _mm256_cvtpd_ps(outR));
        _mm_storeu_ps(g + x, _mm256_cvtpd_ps(outG));
        _mm_storeu_ps(b + x, _mm256_cvtpd_ps(cur2));
    }
    // Up to 3 pixels remain: of 10, the blocks take 0 to 7 and this loop 8 and 9.
    for (; x < n; ++x)
        opsinPixel(r[x], g[x], b[x], blurredR[x], blurredG[x], blurredB[x]);
}
#endif

// The larger of maxDiff and (neighbour - centre)^2.
[[gnu::always_inline]] inline double largerSquare(double maxDiff, double centre, double neighbour)
{
    double d = neighbour - centre;
    d *= d;
    return maxDiff < d ? d : maxDiff;
}

// Pulls both pictures' pixel towards their average, more where the average
// Y differs more from a neighbour's (maxDiff).
[[gnu::always_inline]] inline void pull(float& x0, float& y0, float& b0, float& x1, float& y1, float& b1, float avgY,
                                        double maxDiff)
{
    // Both pictures move by the same share, so their average stays put but for rounding: 10 and 20
    // at a mix of 0.5 become 12.5 and 17.5. avgY comes from the caller and is the value the
    // neighbours were compared with.
    const double ave[3] = {(x0 + x1) * 0.5, avgY, (b0 + b1) * 0.5};
    // Falls from 1 at an average Y of 0 to a half at about 107, so X and B are drawn together in
    // bright places even without any change around them.
    const double chroma = 106.95800948271017 / (ave[1] + 106.95800948271017);
    // The share of its own value that a sample keeps. A maxDiff of 275.19 halves it for X, on top
    // of chroma, but leaves Y about 0.985: Y needs a far larger change to move noticeably.
    const double mix[3] = {chroma * 275.19165240059317 / (maxDiff + 275.19165240059317),
                           18599.41286306991 / (maxDiff + 18599.41286306991),
                           chroma * 410.8995306951065 / (maxDiff + 410.8995306951065)};
    x0 = float(mix[0] * x0 + (1 - mix[0]) * ave[0]);
    x1 = float(mix[0] * x1 + (1 - mix[0]) * ave[0]);
    y0 = float(mix[1] * y0 + (1 - mix[1]) * ave[1]);
    y1 = float(mix[1] * y1 + (1 - mix[1]) * ave[1]);
    b0 = float(mix[2] * b0 + (1 - mix[2]) * ave[2]);
    b1 = float(mix[2] * b1 + (1 - mix[2]) * ave[2]);
}

// One row of both pictures and the average Y above, at and below it (null
// outside the picture).
struct CPullRow {
    // Both pictures' rows are indexed X, Y, B and overwritten in place; the average rows are only
    // read.
    float* p0[3];
    float* p1[3];
    const float* avg;
    const float* above;
    const float* below;
};

// Checks each neighbour for existence, so it can take any pixel, at the cost of the tests that
// pullInside avoids.
void pullAtBorder(CPullRow& row, int x, int nWidth)
{
    const double centre = row.avg[x];
    // Lies below any square, so the first neighbour found replaces it, even an equal one with a
    // difference of 0.
    double maxDiff = -1;
    if (x > 0)
        maxDiff = largerSquare(maxDiff, centre, row.avg[x - 1]);
    if (x + 1 < nWidth)
        maxDiff = largerSquare(maxDiff, centre, row.avg[x + 1]);
    if (row.above)
        maxDiff = largerSquare(maxDiff, centre, row.above[x]);
    if (row.below)
        maxDiff = largerSquare(maxDiff, centre, row.below[x]);
    pull(row.p0[0][x], row.p0[1][x], row.p0[2][x], row.p1[0][x], row.p1[1][x], row.p1[2][x], row.avg[x], maxDiff);
}

// The pointers are expected one sample into the row, so that avg[x - 1] at x = 0 is the row's
// first sample. above and below must not be null.
[[gnu::always_inline]] inline void pullInsidePixel(float* x0, float* y0, float* b0, float* x1, float* y1, float* b1,
                                                   const float* avg, const float* above, const float* below, int x)
{
    const double centre = avg[x];
    double maxDiff = largerSquare(-1, centre, avg[x - 1]);
    maxDiff = largerSquare(maxDiff, centre, avg[x + 1]);
    maxDiff = largerSquare(maxDiff, centre, above[x]);
    maxDiff = largerSquare(maxDiff, centre, below[x]);
    pull(x0[x], y0[x], b0[x], x1[x], y1[x], b1[x], avg[x], maxDiff);
}

// Pixels with all four neighbours: a multiple of 4 first, which g++ vectorises at -O2.
[[gnu::noinline]] void pullInside(float* __restrict x0, float* __restrict y0, float* __restrict b0,
                                  float* __restrict x1, float* __restrict y1, float* __restrict b1,
                                  const float* __restrict avg, const float* __restrict above,
                                  const float* __restrict below, int n)
{
    const int n4 = n & ~3;
    for (int x = 0; x < n4; ++x)
        pullInsidePixel(x0, y0, b0, x1, y1, b1, avg, above, below, x);
    for (int x = n4; x < n; ++x)
        pullInsidePixel(x0, y0, b0, x1, y1, b1, avg, above, below, x);
}

}  // namespace

namespace butteraugli {

// The picture must be 24-bit and contain rows: each pixel is read as three bytes in the order
// blue, green, red, and goes into planes ordered red, green, blue.
bool linearPlanes(CWorkers& workers, const CDib& dib, const CRowRange& rows, Planes& rgb)
{
    const int nWidth = dib.GetWidth();
    const std::array<float, 256>& lut = srgbToLinear();
    for (CFloatPlane& p : rgb)
        p.Resize(nWidth, rows);
    return workers.For(rows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        for (int y = nBegin; y < nEnd; ++y) {
            // Asked for anew at each row, so nothing is assumed about how the picture's rows
            // follow one another in memory.
            const uint8_t* p = dib.GetPixelAddress(0, y);
            float* r = rgb[0].Row(y);
            float* g = rgb[1].Row(y);
            float* b = rgb[2].Row(y);
            for (int x = 0; x < nWidth; ++x, p += 3) {
                b[x] = lut[p[0]];
                g[x] = lut[p[1]];
                r[x] = lut[p[2]];
            }
        }
    });
}

// rgb must hold the rows that kernel.InputRows gives for rows, but only rows themselves are
// converted; the ones around them stay linear. The kernel's step must be 1, as each pixel is
// paired with the blurred sample at its own position.
bool opsinDynamics(CWorkers& workers, const CBlurKernel& kernel, int nHeight, const CRowRange& rows, Planes& rgb,
                   CFloatPlane& tmp, Planes& blurred)
{
    const int nWidth = rgb[0].Width();
    // All three blurs come before any conversion, because the conversion overwrites the linear
    // samples they read. A cancel here leaves rgb as it was.
    for (size_t c = 0; c < 3; ++c) {
        if (!blurRows(workers, planeRows(rgb[c]), nWidth, nHeight, kernel, rows, tmp, blurred[c]))
            return false;
    }
    return workers.For(rows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        // Both functions give the same figures, so the choice affects only the speed.
        auto row = opsinRow;
#if defined(__x86_64__)
        if (workers.Path() == SimdPath::Avx2)
            row = opsinRowAvx2;
#endif
        for (int y = nBegin; y < nEnd; ++y)
            row(rgb[0].Row(y), rgb[1].Row(y), rgb[2].Row(y), blurred[0].Row(y), blurred[1].Row(y), blurred[2].Row(y),
                nWidth);
    });
}

// Works in two passes: first the average Y of both pictures, then the pull, which compares
// averages only. The Y planes would not do for that, as neighbouring pixels and rows may already
// have been pulled, depending on the threads.
bool maskHighIntensityChange(CWorkers& workers, int nHeight, const CRowRange& rows, Planes& xyb0, Planes& xyb1,
                             CFloatPlane& averageY)
{
    const int nWidth = xyb0[0].Width();
    // One row more on each side, as far as the picture goes, for the comparison above and below.
    // Both pictures' Y must be present there.
    const CRowRange around = rows.Grown(1, 1, nHeight);
    averageY.Resize(nWidth, around);
    const int nChunk = CWorkers::RowChunk(nWidth);
    const bool bAverage = workers.For(around, nChunk, [&](int nBegin, int nEnd) {
        for (int y = nBegin; y < nEnd; ++y) {
            const float* a = xyb0[1].Row(y);
            const float* b = xyb1[1].Row(y);
            float* avg = averageY.Row(y);
            for (int x = 0; x < nWidth; ++x)
                avg[x] = float((a[x] + b[x]) * 0.5);
        }
    });
    if (!bAverage)
        return false;
    return workers.For(rows, nChunk, [&](int nBegin, int nEnd) {
        for (int y = nBegin; y < nEnd; ++y) {
            // The null rows mark the picture's edge, not the band's; at a band's edge the average
            // row beyond it was made above.
            CPullRow row{{xyb0[0].Row(y), xyb0[1].Row(y), xyb0[2].Row(y)},
                         {xyb1[0].Row(y), xyb1[1].Row(y), xyb1[2].Row(y)},
                         averageY.Row(y),
                         y > 0 ? averageY.Row(y - 1) : nullptr,
                         y + 1 < nHeight ? averageY.Row(y + 1) : nullptr};
            // The top and bottom rows and very narrow pictures have no pixel with four neighbours.
            // Without the width test, a width of 1 would pull its pixel twice and pass a count of
            // -1 to pullInside.
            if (!row.above || !row.below || nWidth < 3) {
                for (int x = 0; x < nWidth; ++x)
                    pullAtBorder(row, x, nWidth);
                continue;
            }
            pullAtBorder(row, 0, nWidth);
            // Starts at the second pixel and leaves out the last: a width of 10 gives 8 pixels, 1
            // to 8, between the two border calls.
            pullInside(row.p0[0] + 1, row.p0[1] + 1, row.p0[2] + 1, row.p1[0] + 1, row.p1[1] + 1, row.p1[2] + 1,
                       row.avg + 1, row.above + 1, row.below + 1, nWidth - 2);
            pullAtBorder(row, nWidth - 1, nWidth);
        }
    });
}

}  // namespace butteraugli
