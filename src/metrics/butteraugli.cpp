#include "metrics/butteraugli.h"

#include "image/dib.h"
#include "metrics/float_planes.h"
#include "metrics/opsin_dynamics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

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

bool blockDiffMap(CWorkers& workers, const Geometry& geo, const Planes& xyb0, const Planes& xyb1, BlockMaps& maps)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    return workers.For(maps.Rows(), spectraChunk(maps.nWidth), [&](int nBegin, int nEnd) {
        const int yTop = std::min(nBegin * kStep, nHeight - kBlockEdge);
        const int yEnd = std::min((nEnd - 1) * kStep, nHeight - kBlockEdge) + kBlockEdge;
        std::vector<RowSpectra> spectra(static_cast<size_t>(yEnd - yTop));
        for (int bx = 0; bx < maps.nWidth; ++bx) {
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
    return workers.For(maps.Rows(), blockChunk(nWidth), [&](int nBegin, int nEnd) {
        constexpr double kW = 0.711100840192;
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
                static const int kCorner[4][2] = {{0, 0}, {0, 7}, {7, 0}, {7, 7}};
                for (const auto& corner : kCorner) {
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
        for (int by = nBegin; by < nEnd; ++by) {
            const int y = by * kStep;
            if (y + kBlockEdge >= nHeight)
                continue;
            int bx = kBlockEdge / kStep;
            for (int x = 0; x + kBlockEdge < nWidth && bx < maps.nWidth; x += kStep, ++bx) {
                const auto at = [&](const CFloatPlane& p, int xx, int yy) { return p.Row(yy / s)[xx / s]; };
                static const int kOther[4][2] = {{8, 0}, {0, 8}, {6, 6}, {-6, 6}};
                double maxDiff[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    double d[3];
                    const int x2 = x + kOther[k][0], y2 = y + kOther[k][1];
                    for (size_t c = 0; c < 3; ++c) {
                        d[c] = k == 3 && x < kBlockEdge
                                   ? 0.0
                                   : double((at(blurred1[c], x, y) - at(blurred0[c], x, y)) +
                                            (at(blurred0[c], x2, y2) - at(blurred1[c], x2, y2)));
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

bool diffPrecompute(CWorkers& workers, const Geometry& geo, size_t c, const Planes& xyb0, const Planes& xyb1,
                    const CRowRange& rows, CFloatPlane& activity)
{
    const int nWidth = geo.nWidth, nHeight = geo.nHeight;
    activity.Resize(nWidth, rows);
    static void (*const kRow[3])(float*, const float*, const float*, const float*, const float*, int) = {
        activityRow<0>, activityRow<1>, activityRow<2>};
    return workers.For(rows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        for (int y = nBegin; y < nEnd; ++y) {
            const int yv = y + 1 < nHeight ? y + 1 : y - 1;
            kRow[c](activity.Row(y), xyb0[c].Row(y), xyb1[c].Row(y), xyb0[c].Row(yv), xyb1[c].Row(yv), nWidth);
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
    const int nWidth = source.GetWidth(), nHeight = source.GetHeight();
    if (source.GetBitCount() != 24 || result.GetBitCount() != 24 || result.GetWidth() != nWidth ||
        result.GetHeight() != nHeight || nWidth < kButteraugliMinSide || nHeight < kButteraugliMinSide ||
        std::max(nWidth, nHeight) < kButteraugliMinLongSide)
        return std::nullopt;
    CWorkers workers(nThreads, pCancel);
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
