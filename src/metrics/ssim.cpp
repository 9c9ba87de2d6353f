#include "metrics/ssim.h"

#include "image/dib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Filtered per window: the two means, the mean of a² + b² and the mean product.
// The denominator needs only the sum of the variances, so the two squares
// travel as one quantity.
enum Quantity { kMeanA, kMeanB, kSquares, kProduct, kQuantityCount };

// Rows between looks at the cancel flag: well under a millisecond.
constexpr int kCancelBand = 32;

// Outputs per column strip: its rows of working values stay in the second-level
// cache however wide the picture is.
constexpr size_t kStrip = 512;

using Weights = std::array<double, kSsimWindow>;

Weights gaussianWeights()
{
    Weights w{};
    double sum = 0;
    for (int i = 0; i < kSsimWindow; ++i) {
        const double d = i - kSsimRadius;
        w[size_t(i)] = std::exp(-0.5 / (kSsimSigma * kSsimSigma) * d * d);
        sum += w[size_t(i)];
    }
    for (double& v : w)
        v /= sum;
    return w;
}

// Each channel's share of the luma, so a pixel costs three look-ups and two
// additions; the products are the ones 0.299 * r and so on would give.
struct LumaTables {
    std::array<double, 256> r, g, b;
};

constexpr LumaTables makeLumaTables()
{
    LumaTables t{};
    for (int v = 0; v < 256; ++v) {
        t.r[size_t(v)] = 0.299 * v;
        t.g[size_t(v)] = 0.587 * v;
        t.b[size_t(v)] = 0.114 * v;
    }
    return t;
}

constexpr LumaTables kLumaTables = makeLumaTables();

void lumaSpan(const CDib& dib, int y, size_t x0, size_t nCount, double* pLuma)
{
    const uint8_t* p = dib.GetPixelAddress(int(x0), y);
    for (size_t x = 0; x < nCount; ++x, p += 3)
        pLuma[x] = kLumaTables.r[p[2]] + kLumaTables.g[p[1]] + kLumaTables.b[p[0]];
}

// A strip's span of a row is too short for the hardware to see a stream, so
// the next row's pixels are asked for while this one is worked on.
void prefetchSpan(const CDib& dib, int y, size_t x0, size_t nCount)
{
    if (y >= dib.GetHeight())
        return;
    const uint8_t* p = dib.GetPixelAddress(int(x0), y);
    constexpr size_t kLine = 64;
    for (size_t i = 0; i < nCount * 3; i += kLine)
        __builtin_prefetch(p + i);
    __builtin_prefetch(p + nCount * 3 - 1);
}

// 2-double vectors: SSE2 on x86-64, NEON on arm64, pairs of scalars elsewhere.
// At -O2 the compiler vectorises only loops whose trip count it can prove, so
// the hot loops say it themselves. Lane by lane the arithmetic is the scalar one.
namespace portable {
typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));

inline Lanes mulAdd(Lanes a, Lanes b, Lanes c)
{
    return a * b + c;
}

inline void rowLuma(const CDib& dib, int y, size_t x0, size_t nCount, double* pLuma)
{
    lumaSpan(dib, y, x0, nCount, pLuma);
}

#include "metrics/ssim_band.inl"
}  // namespace portable

}  // namespace

#if defined(__x86_64__)
// 4-double vectors and fused multiply-adds, for processors with AVX2 and FMA.
// Fusing the filters' sums moves the mean SSIM by some 1e-16 from the portable
// kernel's; by 6e-14 for flat pictures, whose variances are differences of
// nearly equal numbers.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

namespace {
namespace avx2 {
typedef double Lanes __attribute__((vector_size(4 * sizeof(double))));

inline Lanes mulAdd(Lanes a, Lanes b, Lanes c)
{
    return _mm256_fmadd_pd(a, b, c);
}

void rowLuma(const CDib& dib, int y, size_t x0, size_t nCount, double* pLuma);

#include "metrics/ssim_band.inl"

// Four pixels at a time, the same products and sums as the tables' (the load
// reads 16 bytes, so the last few pixels go through the tables). Three table
// look-ups a pixel kept the load ports busier than the filters did.
void rowLuma(const CDib& dib, int y, size_t x0, size_t nCount, double* pLuma)
{
    const uint8_t* p = dib.GetPixelAddress(int(x0), y);
    const auto channel = [](int c) {
        return _mm_setr_epi8(char(c), -1, -1, -1, char(c + 3), -1, -1, -1, char(c + 6), -1, -1, -1, char(c + 9), -1,
                             -1, -1);
    };
    const __m128i blue = channel(0), green = channel(1), red = channel(2);
    const Lanes wr = broadcast(0.299), wg = broadcast(0.587), wb = broadcast(0.114);
    size_t x = 0;
    for (; x + 6 <= nCount; x += 4, p += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const Lanes r = wr * Lanes(_mm256_cvtepi32_pd(_mm_shuffle_epi8(v, red)));
        const Lanes g = wg * Lanes(_mm256_cvtepi32_pd(_mm_shuffle_epi8(v, green)));
        const Lanes b = wb * Lanes(_mm256_cvtepi32_pd(_mm_shuffle_epi8(v, blue)));
        storeAt(pLuma + x, r + g + b);
    }
    lumaSpan(dib, y, x0 + x, nCount - x, pLuma + x);
}
}  // namespace avx2
}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace {

bool hasAvx2Fma()
{
#if defined(__x86_64__)
    static const bool bHas = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return bHas;
#else
    return false;
#endif
}

template <class Band>
std::optional<double> computeSsim(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel,
                                  int nThreads)
{
    const int nWidth = source.GetWidth(), nHeight = source.GetHeight();
    if (source.GetBitCount() != 24 || result.GetBitCount() != 24 || result.GetWidth() != nWidth ||
        result.GetHeight() != nHeight || nWidth < kSsimWindow || nHeight < kSsimWindow)
        return std::nullopt;

    // Window centre rows, from kSsimRadius down; band i takes an even share of them.
    const int nRows = nHeight - 2 * kSsimRadius;
    const int nBands = std::clamp(nThreads, 1, nRows);
    const auto bandStart = [&](int i) { return kSsimRadius + int(int64_t(nRows) * i / nBands); };

    // Memory: a few hundred kilobytes a band, whatever the picture's size.
    std::deque<Band> bands;
    for (int i = 0; i < nBands; ++i)
        bands.emplace_back(source, result);
    std::vector<double> rowSums(static_cast<size_t>(nRows));
    std::vector<char> finished(static_cast<size_t>(nBands));
    const auto runBand = [&](int i) {
        finished[size_t(i)] = bands[size_t(i)].Run(bandStart(i), bandStart(i + 1),
                                                   &rowSums[size_t(bandStart(i) - kSsimRadius)], pCancel);
    };

    // Plain std::thread: a new thread takes its creator's scheduling policy and
    // nice value, so bands run at the caller's (idle) priority.
    std::vector<std::thread> workers;
    workers.reserve(size_t(nBands));
    int nStarted = 1;
    try {
        for (; nStarted < nBands; ++nStarted)
            workers.emplace_back(runBand, nStarted);
    } catch (const std::system_error&) {
        // No thread to be had: this one does the remaining bands too.
    }
    runBand(0);
    for (int i = nStarted; i < nBands; ++i)
        runBand(i);
    for (std::thread& worker : workers)
        worker.join();
    if (std::find(finished.begin(), finished.end(), 0) != finished.end())
        return std::nullopt;

    double total = 0;
    for (double rowSum : rowSums)
        total += rowSum;
    const double nCount = double(nWidth - 2 * kSsimRadius) * double(nRows);
    return total / nCount;
}

}  // namespace

void ComputeLumaRow(const CDib& dib, int y, double* pLuma)
{
    lumaSpan(dib, y, 0, size_t(dib.GetWidth()), pLuma);
}

std::optional<double> ComputeSsim(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel,
                                  int nThreads)
{
    return ComputeSsimWithKernelForTesting(hasAvx2Fma() ? SsimKernel::Avx2Fma : SsimKernel::Portable, source,
                                           result, pCancel, nThreads);
}

bool HasSsimKernel(SsimKernel kernel)
{
    return kernel == SsimKernel::Portable || hasAvx2Fma();
}

std::optional<double> ComputeSsimWithKernelForTesting(SsimKernel kernel, const CDib& source, const CDib& result,
                                                      const std::atomic<bool>* pCancel, int nThreads)
{
    if (!HasSsimKernel(kernel))
        return std::nullopt;
#if defined(__x86_64__)
    if (kernel == SsimKernel::Avx2Fma)
        return computeSsim<avx2::CSsimBand>(source, result, pCancel, nThreads);
#endif
    return computeSsim<portable::CSsimBand>(source, result, pCancel, nThreads);
}
