#include "metrics/butteraugli.h"

#include "image/dib.h"
#include "metrics/float_planes.h"
#include "metrics/opsin_dynamics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The arithmetic follows the method's own mix of float planes and double
// intermediates step by step: the distance is the maximum of a map, and
// reordering sums moves it in the sixth digit. The picture is worked through
// in bands of block rows; each band computes every plane over the rows its
// blocks read, margins included, so a sample never depends on the band.

namespace {

constexpr int kBlockEdge = 8;
constexpr int kBlockSize = kBlockEdge * kBlockEdge;
constexpr int kStep = 3;  // blocks start every kStep pixels in both directions
// A block at (x, y) counts while x + kBlockReach < width; others never reach the map.
constexpr int kBlockReach = kBlockEdge - kStep;
// Spectrum bins of an 8x8 block that are weighed: horizontal frequency k 0..4,
// vertical v; bin k * 8 + v from kFirstBin to kLastBin.
constexpr int kFirstBin = 4;
constexpr int kLastBin = 36;

constexpr double kGlobalScale = 1.0 / 14.921561160295326;

// Samples a band plane holds by default: a few megabytes, so the margins the
// wide blurs need stay a small share of the work.
constexpr int kBandSamples = 1 << 21;

using butteraugli::Planes;

// The blurs of the method, made once per call.
struct Kernels {
    CBlurKernel opsin{1.1, 0.0};
    std::array<CBlurKernel, 3> edge{CBlurKernel(1.5, 0.0), CBlurKernel(0.586, 0.0), CBlurKernel(0.4, 0.0)};
    CBlurKernel lowFreq{14, 0.0};
    // Masks are read at block centres only, every kStep pixels: B's blur,
    // whose own step is 1, is made there alone.
    std::array<CBlurKernel, 3> mask{CBlurKernel(9.65781083553, 0.0), CBlurKernel(14.2644604355, 0.0),
                                    CBlurKernel(4.53358927369, 0.0, kStep)};
    CBlurKernel diffmap{8.8510880283, 0.03027655136};
};

struct Geometry {
    int nWidth = 0, nHeight = 0;
    int nBlocksX = 0, nBlocksY = 0;  // blocks that count, across and down
};

// ---- Look-up tables with linear interpolation.

// A ramp: 0, first, first + inc, first + 2 inc, ... (21 entries).
using Ramp = std::array<double, 21>;

Ramp makeRamp(double first, double inc)
{
    Ramp lut{};
    lut[1] = first;
    for (size_t i = 2; i < lut.size(); ++i)
        lut[i] = lut[i - 1] + inc;
    return lut;
}

// Odd: the table is read at |v| and the sign put back.
template <size_t N>
double interpolateOdd(const std::array<double, N>& lut, double v)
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

template <size_t N>
double interpolateClamped(const std::array<double, N>& lut, double v)
{
    const double ix = v < 0 ? 0.0 : v;
    const int base = int(ix);
    if (base >= int(N) - 1)
        return lut[N - 1];
    const double mix = ix - base;
    return lut[size_t(base)] + mix * (lut[size_t(base) + 1] - lut[size_t(base)]);
}

const Ramp kHighFreqDx = makeRamp(11.38708334481672, 14.550189611520716);
const Ramp kHighFreqDy = makeRamp(1.4103373714040413, 0.7084088867024);
const Ramp kLowFreqDy = makeRamp(5.2511644570349185, 5.2511644570349185);

// Colour value of channel c for spatially fine differences.
template <size_t C>
double xybToVal(double v)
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

// ---- Block spectra.

// Contrast sensitivity: [0] weighs the mean, [kFirstBin..kLastBin] the bins.
constexpr double kCsf[kLastBin + 1] = {
    5.28270670524, 0.0, 0.0, 0.0, 0.3831134973, 0.676303603859, 3.58927792424, 18.6104367002,
    18.6104367002, 3.09093131948, 1.0, 0.498250875965, 0.36198671102, 0.308982169883, 0.1312701920435, 2.37370549629,
    3.58927792424, 1.0, 2.37370549629, 0.991205724152, 1.05178802919, 0.627264168628, 0.4, 0.1312701920435,
    0.676303603859, 0.498250875965, 0.991205724152, 0.5, 0.3831134973, 0.349686450518, 0.627264168628, 0.308982169883,
    0.3831134973, 0.36198671102, 1.05178802919, 0.3831134973, 0.12,
};

struct Complex {
    double re, im;
};

constexpr double kSqrtHalf = 0.70710678118654752440;

// 8-point DFT of real a: bins 0 to 4 (the rest mirror them).
void realDft8(const double* a, Complex* out)
{
    const double s04 = a[0] + a[4], d04 = a[0] - a[4], s15 = a[1] + a[5], d15 = a[1] - a[5];
    const double s26 = a[2] + a[6], d26 = a[2] - a[6], s37 = a[3] + a[7], d37 = a[3] - a[7];
    const double p = kSqrtHalf * (d15 - d37), q = kSqrtHalf * (d15 + d37);
    out[0] = {s04 + s15 + s26 + s37, 0};
    out[1] = {d04 + p, -(d26 + q)};
    out[2] = {s04 - s26, -(s15 - s37)};
    out[3] = {d04 - p, d26 - q};
    out[4] = {s04 - s15 + s26 - s37, 0};
}

Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
// a * -i
Complex minusI(Complex a) { return {a.im, -a.re}; }

double norm(Complex a)
{
    return a.re * a.re + a.im * a.im;
}

// |8-point DFT of complex z|^2, all 8 bins.
void complexDft8Power(const Complex* z, double* power)
{
    const Complex s04 = z[0] + z[4], d04 = z[0] - z[4], s15 = z[1] + z[5], d15 = z[1] - z[5];
    const Complex s26 = z[2] + z[6], d26 = z[2] - z[6], s37 = z[3] + z[7], d37 = z[3] - z[7];
    const Complex e = s04 + s26, f = s15 + s37, g = s04 - s26, h = minusI(s15 - s37);
    power[0] = norm(e + f);
    power[4] = norm(e - f);
    power[2] = norm(g + h);
    power[6] = norm(g - h);
    // With w = e^(-i pi / 4): the odd bins take d15 and d37 turned by w and w^3.
    const Complex u = d15 - d37, v = minusI(d15 + d37);
    const Complex a = {kSqrtHalf * (u.re + v.re), kSqrtHalf * (u.im + v.im)};  // w d15 + w^3 d37
    const Complex b = {kSqrtHalf * (v.re - u.re), kSqrtHalf * (v.im - u.im)};  // w^3 d15 + w d37
    const Complex m26 = minusI(d26);
    power[1] = norm(d04 + a + m26);
    power[5] = norm(d04 - a + m26);
    power[3] = norm(d04 + b - m26);
    power[7] = norm(d04 - b - m26);
}

// The four signals a block's ac is made of: the pictures' average of Y, and
// half their difference in X, Y and B.
enum { kYAvg, kXHalf, kYHalf, kZHalf, kSignals };
// Bins 0 to 4 of each signal's 8-point DFT along one row of a block.
using RowSpectra = std::array<std::array<Complex, 5>, kSignals>;

// Row y of the block columns from x. Blocks overlapping in rows share these.
void rowSpectra(const Planes& xyb0, const Planes& xyb1, int x, int y, RowSpectra& out)
{
    const float* x0 = xyb0[0].Row(y) + x;
    const float* x1 = xyb1[0].Row(y) + x;
    const float* y0 = xyb0[1].Row(y) + x;
    const float* y1 = xyb1[1].Row(y) + x;
    const float* z0 = xyb0[2].Row(y) + x;
    const float* z1 = xyb1[2].Row(y) + x;
    double a[kSignals][kBlockEdge];
    for (int i = 0; i < kBlockEdge; ++i) {
        a[kYAvg][i] = (double(y0[i]) + double(y1[i])) / 2;
        a[kXHalf][i] = (double(x0[i]) - double(x1[i])) / 2;
        a[kYHalf][i] = (double(y0[i]) - double(y1[i])) / 2;
        a[kZHalf][i] = (double(z0[i]) - double(z1[i])) / 2;
    }
    for (size_t s = 0; s < kSignals; ++s)
        realDft8(a[s], out[s].data());
}

// out[bin] = |F(k, v)|^2 * 0.000064 of signal s for bins kFirstBin..kLastBin
// of the block whose rows are rows[0..7], bin = k * 8 + v: k across, v down.
void powerSpectrum(const RowSpectra* rows, size_t s, double* out)
{
    Complex column[kBlockEdge];
    double power[8];
    for (size_t k = 0; k < 5; ++k) {
        for (int y = 0; y < kBlockEdge; ++y)
            column[y] = rows[y][s][k];
        complexDft8Power(column, power);
        for (int v = 0; v < 8; ++v) {
            const int bin = int(k) * 8 + v;
            if (bin >= kFirstBin && bin <= kLastBin)
                out[bin] = power[v] * 0.000064;
        }
    }
}

double removeRangeAroundZero(double v, double range)
{
    if (v >= -range && v < range)
        return 0;
    return v < 0 ? v + range : v - range;
}

// dc of the difference of the two blocks' means at (x, y).
void blockDc(const Planes& xyb0, const Planes& xyb1, int x, int y, double* dc)
{
    // Each channel sums in its own order; the three sums interleave, so one
    // does not wait for the others.
    double avgDiff[3] = {0, 0, 0};
    for (int j = 0; j < kBlockEdge; ++j) {
        const float* r0[3] = {xyb0[0].Row(y + j) + x, xyb0[1].Row(y + j) + x, xyb0[2].Row(y + j) + x};
        const float* r1[3] = {xyb1[0].Row(y + j) + x, xyb1[1].Row(y + j) + x, xyb1[2].Row(y + j) + x};
        for (int i = 0; i < kBlockEdge; ++i) {
            avgDiff[0] += (double(r0[0][i]) - double(r1[0][i])) / kBlockSize;
            avgDiff[1] += (double(r0[1][i]) - double(r1[1][i])) / kBlockSize;
            avgDiff[2] += (double(r0[2][i]) - double(r1[2][i])) / kBlockSize;
        }
    }
    const double zero[3] = {0, 0, 0};
    lowFreqDiffSquared(avgDiff, zero, kCsf[0], dc);
}

// ac of the difference of two blocks, from the row spectra of their rows.
void blockAc(const RowSpectra* rows, double* ac)
{
    double yAvg[kLastBin + 1], xHalf[kLastBin + 1], yHalf[kLastBin + 1], zHalf[kLastBin + 1];
    powerSpectrum(rows, kYAvg, yAvg);
    powerSpectrum(rows, kXHalf, xHalf);
    powerSpectrum(rows, kYHalf, yHalf);
    powerSpectrum(rows, kZHalf, zHalf);
    for (int i = kFirstBin; i <= kLastBin; ++i) {
        const double d = kCsf[i];
        ac[0] += d * 64.8 * xHalf[i];
        ac[2] += d * 2.4 * zHalf[i];
        const double a = std::sqrt(yAvg[i]), h = std::sqrt(yHalf[i]);
        // Small magnitudes are flat noise: left out.
        const double y0 = removeRangeAroundZero(a - h, 0.04);
        const double y1 = removeRangeAroundZero(a + h, 0.04);
        if (y0 != y1) {
            const double v0 = interpolateOdd(kHighFreqDy, y0 * 1.51983458269);
            const double v1 = interpolateOdd(kHighFreqDy, y1 * 1.51983458269);
            const double v = 1.753123908348329 * (v0 - v1);
            ac[1] += d * v * v;
        }
    }
}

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

int blockChunk(int nWidth)
{
    return std::max(1, CWorkers::RowChunk(nWidth) / 32);
}

// Block rows per chunk: a block column's row spectra serve every block of the
// chunk that overlaps them. Fewer on very wide pictures, so a chunk stays a
// few milliseconds' work.
int spectraChunk(int nBlocksX)
{
    return std::clamp((1 << 15) / std::max(1, nBlocksX), 2, 8);
}

#if defined(__x86_64__)
// Four block columns at a time, one to a lane: each lane takes the steps of
// rowSpectra, blockDc and blockAc in their order, so the figures are the same.
// __m256d takes + - * as a vector type in both g++ and clang.

struct ComplexLanes {
    __m256d re, im;
};

// Row y of four block columns: the signals of rowSpectra and their row spectra.
struct RowLanes {
    __m256d a[kSignals][kBlockEdge];
    ComplexLanes spectra[kSignals][5];
};

// The masked gather with every lane on: g++ 12 takes the plain one's unset
// source for a read of an uninitialised value.
[[gnu::target("avx2")]] inline __m256d gatherLanes(const double* p, __m128i index)
{
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), p, index, _mm256_set1_pd(-0.0), 8);
}

[[gnu::target("avx2")]] inline ComplexLanes addLanes(ComplexLanes a, ComplexLanes b)
{
    return {a.re + b.re, a.im + b.im};
}

[[gnu::target("avx2")]] inline ComplexLanes subLanes(ComplexLanes a, ComplexLanes b)
{
    return {a.re - b.re, a.im - b.im};
}

// a * -i
[[gnu::target("avx2")]] inline ComplexLanes minusILanes(ComplexLanes a)
{
    return {a.im, _mm256_setzero_pd() - a.re};
}

[[gnu::target("avx2")]] inline __m256d normLanes(ComplexLanes a)
{
    return a.re * a.re + a.im * a.im;
}

[[gnu::target("avx2")]] inline void realDft8Lanes(const __m256d* a, ComplexLanes* out)
{
    const __m256d half = _mm256_set1_pd(kSqrtHalf), zero = _mm256_setzero_pd();
    const __m256d s04 = a[0] + a[4], d04 = a[0] - a[4], s15 = a[1] + a[5], d15 = a[1] - a[5];
    const __m256d s26 = a[2] + a[6], d26 = a[2] - a[6], s37 = a[3] + a[7], d37 = a[3] - a[7];
    const __m256d p = half * (d15 - d37), q = half * (d15 + d37);
    out[0] = {s04 + s15 + s26 + s37, zero};
    out[1] = {d04 + p, zero - (d26 + q)};
    out[2] = {s04 - s26, zero - (s15 - s37)};
    out[3] = {d04 - p, d26 - q};
    out[4] = {s04 - s15 + s26 - s37, zero};
}

[[gnu::target("avx2")]] inline void complexDft8PowerLanes(const ComplexLanes* z, __m256d* power)
{
    const __m256d half = _mm256_set1_pd(kSqrtHalf);
    const ComplexLanes s04 = addLanes(z[0], z[4]), d04 = subLanes(z[0], z[4]);
    const ComplexLanes s15 = addLanes(z[1], z[5]), d15 = subLanes(z[1], z[5]);
    const ComplexLanes s26 = addLanes(z[2], z[6]), d26 = subLanes(z[2], z[6]);
    const ComplexLanes s37 = addLanes(z[3], z[7]), d37 = subLanes(z[3], z[7]);
    const ComplexLanes e = addLanes(s04, s26), f = addLanes(s15, s37), g = subLanes(s04, s26);
    const ComplexLanes h = minusILanes(subLanes(s15, s37));
    power[0] = normLanes(addLanes(e, f));
    power[4] = normLanes(subLanes(e, f));
    power[2] = normLanes(addLanes(g, h));
    power[6] = normLanes(subLanes(g, h));
    const ComplexLanes u = subLanes(d15, d37), v = minusILanes(addLanes(d15, d37));
    const ComplexLanes a = {half * (u.re + v.re), half * (u.im + v.im)};
    const ComplexLanes b = {half * (v.re - u.re), half * (v.im - u.im)};
    const ComplexLanes m26 = minusILanes(d26);
    power[1] = normLanes(addLanes(addLanes(d04, a), m26));
    power[5] = normLanes(addLanes(subLanes(d04, a), m26));
    power[3] = normLanes(subLanes(addLanes(d04, b), m26));
    power[7] = normLanes(subLanes(subLanes(d04, b), m26));
}

[[gnu::target("avx2")]] inline void powerSpectrumLanes(const RowLanes* rows, size_t s, __m256d* out)
{
    ComplexLanes column[kBlockEdge];
    __m256d power[8];
    const __m256d scale = _mm256_set1_pd(0.000064);
    for (size_t k = 0; k < 5; ++k) {
        for (int y = 0; y < kBlockEdge; ++y)
            column[y] = rows[y].spectra[s][k];
        complexDft8PowerLanes(column, power);
        for (int v = 0; v < 8; ++v) {
            const int bin = int(k) * 8 + v;
            if (bin >= kFirstBin && bin <= kLastBin)
                out[bin] = power[v] * scale;
        }
    }
}

[[gnu::target("avx2")]] inline __m256d removeRangeAroundZeroLanes(__m256d v, double range)
{
    const __m256d r = _mm256_set1_pd(range), zero = _mm256_setzero_pd();
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(v, zero - r, _CMP_GE_OQ), _mm256_cmp_pd(v, r, _CMP_LT_OQ));
    const __m256d moved = _mm256_blendv_pd(v - r, v + r, _mm256_cmp_pd(v, zero, _CMP_LT_OQ));
    return _mm256_andnot_pd(inside, moved);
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

// blockAc of four blocks.
[[gnu::target("avx2")]] inline void blockAcLanes(const RowLanes* rows, __m256d* ac)
{
    __m256d yAvg[kLastBin + 1], xHalf[kLastBin + 1], yHalf[kLastBin + 1], zHalf[kLastBin + 1];
    powerSpectrumLanes(rows, kYAvg, yAvg);
    powerSpectrumLanes(rows, kXHalf, xHalf);
    powerSpectrumLanes(rows, kYHalf, yHalf);
    powerSpectrumLanes(rows, kZHalf, zHalf);
    const __m256d inScale = _mm256_set1_pd(1.51983458269), outScale = _mm256_set1_pd(1.753123908348329);
    for (int i = kFirstBin; i <= kLastBin; ++i) {
        const double d = kCsf[i];
        ac[0] = ac[0] + _mm256_set1_pd(d * 64.8) * xHalf[i];
        ac[2] = ac[2] + _mm256_set1_pd(d * 2.4) * zHalf[i];
        const __m256d a = _mm256_sqrt_pd(yAvg[i]), h = _mm256_sqrt_pd(yHalf[i]);
        const __m256d y0 = removeRangeAroundZeroLanes(a - h, 0.04);
        const __m256d y1 = removeRangeAroundZeroLanes(a + h, 0.04);
        const __m256d v0 = interpolateOddLanes(kHighFreqDy, y0 * inScale);
        const __m256d v1 = interpolateOddLanes(kHighFreqDy, y1 * inScale);
        const __m256d v = outScale * (v0 - v1);
        // Lanes where y0 == y1 add nothing.
        ac[1] = ac[1] + _mm256_and_pd(_mm256_cmp_pd(y0, y1, _CMP_NEQ_UQ), _mm256_set1_pd(d) * v * v);
    }
}

// Block columns of a group, four to a quad: their row signals are split by
// column phase (x = kStep k + p), so that a quad's lanes read consecutive k.
constexpr int kQuadsPerGroup = 8;
// Block rows whose dc sums run side by side.
constexpr int kDcRows = 8;

// blockDiffMap's work for block rows [nBegin, nEnd) and the block columns
// from 0 whose blocks start at bx * kStep, in fours; returns the first column
// left to the caller.
[[gnu::target("avx2")]] int blockColumnsAvx2(const Geometry& geo, const Planes& xyb0, const Planes& xyb1, int nBegin,
                                             int nEnd, int yTop, int yEnd, BlockMaps& maps)
{
    const int nRows = yEnd - yTop;
    // Columns bx * kStep + 7 < nWidth are not moved left.
    const int nUnmoved = std::min(maps.nWidth, (geo.nWidth - kBlockEdge) / kStep + 1);
    const int nQuads = nUnmoved / 4;
    constexpr int kGroupK = 4 * kQuadsPerGroup + 2;  // k the group's quads read
    // Where row r's signal sig at phase p starts.
    const auto sigAt = [](int r, size_t sig, int p) {
        return size_t((r * int(kSignals) + int(sig)) * kStep + p) * kGroupK;
    };
    std::vector<double> rowSignals(size_t(nRows) * kSignals * kStep * kGroupK);
    // A new-expression aligns the rows to their vectors' 32 bytes; a std::vector's storage came out 16-aligned.
    const std::unique_ptr<RowLanes[]> lanes(new RowLanes[size_t(nRows)]);
    const __m256d dcScale = _mm256_set1_pd(1.0 / 32);
    for (int q0 = 0; q0 < nQuads; q0 += kQuadsPerGroup) {
        const int bxGroup = 4 * q0;
        const int xBegin = bxGroup * kStep;
        // The last lane's last sample.
        const int xEnd = (4 * std::min(nQuads, q0 + kQuadsPerGroup) - 1) * kStep + kBlockEdge;
        for (int r = 0; r < nRows; ++r) {
            const int y = yTop + r;
            const float* x0 = xyb0[0].Row(y);
            const float* x1 = xyb1[0].Row(y);
            const float* y0 = xyb0[1].Row(y);
            const float* y1 = xyb1[1].Row(y);
            const float* z0 = xyb0[2].Row(y);
            const float* z1 = xyb1[2].Row(y);
            for (int x = xBegin; x < xEnd; ++x) {
                const int p = (x - xBegin) % kStep, k = (x - xBegin) / kStep;
                rowSignals[sigAt(r, kYAvg, p) + size_t(k)] = (double(y0[x]) + double(y1[x])) / 2;
                rowSignals[sigAt(r, kXHalf, p) + size_t(k)] = (double(x0[x]) - double(x1[x])) / 2;
                rowSignals[sigAt(r, kYHalf, p) + size_t(k)] = (double(y0[x]) - double(y1[x])) / 2;
                rowSignals[sigAt(r, kZHalf, p) + size_t(k)] = (double(z0[x]) - double(z1[x])) / 2;
            }
        }
        for (int q = q0; q < std::min(nQuads, q0 + kQuadsPerGroup); ++q) {
            const int bx = 4 * q;
            for (int r = 0; r < nRows; ++r) {
                RowLanes& row = lanes[size_t(r)];
                for (size_t sig = 0; sig < kSignals; ++sig) {
                    for (int i = 0; i < kBlockEdge; ++i) {
                        const size_t k = size_t(bx - bxGroup + i / kStep);
                        row.a[sig][i] = _mm256_loadu_pd(&rowSignals[sigAt(r, sig, i % kStep) + k]);
                    }
                    realDft8Lanes(row.a[sig], row.spectra[sig]);
                }
            }
            for (int byFirst = nBegin; byFirst < nEnd; byFirst += kDcRows) {
                const int nDc = std::min(kDcRows, nEnd - byFirst);
                const RowLanes* rows[kDcRows];
                for (int b = 0; b < nDc; ++b)
                    rows[b] = &lanes[size_t(std::min((byFirst + b) * kStep, geo.nHeight - kBlockEdge) - yTop)];
                // Each block's sums in blockDc's order; the blocks' sums interleave.
                // The difference over 64 is its half over 32, exactly.
                __m256d avgDiff[kDcRows][3];
                for (int b = 0; b < nDc; ++b)
                    avgDiff[b][0] = avgDiff[b][1] = avgDiff[b][2] = _mm256_setzero_pd();
                for (int j = 0; j < kBlockEdge; ++j) {
                    for (int i = 0; i < kBlockEdge; ++i) {
                        for (int b = 0; b < nDc; ++b) {
                            avgDiff[b][0] = avgDiff[b][0] + rows[b][j].a[kXHalf][i] * dcScale;
                            avgDiff[b][1] = avgDiff[b][1] + rows[b][j].a[kYHalf][i] * dcScale;
                            avgDiff[b][2] = avgDiff[b][2] + rows[b][j].a[kZHalf][i] * dcScale;
                        }
                    }
                }
                for (int b = 0; b < nDc; ++b) {
                    __m256d ac[3] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
                    blockAcLanes(rows[b], ac);
                    alignas(32) double diffLanes[3][4], acLanes[3][4];
                    for (int c = 0; c < 3; ++c) {
                        _mm256_store_pd(diffLanes[c], avgDiff[b][c]);
                        _mm256_store_pd(acLanes[c], ac[c]);
                    }
                    for (int l = 0; l < 4; ++l) {
                        const double diff[3] = {diffLanes[0][l], diffLanes[1][l], diffLanes[2][l]};
                        const double zero[3] = {0, 0, 0};
                        double dc[3] = {0, 0, 0};
                        lowFreqDiffSquared(diff, zero, kCsf[0], dc);
                        const size_t at = maps.At(bx + l, byFirst + b);
                        for (size_t c = 0; c < 3; ++c) {
                            maps.dc[at + c] = float(dc[c]);
                            maps.ac[at + c] = float(acLanes[c][l]);
                        }
                    }
                }
            }
        }
    }
    return 4 * nQuads;
}
#endif

bool blockDiffMap(CWorkers& workers, const Geometry& geo, const Planes& xyb0, const Planes& xyb1, BlockMaps& maps)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    return workers.For(maps.Rows(), spectraChunk(maps.nWidth), [&](int nBegin, int nEnd) {
        const int yTop = std::min(nBegin * kStep, nHeight - kBlockEdge);
        const int yEnd = std::min((nEnd - 1) * kStep, nHeight - kBlockEdge) + kBlockEdge;
        int bxFirst = 0;
#if defined(__x86_64__)
        if (workers.Path() == SimdPath::Avx2)
            bxFirst = blockColumnsAvx2(geo, xyb0, xyb1, nBegin, nEnd, yTop, yEnd, maps);
#endif
        std::vector<RowSpectra> spectra(static_cast<size_t>(yEnd - yTop));
        for (int bx = bxFirst; bx < maps.nWidth; ++bx) {
            const int ox = std::min(bx * kStep, nWidth - kBlockEdge);
            for (int y = yTop; y < yEnd; ++y)
                rowSpectra(xyb0, xyb1, ox, y, spectra[size_t(y - yTop)]);
            for (int by = nBegin; by < nEnd; ++by) {
                const int oy = std::min(by * kStep, nHeight - kBlockEdge);
                double dc[3] = {0, 0, 0}, ac[3] = {0, 0, 0};
                blockDc(xyb0, xyb1, ox, oy, dc);
                blockAc(&spectra[size_t(oy - yTop)], ac);
                const size_t at = maps.At(bx, by);
                for (size_t c = 0; c < 3; ++c) {
                    maps.dc[at + c] = float(dc[c]);
                    maps.ac[at + c] = float(ac[c]);
                }
            }
        }
    });
}

// Picture rows the blocks of rows read: the last ones are moved up to fit.
CRowRange blockPixelRows(const Geometry& geo, const CRowRange& blockRows)
{
    return {std::min(blockRows.nBegin * kStep, geo.nHeight - kBlockEdge),
            std::min((blockRows.nEnd - 1) * kStep, geo.nHeight - kBlockEdge) + kBlockEdge};
}

// Reach of the edge detectors around a block's corners.
constexpr int kEdgeReach = 3;

constexpr double kEdgeWeight = 0.711100840192;
// Block corners, (x, y) from the origin, in the order their comparisons add up.
constexpr int kEdgeCorner[4][2] = {{0, 0}, {0, 7}, {7, 0}, {7, 7}};

#if defined(__x86_64__)
// xybLowFreqToVals on four values of each channel.
[[gnu::target("avx2")]] inline void lowFreqValsLanes(__m256d x, __m256d y, __m256d z, __m256d* vals)
{
    z = z + _mm256_set1_pd(0.0812519812628) * y;
    vals[2] = z * _mm256_set1_pd(7.34905756986);
    vals[0] = x * _mm256_set1_pd(6.64482198135);
    vals[1] = interpolateOddLanes(kLowFreqDy, y * _mm256_set1_pd(0.837846224276));
}

// out[c][i]: what comparing samples a and b of both pictures adds to channel
// c of a block's sum, for the n sample pairs a0[c][i], b0[c][i] (picture 0)
// and a1[c][i], b1[c][i] (picture 1).
[[gnu::target("avx2")]] void edgeTermsAvx2(const float* const* a0, const float* const* b0, const float* const* a1,
                                           const float* const* b1, double* const* out, int n)
{
    const __m256d w = _mm256_set1_pd(kEdgeWeight);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256d d0[3], d1[3];
        for (int c = 0; c < 3; ++c) {
            d0[c] = w * _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(a0[c] + i), _mm_loadu_ps(b0[c] + i)));
            d1[c] = w * _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(a1[c] + i), _mm_loadu_ps(b1[c] + i)));
        }
        __m256d v0[3], v1[3];
        lowFreqValsLanes(d0[0], d0[1], d0[2], v0);
        lowFreqValsLanes(d1[0], d1[1], d1[2], v1);
        for (int c = 0; c < 3; ++c) {
            const __m256d d = v0[c] - v1[c];
            _mm256_storeu_pd(out[c] + i, d * d);
        }
    }
    for (; i < n; ++i) {
        double a[3], b[3], res[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            a[c] = kEdgeWeight * (a0[c][i] - b0[c][i]);
            b[c] = kEdgeWeight * (a1[c][i] - b1[c][i]);
        }
        lowFreqDiffSquared(a, b, 1.0, res);
        for (int c = 0; c < 3; ++c)
            out[c][i] = res[c];
    }
}

// edgeDetectorMap's blocks of block rows [nBegin, nEnd): each comparison is
// made once per sample along the rows of the blocks' top and bottom corners,
// four samples at a time, and each block adds up its own in the same order.
void edgeBlocksAvx2(const Geometry& geo, const Planes& blurred0, const Planes& blurred1, int nBegin, int nEnd,
                    BlockMaps& maps)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    // [corner row][across, down][channel] rows of nWidth terms
    // Left unset: each block reads only the terms of its comparisons.
    const std::unique_ptr<double[]> terms(new double[size_t(2 * 2 * 3) * size_t(nWidth)]);
    const auto term = [&](int r, int down, int c) { return &terms[size_t((r * 2 + down) * 3 + c) * size_t(nWidth)]; };
    for (int by = nBegin; by < nEnd; ++by) {
        const int py = std::min(by * kStep, nHeight - kBlockEdge);
        for (int r = 0; r < 2; ++r) {
            const int y = py + r * (kBlockEdge - 1);
            if (nWidth > 2 * kEdgeReach) {
                const float* a0[3], *b0[3], *a1[3], *b1[3];
                double* out[3];
                for (size_t c = 0; c < 3; ++c) {
                    a0[c] = blurred0[c].Row(y);
                    b0[c] = blurred0[c].Row(y) + 2 * kEdgeReach;
                    a1[c] = blurred1[c].Row(y);
                    b1[c] = blurred1[c].Row(y) + 2 * kEdgeReach;
                    out[c] = term(r, 0, int(c)) + kEdgeReach;
                }
                edgeTermsAvx2(a0, b0, a1, b1, out, nWidth - 2 * kEdgeReach);
            }
            if (y >= kEdgeReach && y + kEdgeReach < nHeight) {
                const float* a0[3], *b0[3], *a1[3], *b1[3];
                double* out[3];
                for (size_t c = 0; c < 3; ++c) {
                    a0[c] = blurred0[c].Row(y - kEdgeReach);
                    b0[c] = blurred0[c].Row(y + kEdgeReach);
                    a1[c] = blurred1[c].Row(y - kEdgeReach);
                    b1[c] = blurred1[c].Row(y + kEdgeReach);
                    out[c] = term(r, 1, int(c));
                }
                edgeTermsAvx2(a0, b0, a1, b1, out, nWidth);
            }
        }
        for (int bx = 0; bx < maps.nWidth; ++bx) {
            const int px = std::min(bx * kStep, nWidth - kBlockEdge);
            double local[3] = {0, 0, 0};
            int nCount = 0;
            for (const auto& corner : kEdgeCorner) {
                const int x = px + corner[0], y = py + corner[1], r = corner[1] > 0 ? 1 : 0;
                if (x >= kEdgeReach && x + kEdgeReach < nWidth) {
                    for (int c = 0; c < 3; ++c)
                        local[c] += term(r, 0, c)[x];
                    ++nCount;
                }
                if (y >= kEdgeReach && y + kEdgeReach < nHeight) {
                    for (int c = 0; c < 3; ++c)
                        local[c] += term(r, 1, c)[x];
                    ++nCount;
                }
            }
            const double mul = 0.01617112696 * 8.0 / nCount;
            const size_t at = maps.At(bx, by);
            for (size_t c = 0; c < 3; ++c)
                maps.edge[at + c] = float(mul * local[c]);
        }
    }
}
#endif

// Edge detectors on lightly blurred pictures, across and down at each corner of the block.
bool edgeDetectorMap(CWorkers& workers, const Kernels& kernels, const Geometry& geo, const Planes& xyb0,
                     const Planes& xyb1, CFloatPlane& tmp, Planes& blurred0, Planes& blurred1, BlockMaps& maps)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    const CRowRange rows = blockPixelRows(geo, maps.Rows()).Grown(kEdgeReach, kEdgeReach, nHeight);
    for (size_t c = 0; c < 3; ++c) {
        if (!blurRows(workers, planeRows(xyb0[c]), nWidth, nHeight, kernels.edge[c], rows, tmp, blurred0[c]) ||
            !blurRows(workers, planeRows(xyb1[c]), nWidth, nHeight, kernels.edge[c], rows, tmp, blurred1[c]))
            return false;
    }
#if defined(__x86_64__)
    if (workers.Path() == SimdPath::Avx2) {
        return workers.For(maps.Rows(), blockChunk(nWidth), [&](int nBegin, int nEnd) {
            edgeBlocksAvx2(geo, blurred0, blurred1, nBegin, nEnd, maps);
        });
    }
#endif
    return workers.For(maps.Rows(), blockChunk(nWidth), [&](int nBegin, int nEnd) {
        constexpr double kW = kEdgeWeight;
        for (int by = nBegin; by < nEnd; ++by) {
            const int py = std::min(by * kStep, nHeight - kBlockEdge);
            for (int bx = 0; bx < maps.nWidth; ++bx) {
                const int px = std::min(bx * kStep, nWidth - kBlockEdge);
                double local[3] = {0, 0, 0};
                int nCount = 0;
                const auto compare = [&](int xa, int ya, int xb, int yb) {
                    double a[3], b[3];
                    for (size_t c = 0; c < 3; ++c) {
                        a[c] = kW * (blurred0[c].Row(ya)[xa] - blurred0[c].Row(yb)[xb]);
                        b[c] = kW * (blurred1[c].Row(ya)[xa] - blurred1[c].Row(yb)[xb]);
                    }
                    lowFreqDiffSquared(a, b, 1.0, local);
                    ++nCount;
                };
                for (const auto& corner : kEdgeCorner) {
                    const int x = px + corner[0], y = py + corner[1];
                    if (x >= kEdgeReach && x + kEdgeReach < nWidth)
                        compare(x - kEdgeReach, y, x + kEdgeReach, y);
                    if (y >= kEdgeReach && y + kEdgeReach < nHeight)
                        compare(x, y - kEdgeReach, x, y + kEdgeReach);
                }
                const double mul = 0.01617112696 * 8.0 / nCount;
                const size_t at = maps.At(bx, by);
                for (size_t c = 0; c < 3; ++c)
                    maps.edge[at + c] = float(mul * local[c]);
            }
        }
    });
}

// Rows of the coarse blur, in its own units, that the blocks of rows compare.
CRowRange lowFreqRows(const Kernels& kernels, const Geometry& geo, const CRowRange& blockRows)
{
    const int s = kernels.lowFreq.Step();
    return {blockRows.nBegin * kStep / s,
            std::min(kernels.lowFreq.OutLength(geo.nHeight), ((blockRows.nEnd - 1) * kStep + kBlockEdge) / s + 1)};
}

// Coarse edges: differences of the heavily blurred pictures 8 pixels apart,
// the largest of four directions, added to the block's ac.
bool edgeDetectorLowFreq(CWorkers& workers, const Kernels& kernels, const Geometry& geo, const Planes& xyb0,
                         const Planes& xyb1, CFloatPlane& tmp, Planes& blurred0, Planes& blurred1, BlockMaps& maps)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    const CBlurKernel& kernel = kernels.lowFreq;
    const CRowRange rows = lowFreqRows(kernels, geo, maps.Rows());
    for (size_t c = 0; c < 3; ++c) {
        if (!blurRows(workers, planeRows(xyb0[c]), nWidth, nHeight, kernel, rows, tmp, blurred0[c]) ||
            !blurRows(workers, planeRows(xyb1[c]), nWidth, nHeight, kernel, rows, tmp, blurred1[c]))
            return false;
    }
    const int s = kernel.Step();
    // The result of origin (x, y) lands kBlockEdge / kStep blocks to the right.
    return workers.For(maps.Rows(), blockChunk(nWidth), [&](int nBegin, int nEnd) {
        static const int kOther[4][2] = {{8, 0}, {0, 8}, {6, 6}, {-6, 6}};
        for (int by = nBegin; by < nEnd; ++by) {
            const int y = by * kStep;
            if (y + kBlockEdge >= nHeight)
                continue;
            // Sample (x, y) of the blurred planes is at (x / s, y / s): the
            // divisions are made once per row and once per block.
            const int ys = y / s;
            int y2s[4];
            for (int k = 0; k < 4; ++k)
                y2s[k] = (y + kOther[k][1]) / s;
            int bx = kBlockEdge / kStep;
            for (int x = 0; x + kBlockEdge < nWidth && bx < maps.nWidth; x += kStep, ++bx) {
                const int xs = x / s;
                double maxDiff[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    double d[3] = {0, 0, 0};
                    if (k != 3 || x >= kBlockEdge) {
                        const int x2s = (x + kOther[k][0]) / s;
                        for (size_t c = 0; c < 3; ++c) {
                            d[c] = double((blurred1[c].Row(ys)[xs] - blurred0[c].Row(ys)[xs]) +
                                          (blurred0[c].Row(y2s[k])[x2s] - blurred1[c].Row(y2s[k])[x2s]));
                        }
                    }
                    double diff[3] = {0, 0, 0};
                    const double zero[3] = {0, 0, 0};
                    lowFreqDiffSquared(d, zero, 1.0, diff);
                    for (int c = 0; c < 3; ++c)
                        maxDiff[c] = std::max(maxDiff[c], diff[c]);
                }
                const size_t idx = maps.At(bx, by);
                for (size_t c = 0; c < 3; ++c)
                    maps.ac[idx + c] = float(maps.ac[idx + c] + 10 * maxDiff[c]);
            }
        }
    });
}

// ---- Masking: how much local activity hides a difference.

using MaskLut = std::array<double, 512>;

MaskLut makeMask(double extmul, double extoff, double mul, double offset, double scaler)
{
    MaskLut lut{};
    for (size_t i = 0; i < lut.size(); ++i) {
        const double c = mul / ((0.01 * scaler * double(i)) + offset);
        lut[i] = 1.0 + extmul * (c + extoff);
        lut[i] *= lut[i];
    }
    return lut;
}

// Per channel X, Y, B: for the ac terms, then for the dc term.
const std::array<MaskLut, 6>& maskLuts()
{
    static const std::array<MaskLut, 6> luts = {
        makeMask(0.975741017749, -4.25328244168, 20.8029176447, 0.454909521427, 0.0738288224836),
        makeMask(0.373995618954, 1.5307267433, 16.2447033988, 0.911952641929, 1.1731667845),
        makeMask(0.61582234137, -4.25376118646, 31.1444967089, 1.05105070921, 0.47434643535),
        makeMask(1.79116943438, -3.86797479189, 20.4563479139, 0.670960225853, 0.486575865525),
        makeMask(0.212223514236, -3.65647120524, 21.6566724788, 1.73396799447, 0.170392660501),
        makeMask(0.349376011816, -0.894711072781, 18.0373825149, 0.901647926679, 0.380086095024),
    };
    return luts;
}

// Rows each masking step needs for one channel, from the blur's output back
// to the activity.
struct MaskRows {
    CRowRange blurred;   // in the blur's units
    CRowRange minimum;   // minima of 4x4 squares
    CRowRange averaged;  // 5x5 averages
    CRowRange activity;
};

MaskRows maskRows(const CBlurKernel& kernel, const Geometry& geo, const CRowRange& blockRows)
{
    const int s = kernel.Step();
    MaskRows rows;
    // Block centres, blockRows.nBegin * kStep + 3 onwards, lie inside the picture.
    rows.blurred = {(blockRows.nBegin * kStep + 3) / s, ((blockRows.nEnd - 1) * kStep + 3) / s + 1};
    rows.minimum = kernel.InputRows(rows.blurred, geo.nHeight);
    rows.averaged = rows.minimum.Grown(0, 3, geo.nHeight);
    rows.activity = rows.averaged.Grown(1, 1, geo.nHeight);
    return rows;
}

// Local activity of channel c: the smaller of the two pictures' summed
// gradient values.
template <size_t C>
[[gnu::always_inline]] inline float activityAt(const float* p0, const float* p1, const float* v0, const float* v1,
                                               int x, int xh)
{
    const double sup0 = std::fabs(xybToVal<C>(double(p0[x] - p0[xh]))) + std::fabs(xybToVal<C>(double(p0[x] - v0[x])));
    const double sup1 = std::fabs(xybToVal<C>(double(p1[x] - p1[xh]))) + std::fabs(xybToVal<C>(double(p1[x] - v1[x])));
    return float(std::min(sup0, sup1));
}

// One row of channel C's activity from both pictures' rows p and the rows v
// they are compared with down; across, the last sample looks back. A multiple
// of 4 samples first: for B, g++ vectorises that loop at -O2.
template <size_t C>
[[gnu::noinline]] void activityRow(float* __restrict out, const float* __restrict p0, const float* __restrict p1,
                                   const float* __restrict v0, const float* __restrict v1, int nWidth)
{
    const int nInner = nWidth - 1, n4 = nInner & ~3;
    for (int x = 0; x < n4; ++x)
        out[x] = activityAt<C>(p0, p1, v0, v1, x, x + 1);
    for (int x = n4; x < nInner; ++x)
        out[x] = activityAt<C>(p0, p1, v0, v1, x, x + 1);
    out[nInner] = activityAt<C>(p0, p1, v0, v1, nInner, nInner - 1);
}

#if defined(__x86_64__)
// |xybToVal<C>(double(a - b))| for C 0 and 1, four samples at a time.
template <size_t C>
[[gnu::target("avx2")]] inline __m256d valueSizeLanes(__m128 a, __m128 b)
{
    const Ramp& lut = C == 0 ? kHighFreqDx : kHighFreqDy;
    const double scale = C == 0 ? 0.758304045695 : 2.28148649801;
    const __m256d v = _mm256_cvtps_pd(_mm_sub_ps(a, b)) * _mm256_set1_pd(scale);
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), interpolateOddLanes(lut, v));
}

// activityRow<C> for C 0 and 1, four samples at a time: the same figures.
template <size_t C>
[[gnu::target("avx2")]] void activityRowAvx2(float* __restrict out, const float* __restrict p0,
                                             const float* __restrict p1, const float* __restrict v0,
                                             const float* __restrict v1, int nWidth)
{
    const int nInner = nWidth - 1;
    int x = 0;
    for (; x + 4 <= nInner; x += 4) {
        const __m128 c0 = _mm_loadu_ps(p0 + x), c1 = _mm_loadu_ps(p1 + x);
        const __m256d sup0 = valueSizeLanes<C>(c0, _mm_loadu_ps(p0 + x + 1)) + valueSizeLanes<C>(c0, _mm_loadu_ps(v0 + x));
        const __m256d sup1 = valueSizeLanes<C>(c1, _mm_loadu_ps(p1 + x + 1)) + valueSizeLanes<C>(c1, _mm_loadu_ps(v1 + x));
        // std::min(sup0, sup1) keeps sup0 unless sup1 is smaller.
        _mm_storeu_ps(out + x, _mm256_cvtpd_ps(_mm256_min_pd(sup1, sup0)));
    }
    for (; x < nInner; ++x)
        out[x] = activityAt<C>(p0, p1, v0, v1, x, x + 1);
    out[nInner] = activityAt<C>(p0, p1, v0, v1, nInner, nInner - 1);
}
#endif

bool diffPrecompute(CWorkers& workers, const Geometry& geo, size_t c, const Planes& xyb0, const Planes& xyb1,
                    const CRowRange& rows, CFloatPlane& activity)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    activity.Resize(nWidth, rows);
    using RowFn = void (*)(float*, const float*, const float*, const float*, const float*, int);
    static const RowFn kRow[3] = {activityRow<0>, activityRow<1>, activityRow<2>};
    RowFn row = kRow[c];
#if defined(__x86_64__)
    // B's loop is vectorised by the compiler already.
    static const RowFn kRowAvx2[3] = {activityRowAvx2<0>, activityRowAvx2<1>, activityRow<2>};
    if (workers.Path() == SimdPath::Avx2)
        row = kRowAvx2[c];
#endif
    return workers.For(rows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        for (int y = nBegin; y < nEnd; ++y) {
            const int yv = y + 1 < nHeight ? y + 1 : y - 1;
            row(activity.Row(y), xyb0[c].Row(y), xyb1[c].Row(y), xyb0[c].Row(yv), xyb1[c].Row(yv), nWidth);
        }
    });
}

// mask and maskDc at each block's centre sample (origin + 3, 3), per channel.
bool maskAtBlocks(CWorkers& workers, const Kernels& kernels, const Geometry& geo, const Planes& xyb0,
                  const Planes& xyb1, CFloatPlane& activity, CFloatPlane& tmp, CFloatPlane& tmp2, BlockMaps& maps)
{
    static const double kWeight[3] = {232.206464018, 22.9455222245, 503.962310606};
    const std::array<MaskLut, 6>& luts = maskLuts();
    for (size_t c = 0; c < 3; ++c) {
        const CBlurKernel& kernel = kernels.mask[c];
        const MaskRows rows = maskRows(kernel, geo, maps.Rows());
        if (!diffPrecompute(workers, geo, c, xyb0, xyb1, rows.activity, activity) ||
            !average5x5(workers, activity, geo.nHeight, 0.679144890667f, rows.averaged, tmp) ||
            !minSquare4(workers, tmp, geo.nHeight, rows.minimum, activity) ||
            !blurRows(workers, planeRows(activity), geo.nWidth, geo.nHeight, kernel, rows.blurred, tmp2, tmp))
            return false;
        const int s = kernel.Step();
        const bool bDone = workers.For(maps.Rows(), blockChunk(geo.nWidth), [&](int nBegin, int nEnd) {
            for (int by = nBegin; by < nEnd; ++by) {
                const float* row = tmp.Row((by * kStep + 3) / s);
                for (int bx = 0; bx < maps.nWidth; ++bx) {
                    const double p = kWeight[c] * row[(bx * kStep + 3) / s];
                    const size_t at = maps.At(bx, by) + c;
                    maps.mask[at] = float(float(interpolateClamped(luts[c], p)) * (kGlobalScale * kGlobalScale));
                    maps.maskDc[at] =
                        float(float(interpolateClamped(luts[c + 3], p)) * (kGlobalScale * kGlobalScale));
                }
            }
        });
        if (!bDone)
            return false;
    }
    return true;
}

// ---- The difference map and its maximum.

double dot(const float* u, const float* v)
{
    return u[0] * double(v[0]) + u[1] * double(v[1]) + u[2] * double(v[2]);
}

// The block values, square-rooted, into the picture's grid of values.
bool blockValues(CWorkers& workers, const Geometry& geo, const BlockMaps& maps, std::vector<float>& value)
{
    return workers.For(maps.Rows(), blockChunk(geo.nWidth), [&](int nBegin, int nEnd) {
        for (int by = nBegin; by < nEnd; ++by) {
            for (int bx = 0; bx < maps.nWidth; ++bx) {
                const size_t i = maps.At(bx, by);
                const float* m = &maps.mask[i];
                const float v = float(dot(&maps.dc[i], &maps.maskDc[i]) + dot(&maps.ac[i], m) + dot(&maps.edge[i], m));
                value[size_t(by) * size_t(geo.nBlocksX) + size_t(bx)] = v < 1.0 / (100.0f * 100.0f) ? 100.0f * v
                                                                                                  : std::sqrt(v);
            }
        }
    });
}

// The block values spread over 3x3 pixels, plus a wide blur of themselves:
// clusters of errors weigh more than single ones. Only the region the blur
// covers is built; outside it the map is never larger. Worked in bands of
// the blur's rows.
std::optional<double> diffmapMax(CWorkers& workers, const Kernels& kernels, const Geometry& geo, int nBandRows,
                                 const std::vector<float>& value, CFloatPlane& tmp, CFloatPlane& blurred)
{
    const int nW = geo.nWidth - kBlockReach, nH = geo.nHeight - kBlockReach;
    const RowSource spread = [&](int y, float* scratch) -> const float* {
        const float* v = &value[size_t(y / kStep) * size_t(geo.nBlocksX)];
        for (int x = 0; x < nW; ++x)
            scratch[x] = v[x / kStep];
        return scratch;
    };
    constexpr double kMul = 24.8235314874;
    constexpr double kScale = 1.0 / (1.0 + kMul);
    const CBlurKernel& kernel = kernels.diffmap;
    const int s = kernel.Step();
    const int nOutHeight = kernel.OutLength(nH);
    const int nBand = std::max(1, nBandRows / s);
    float maximum = 0;
    std::vector<float> rowMax;
    for (int o = 0; o < nOutHeight; o += nBand) {
        const CRowRange outRows{o, std::min(nOutHeight, o + nBand)};
        if (!blurRows(workers, spread, nW, nH, kernel, outRows, tmp, blurred))
            return std::nullopt;
        const CRowRange rows{outRows.nBegin * s, std::min(nH, outRows.nEnd * s)};
        rowMax.assign(size_t(rows.Count()), 0.0f);
        const bool bDone = workers.For(rows, CWorkers::RowChunk(nW), [&](int nBegin, int nEnd) {
            for (int y = nBegin; y < nEnd; ++y) {
                const float* v = &value[size_t(y / kStep) * size_t(geo.nBlocksX)];
                const float* b = blurred.Row(y / s);
                float m = 0;
                for (int x = 0; x < nW; ++x) {
                    const float d = float(v[x / kStep] + kMul * b[x / s]);
                    m = std::max(m, float(d * kScale));
                }
                rowMax[size_t(y - rows.nBegin)] = m;
            }
        });
        if (!bDone)
            return std::nullopt;
        maximum = std::max(maximum, *std::max_element(rowMax.begin(), rowMax.end()));
    }
    return maximum;
}

// Planes one band works in, reused from band to band.
struct BandPlanes {
    Planes xyb0, xyb1, blurred0, blurred1;
    CFloatPlane tmp, tmp2;

    // Every plane of a band fits in its linear rows: made once at the size of
    // the largest band, so later bands neither move a plane nor map fresh pages.
    void Reserve(int nWidth, int nRows)
    {
        const size_t n = size_t(nWidth) * size_t(nRows);
        for (Planes* planes : {&xyb0, &xyb1, &blurred0, &blurred1})
            for (CFloatPlane& plane : *planes)
                plane.Reserve(n);
        tmp.Reserve(n);
        tmp2.Reserve(n);
    }
};

// Picture rows that the blocks of rows read from the XYB planes, margins included.
CRowRange xybRowsFor(const Kernels& kernels, const Geometry& geo, const CRowRange& blockRows)
{
    int nEdgeRadius = 0;
    for (const CBlurKernel& k : kernels.edge)
        nEdgeRadius = std::max(nEdgeRadius, k.Radius());
    const CRowRange edge = blockPixelRows(geo, blockRows).Grown(kEdgeReach + nEdgeRadius, kEdgeReach + nEdgeRadius,
                                                                geo.nHeight);
    CRowRange rows = edge.United(kernels.lowFreq.InputRows(lowFreqRows(kernels, geo, blockRows), geo.nHeight));
    for (const CBlurKernel& k : kernels.mask)
        rows = rows.United(maskRows(k, geo, blockRows).activity.Grown(1, 1, geo.nHeight));
    return rows;
}

// The linear rows the opsin stage reads for XYB rows xyb, after the pull at brightness jumps.
CRowRange linearRowsFor(const Kernels& kernels, const Geometry& geo, const CRowRange& xyb)
{
    return kernels.opsin.InputRows(xyb.Grown(1, 1, geo.nHeight), geo.nHeight);
}

bool computeBand(CWorkers& workers, const Kernels& kernels, const Geometry& geo, const CDib& source,
                 const CDib& result, BandPlanes& p, BlockMaps& maps, std::vector<float>& value)
{
    const CRowRange xyb = xybRowsFor(kernels, geo, maps.Rows());
    const CRowRange opsin = xyb.Grown(1, 1, geo.nHeight);
    const CRowRange linear = linearRowsFor(kernels, geo, xyb);
    using namespace butteraugli;
    return linearPlanes(workers, source, linear, p.xyb0) &&
           opsinDynamics(workers, kernels.opsin, geo.nHeight, opsin, p.xyb0, p.tmp, p.blurred0) &&
           linearPlanes(workers, result, linear, p.xyb1) &&
           opsinDynamics(workers, kernels.opsin, geo.nHeight, opsin, p.xyb1, p.tmp, p.blurred0) &&
           maskHighIntensityChange(workers, geo.nHeight, xyb, p.xyb0, p.xyb1, p.tmp) &&
           blockDiffMap(workers, geo, p.xyb0, p.xyb1, maps) &&
           edgeDetectorMap(workers, kernels, geo, p.xyb0, p.xyb1, p.tmp, p.blurred0, p.blurred1, maps) &&
           edgeDetectorLowFreq(workers, kernels, geo, p.xyb0, p.xyb1, p.tmp, p.blurred0, p.blurred1, maps) &&
           maskAtBlocks(workers, kernels, geo, p.xyb0, p.xyb1, p.blurred0[0], p.tmp, p.tmp2, maps) &&
           blockValues(workers, geo, maps, value);
}

std::optional<double> compute(const CDib& source, const CDib& result, CWorkers& workers, int nBandRows)
{
    Geometry geo;
    geo.nWidth = source.GetWidth();
    geo.nHeight = source.GetHeight();
    geo.nBlocksX = (geo.nWidth - kBlockReach + kStep - 1) / kStep;
    geo.nBlocksY = (geo.nHeight - kBlockReach + kStep - 1) / kStep;
    if (nBandRows <= 0)
        nBandRows = std::max(16 * kStep, kBandSamples / geo.nWidth);
    const int nBandBlocks = std::max(1, nBandRows / kStep);
    const Kernels kernels;
    std::vector<float> value(size_t(geo.nBlocksX) * size_t(geo.nBlocksY));
    BandPlanes planes;
    int nMostRows = 0;
    for (int by = 0; by < geo.nBlocksY; by += nBandBlocks) {
        const CRowRange blockRows{by, std::min(geo.nBlocksY, by + nBandBlocks)};
        nMostRows = std::max(nMostRows, linearRowsFor(kernels, geo, xybRowsFor(kernels, geo, blockRows)).Count());
    }
    planes.Reserve(geo.nWidth, nMostRows);
    BlockMaps maps;
    for (int by = 0; by < geo.nBlocksY; by += nBandBlocks) {
        maps.Reset(geo.nBlocksX, by, std::min(nBandBlocks, geo.nBlocksY - by));
        if (!computeBand(workers, kernels, geo, source, result, planes, maps, value))
            return std::nullopt;
    }
    // The band's planes are large enough and their pages already mapped.
    return diffmapMax(workers, kernels, geo, nBandRows, value, planes.tmp, planes.tmp2);
}

}  // namespace

std::optional<double> ComputeButteraugliInBands(const CDib& source, const CDib& result,
                                                const std::atomic<bool>* pCancel, int nThreads, int nBandRows)
{
    return ComputeButteraugliInBands(source, result, pCancel, nThreads, nBandRows, BestSimdPath());
}

std::optional<double> ComputeButteraugliInBands(const CDib& source, const CDib& result,
                                                const std::atomic<bool>* pCancel, int nThreads, int nBandRows,
                                                SimdPath path)
{
    const int nWidth = source.GetWidth(), nHeight = source.GetHeight();
    if (source.GetBitCount() != 24 || result.GetBitCount() != 24 || result.GetWidth() != nWidth ||
        result.GetHeight() != nHeight || nWidth < kButteraugliMinSide || nHeight < kButteraugliMinSide ||
        std::max(nWidth, nHeight) < kButteraugliMinLongSide)
        return std::nullopt;
    if (path == SimdPath::Avx2 && BestSimdPath() != SimdPath::Avx2)
        path = SimdPath::Portable;  // the processor lacks the instructions
    CWorkers workers(nThreads, pCancel, path);
    try {
        return compute(source, result, workers, nBandRows);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<double> ComputeButteraugli(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel,
                                         int nThreads)
{
    return ComputeButteraugliInBands(source, result, pCancel, nThreads, 0);
}
