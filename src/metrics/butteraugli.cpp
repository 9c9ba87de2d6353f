#include "metrics/butteraugli.h"

#include "image/dib.h"
#include "metrics/block_frequencies.h"
#include "metrics/butteraugli_map.h"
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

using namespace butteraugli;

// A block at (x, y) counts while x + kBlockReach < width; others never reach the map.
constexpr int kBlockReach = kBlockEdge - kStep;

constexpr double kGlobalScale = 1.0 / 14.921561160295326;

// Samples a band plane holds by default: a few megabytes, so the margins the
// wide blurs need stay a small share of the work.
constexpr int kBandSamples = 1 << 21;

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

int blockChunk(int nWidth)
{
    return std::max(1, CWorkers::RowChunk(nWidth) / 32);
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
                                 const std::vector<float>& value, CFloatPlane& tmp, CFloatPlane& blurred,
                                 CButteraugliMap* pMap)
{
    const int nW = geo.nWidth - kBlockReach, nH = geo.nHeight - kBlockReach;
    const RowSource spread = [&](int y, float* scratch) -> const float* {
        const float* v = &value[size_t(y / kStep) * size_t(geo.nBlocksX)];
        for (int x = 0; x < nW; ++x)
            scratch[x] = v[x / kStep];
        return scratch;
    };
    const CBlurKernel& kernel = kernels.diffmap;
    const int s = kernel.Step();
    const int nOutHeight = kernel.OutLength(nH);
    const int nOutWidth = kernel.OutLength(nW);
    if (pMap) {
        // The map keeps the block values; the blur is copied in band by band.
        *pMap = CButteraugliMap(geo.nWidth, geo.nHeight, nW, nH, kStep, geo.nBlocksX, value, s, nOutWidth, nOutHeight);
    }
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
                for (int x = 0; x < nW; ++x)
                    m = std::max(m, CButteraugliMap::Combine(v[x / kStep], b[x / s]));
                rowMax[size_t(y - rows.nBegin)] = m;
            }
        });
        if (!bDone)
            return std::nullopt;
        if (pMap) {
            for (int r = outRows.nBegin; r < outRows.nEnd; ++r)
                std::copy_n(blurred.Row(r), nOutWidth, pMap->BlurRow(r));
        }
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

std::optional<double> compute(const CDib& source, const CDib& result, CWorkers& workers, int nBandRows,
                              CButteraugliMap* pMap)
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
    return diffmapMax(workers, kernels, geo, nBandRows, value, planes.tmp, planes.tmp2, pMap);
}

}  // namespace

std::optional<double> ComputeButteraugliInBands(const CDib& source, const CDib& result,
                                                const std::atomic<bool>* pCancel, int nThreads, int nBandRows)
{
    return ComputeButteraugliInBands(source, result, pCancel, nThreads, nBandRows, BestSimdPath());
}

std::optional<double> ComputeButteraugliInBands(const CDib& source, const CDib& result,
                                                const std::atomic<bool>* pCancel, int nThreads, int nBandRows,
                                                SimdPath path, CButteraugliMap* pMap)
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
        return compute(source, result, workers, nBandRows, pMap);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<double> ComputeButteraugli(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel,
                                         int nThreads, CButteraugliMap* pMap)
{
    return ComputeButteraugliInBands(source, result, pCancel, nThreads, 0, BestSimdPath(), pMap);
}
