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

namespace {

// Two doubles taken as one. At -O2 the compiler vectorises only loops whose trip
// count it can prove, so the hot loops say it themselves: SSE2 on x86-64, NEON
// on arm64, pairs of scalars elsewhere. Lane by lane the arithmetic is the
// scalar one.
typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));
constexpr size_t kLanes = sizeof(Lanes) / sizeof(double);

template <class T>
T loadAt(const double* p)
{
    if constexpr (std::is_same_v<T, double>) {
        return *p;
    } else {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
}

void storeAt(double* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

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

// Sum of w[k] * tap(k) over the window. Taps k and 10 - k share a weight, so
// they are added before it is applied; the small outer weights come first.
template <class T, class Tap>
[[gnu::always_inline]] inline T weigh(const Weights& w, const Tap& tap)
{
    T sum = w[0] * (tap(0) + tap(10));
    sum += w[1] * (tap(1) + tap(9));
    sum += w[2] * (tap(2) + tap(8));
    sum += w[3] * (tap(3) + tap(7));
    sum += w[4] * (tap(4) + tap(6));
    sum += w[5] * tap(5);
    return sum;
}
static_assert(kSsimWindow == 11, "weigh() spells out the taps");

// SSIM of one window from its filtered quantities. With identical pictures the
// numerator and denominator come out bit for bit equal: a² + b² is then exactly
// twice ab, and the means' squares are added before being subtracted.
template <class T>
T windowSsim(T ma, T mb, T squares, T product)
{
    constexpr double c1 = (kSsimK1 * kSsimRange) * (kSsimK1 * kSsimRange);
    constexpr double c2 = (kSsimK2 * kSsimRange) * (kSsimK2 * kSsimRange);
    const T mab = ma * mb;
    const T means = ma * ma + mb * mb;
    const T num = (2.0 * mab + c1) * (2.0 * (product - mab) + c2);
    const T den = (means + c1) * ((squares - means) + c2);
    return num / den;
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

size_t roundUpToLanes(size_t n)
{
    return (n + kLanes - 1) / kLanes * kLanes;
}

// One thread's pass over a band of rows, a column strip at a time. Doubles
// throughout: a variance is the difference of two numbers near 65025, and floats
// would lose it. The buffers are made on the caller's thread, so a worker
// allocates nothing.
class CSsimBand {
public:
    CSsimBand(const CDib& source, const CDib& result)
        : m_source(source), m_result(result), m_nInner(size_t(source.GetWidth()) - 2 * kSsimRadius),
          m_w(gaussianWeights()),
          m_nStride(roundUpToLanes(std::min(kStrip, m_nInner) + 2 * kSsimRadius)),
          m_ring(kSsimWindow * kQuantityCount * m_nStride), m_column(kQuantityCount * m_nStride),
          m_window(kQuantityCount * m_nStride)
    {
    }

    // Adds the sum of SSIM along each window centre row y of [nFirst, nEnd) to
    // pRowSums[y - nFirst], strip by strip from the left, so the figures do not
    // depend on how the rows were split between threads. False when cancelled.
    bool Run(int nFirst, int nEnd, double* pRowSums, const std::atomic<bool>* pCancel)
    {
        for (size_t x0 = 0; x0 < m_nInner; x0 += kStrip) {
            const size_t nOut = std::min(kStrip, m_nInner - x0);
            const size_t nIn = nOut + 2 * kSsimRadius;
            int nRows = 0;
            for (int y = nFirst - kSsimRadius; y < nEnd + kSsimRadius; ++y, ++nRows) {
                if (nRows % kCancelBand == 0 && pCancel && pCancel->load(std::memory_order_relaxed))
                    return false;
                addRow(y, x0, nIn);
                const int nCentre = y - kSsimRadius;
                if (nCentre >= nFirst) {
                    filterDown(nCentre, nIn);
                    pRowSums[nCentre - nFirst] += filterAcross(nOut);
                }
            }
        }
        return true;
    }

private:
    double* ringRow(int y) { return &m_ring[size_t(y % kSsimWindow) * kQuantityCount * m_nStride]; }

    // Row y's quantities at columns x0 to x0 + nIn into the ring.
    void addRow(int y, size_t x0, size_t nIn)
    {
        double* slot = ringRow(y);
        double* a = slot + kMeanA * m_nStride;
        double* b = slot + kMeanB * m_nStride;
        prefetchSpan(m_source, y + 1, x0, nIn);
        prefetchSpan(m_result, y + 1, x0, nIn);
        lumaSpan(m_source, y, x0, nIn, a);
        lumaSpan(m_result, y, x0, nIn, b);
        double* squares = slot + kSquares * m_nStride;
        double* product = slot + kProduct * m_nStride;
        for (size_t x = 0; x < nIn; x += kLanes) {
            const Lanes va = loadAt<Lanes>(a + x), vb = loadAt<Lanes>(b + x);
            storeAt(squares + x, va * va + vb * vb);
            storeAt(product + x, va * vb);
        }
    }

    // The window down the column at centre row y, rows y - 5 to y + 5 being in the ring.
    void filterDown(int y, size_t nIn)
    {
        std::array<const double*, kSsimWindow> rows;
        for (size_t k = 0; k < rows.size(); ++k)
            rows[k] = ringRow(y - kSsimRadius + int(k));
        const Weights w = m_w;  // a local copy stays in registers: no store can reach it
        for (size_t q = 0; q < kQuantityCount; ++q) {
            const size_t nOffset = q * m_nStride;
            double* out = &m_column[nOffset];
            for (size_t x = 0; x < nIn; x += kLanes)
                storeAt(out + x, weigh<Lanes>(w, [&](int k) { return loadAt<Lanes>(rows[size_t(k)] + nOffset + x); }));
        }
    }

    // Sum of SSIM over the strip's windows on the row filtered down last. One
    // quantity at a time across, then the formula: a loop doing all four at once
    // runs out of registers.
    double filterAcross(size_t nOut)
    {
        const Weights w = m_w;
        for (size_t q = 0; q < kQuantityCount; ++q) {
            const double* src = &m_column[q * m_nStride];
            double* out = &m_window[q * m_nStride];
            for (size_t x = 0; x < nOut; x += kLanes)
                storeAt(out + x, weigh<Lanes>(w, [&](int k) { return loadAt<Lanes>(src + x + size_t(k)); }));
        }
        const double* ma = &m_window[kMeanA * m_nStride];
        const double* mb = &m_window[kMeanB * m_nStride];
        const double* squares = &m_window[kSquares * m_nStride];
        const double* product = &m_window[kProduct * m_nStride];
        Lanes sums = {0, 0};
        size_t x = 0;
        for (; x + kLanes <= nOut; x += kLanes)
            sums += windowSsim(loadAt<Lanes>(ma + x), loadAt<Lanes>(mb + x), loadAt<Lanes>(squares + x),
                               loadAt<Lanes>(product + x));
        double sum = sums[0] + sums[1];
        for (; x < nOut; ++x)
            sum += windowSsim(ma[x], mb[x], squares[x], product[x]);
        return sum;
    }

    const CDib& m_source;
    const CDib& m_result;
    const size_t m_nInner;
    const Weights m_w;
    const size_t m_nStride;     // doubles per quantity in a row of the strip
    std::vector<double> m_ring;    // the last kSsimWindow rows' quantities
    std::vector<double> m_column;  // one row's quantities, filtered down
    std::vector<double> m_window;  // and then across
};

}  // namespace

void ComputeLumaRow(const CDib& dib, int y, double* pLuma)
{
    lumaSpan(dib, y, 0, size_t(dib.GetWidth()), pLuma);
}

std::optional<double> ComputeSsim(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel,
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
    std::deque<CSsimBand> bands;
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
