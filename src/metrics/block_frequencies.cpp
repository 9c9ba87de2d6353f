#include "metrics/block_frequencies.h"

#include "metrics/simd_path.h"

// The arithmetic keeps the method's order step by step, lane by lane: the
// distance is the maximum of a map, and reordering sums moves it.

namespace butteraugli {

namespace {

constexpr int kBlockSize = kBlockEdge * kBlockEdge;
// Spectrum bins of an 8x8 block that are weighed: horizontal frequency k 0..4,
// vertical v; bin k * 8 + v from kFirstBin to kLastBin.
constexpr int kFirstBin = 4;
constexpr int kLastBin = 36;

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

}  // namespace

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

}  // namespace butteraugli
