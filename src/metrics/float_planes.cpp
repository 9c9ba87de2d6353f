/*
 * Runs passes over bands of picture rows on several threads, and with them a blur, a weighted
 * average and a minimum filter over float samples. A filter sizes its output plane for the rows
 * asked for, then hands CWorkers::For a function that fills a chunk of them. The blur goes across
 * into a scratch plane and then down from it, with taps, scales and the input band taken from
 * CBlurKernel. A filter that returns false was cancelled, and its output may be incomplete. Input
 * and output must be separate planes, since neighbouring rows are still read while others are
 * written.
 */
#include "metrics/float_planes.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Clamped at the picture's edges: [2, 8) grown by 3 and 3 in a height of 10 gives [0, 10).
CRowRange CRowRange::Grown(int nAbove, int nBelow, int nHeight) const
{
    return {std::max(0, nBegin - nAbove), std::min(nHeight, nEnd + nBelow)};
}

// The smallest range that holds both, with any gap between them: [2, 4) and [7, 9) give [2, 9).
CRowRange CRowRange::United(const CRowRange& other) const
{
    // An empty range must not count: its default start of 0 would pull the union up to the top of
    // the picture.
    if (Count() <= 0)
        return other;
    if (other.Count() <= 0)
        return *this;
    return {std::min(nBegin, other.nBegin), std::max(nEnd, other.nEnd)};
}

// Growing loses the samples and makes earlier row pointers invalid; a request within the capacity
// leaves the block where it is.
void CFloatPlane::Reserve(size_t nSamples)
{
    if (nSamples > m_nCapacity) {
        // The old block goes first, so that the two never take up memory together.
        m_data.reset();
        m_data.reset(new float[nSamples]);
        m_nCapacity = nSamples;
    }
}

// Rows lie nWidth samples apart without padding. Within the capacity only the numbers that Row()
// computes with change, so a plane can move to another band without an allocation.
void CFloatPlane::Resize(int nWidth, const CRowRange& rows)
{
    const int nHeight = std::max(0, rows.Count());
    Reserve(size_t(nWidth) * size_t(nHeight));
    m_nWidth = nWidth;
    m_nTop = rows.nBegin;
    m_nHeight = nHeight;
}

// At least one thread, because the caller of For works too. pCancel may be null; otherwise the
// flag must outlive this object, which keeps only the pointer.
CWorkers::CWorkers(int nThreads, const std::atomic<bool>* pCancel, SimdPath path)
    : m_nThreads(std::max(1, nThreads)), m_pCancel(pCancel), m_path(path)
{
}

// The calling thread and its helpers draw chunks from one shared counter until the range is used
// up. fn is called from several threads at once and must write only what belongs to its own chunk.
bool CWorkers::For(int nBegin, int nEnd, int nChunk, const std::function<void(int begin, int end)>& fn)
{
    // A cancel noticed in one pass sticks: later passes on the same workers return here without
    // calling fn.
    if (m_bCancelled.load())
        return false;
    if (nBegin >= nEnd)
        return true;
    // fetch_add gives each chunk to exactly one thread. For [0, 10) in chunks of 4 the starts are
    // 0, 4 and 8, the last chunk is cut to [8, 10), and a thread that draws 12 stops.
    std::atomic<int> next{nBegin};
    const auto work = [&] {
        for (;;) {
            // Looked at before a chunk is drawn, so a drawn chunk is always worked on. Relaxed
            // order is enough, as the flag only asks to stop and no other data is read on the
            // strength of it.
            if (m_pCancel && m_pCancel->load(std::memory_order_relaxed)) {
                m_bCancelled = true;
                return;
            }
            const int nFirst = next.fetch_add(nChunk);
            if (nFirst >= nEnd)
                return;
            fn(nFirst, std::min(nEnd, nFirst + nChunk));
        }
    };
    std::vector<std::thread> helpers;
    // Rounded up. The caller takes a share itself, so 3 chunks start at most 2 helpers however
    // many threads are allowed.
    const int nChunks = (nEnd - nBegin + nChunk - 1) / nChunk;
    for (int i = 1; i < std::min(m_nThreads, nChunks); ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers: the same figures, later
        }
    }
    work();
    // The helpers use next and fn by reference, so they must have ended before this call returns.
    for (std::thread& t : helpers)
        t.join();
    return !m_bCancelled.load();
}

// About 32768 samples per chunk: 8 rows at a width of 4000, and a single row from a width of 16385
// on.
int CWorkers::RowChunk(int nWidth)
{
    return std::max(1, (1 << 15) / std::max(1, nWidth));
}

// The taps are left unnormalised, the middle one being 1; Scale() makes up for it. A sigma of 10
// gives radius 22, 45 taps and a step of 3. sigma must not be 0, since its square is divided by.
CBlurKernel::CBlurKernel(double sigma, double borderRatio, int nStep) : m_borderRatio(borderRatio)
{
    const double scaler = -1.0 / (2 * sigma * sigma);
    m_nRadius = std::max(1, int(2.25 * std::fabs(sigma)));
    m_nStep = nStep > 0 ? nStep : std::max(1, int(sigma / 3));
    for (int i = -m_nRadius; i <= m_nRadius; ++i)
        m_taps.push_back(float(std::exp(scaler * i * i)));
    for (float t : m_taps)
        m_weightNoBorder += t;
}

// i is a position in the input, not an output index. With a full weight of 10, 6 of it inside and
// a border ratio of 0.5, the weight is 8 and the scale 1/8. Ratio 0 renormalises fully at the
// border, ratio 1 not at all.
double CBlurKernel::Scale(int i, int nLength) const
{
    double weight = 0;
    for (int j = std::max(0, i - m_nRadius), jEnd = std::min(nLength - 1, i + m_nRadius); j <= jEnd; ++j)
        weight += m_taps[size_t(j - i + m_nRadius)];
    weight = (1.0 - m_borderRatio) * weight + m_borderRatio * m_weightNoBorder;
    return 1.0 / weight;
}

CRowRange CBlurKernel::InputRows(const CRowRange& out, int nHeight) const
{
    // Without this, an empty range would still grow by the radius on both sides and ask for rows
    // nobody needs.
    if (out.Count() <= 0)
        return {};
    // From the first output's centre to the last one's, then the radius around them. With step 3
    // and radius 22, output rows [10, 12) are centred on 30 and 33 and read [8, 56).
    return CRowRange{out.nBegin * m_nStep, (out.nEnd - 1) * m_nStep + 1}.Grown(m_nRadius, m_nRadius, nHeight);
}

// The source refers to the plane, which must outlive it and hold the rows asked for. The scratch
// row stays unused, as the samples are already there.
RowSource planeRows(const CFloatPlane& plane)
{
    return [&plane](int y, float*) { return plane.Row(y); };
}

namespace {

// The loops below run over a multiple of 4 samples and finish the rest one by
// one: g++ vectorises such loops at -O2 (kept out of line, where it sees them
// whole), and each sample still gets the same operations in the same order.

// acc[i] = 0 + src[i] * t, the product taken in float as everywhere in the
// blur; the sum starts from 0 as at the borders.
[[gnu::noinline]] void setProducts(double* __restrict acc, const float* __restrict src, float t, int n)
{
    const int n4 = n & ~3;
    for (int i = 0; i < n4; ++i)
        acc[i] = 0.0 + src[i] * t;
    for (int i = n4; i < n; ++i)
        acc[i] = 0.0 + src[i] * t;
}

// acc[i] += src[i] * t
[[gnu::noinline]] void addProducts(double* __restrict acc, const float* __restrict src, float t, int n)
{
    const int n4 = n & ~3;
    for (int i = 0; i < n4; ++i)
        acc[i] += src[i] * t;
    for (int i = n4; i < n; ++i)
        acc[i] += src[i] * t;
}

// out[i] = sum[i] * scale[i]
[[gnu::noinline]] void scaleSums(float* __restrict out, const double* __restrict sum, const double* __restrict scale,
                                 int n)
{
    const int n4 = n & ~3;
    for (int i = 0; i < n4; ++i)
        out[i] = float(sum[i] * scale[i]);
    for (int i = n4; i < n; ++i)
        out[i] = float(sum[i] * scale[i]);
}

// For the pass down, where a whole output row has the same taps inside the picture and so shares
// one scale.
[[gnu::noinline]] void scaleSums(float* __restrict out, const double* __restrict sum, double scale, int n)
{
    const int n4 = n & ~3;
    for (int i = 0; i < n4; ++i)
        out[i] = float(sum[i] * scale);
    for (int i = n4; i < n; ++i)
        out[i] = float(sum[i] * scale);
}

// The first and last samples of a row, which lack a neighbour, are done apart.

// v + w n[-1] + n[0] + w n[1], each term rounded to float as it is added.
float addNeighbours(float v, const float* n, float w)
{
    v += float(double(n[-1]) * double(w));
    v += n[0];
    v += float(double(n[1]) * double(w));
    return v;
}

// n is the row above or below: its middle sample is a direct neighbour with weight 1, its outer
// two are diagonal ones with weight w. The end samples leave out the one that falls outside.
[[gnu::noinline]] void addNeighbourRow(float* __restrict o, const float* __restrict n, float w, int nWidth)
{
    o[0] = float(o[0] + n[0]) + float(double(n[1]) * double(w));
    // The inner samples start at 1, hence the inclusive bounds: a width of 9 has 7 of them, 1 to 4
    // in the first loop and 5 to 7 in the second.
    const int nInner = nWidth - 2, n4 = nInner & ~3;
    for (int x = 1; x <= n4; ++x)
        o[x] = addNeighbours(o[x], n + x, w);
    for (int x = n4 + 1; x <= nInner; ++x)
        o[x] = addNeighbours(o[x], n + x, w);
    o[nWidth - 1] = float(o[nWidth - 1] + float(double(n[nWidth - 2]) * double(w))) + n[nWidth - 1];
}

// Adds the left and right neighbours from the unchanged input row c; reading them from o would
// take in sums already made.
[[gnu::noinline]] void addOwnRow(float* __restrict o, const float* __restrict c, int nWidth)
{
    o[0] += c[1];
    const int nInner = nWidth - 2, n4 = nInner & ~3;
    for (int x = 1; x <= n4; ++x)
        o[x] = o[x] + c[x - 1] + c[x + 1];
    for (int x = n4 + 1; x <= nInner; ++x)
        o[x] = o[x] + c[x - 1] + c[x + 1];
    o[nWidth - 1] += c[nWidth - 2];
}

[[gnu::noinline]] void scaleRow(float* o, float scale, int nWidth)
{
    const int n4 = nWidth & ~3;
    for (int x = 0; x < n4; ++x)
        o[x] = float(double(o[x]) * double(scale));
    for (int x = n4; x < nWidth; ++x)
        o[x] = float(double(o[x]) * double(scale));
}

[[gnu::noinline]] void minRows(float* __restrict t, const float* __restrict r, int nWidth)
{
    const int n4 = nWidth & ~3;
    for (int x = 0; x < n4; ++x)
        t[x] = std::min(t[x], r[x]);
    for (int x = n4; x < nWidth; ++x)
        t[x] = std::min(t[x], r[x]);
}

// o[x] = the minimum of t[x..x+3], those inside the row.
[[gnu::noinline]] void minAcross4(float* __restrict o, const float* __restrict t, int nWidth)
{
    // Starts with all four samples inside the row. Of a width of 10 these are 0 to 6; 7 takes
    // three samples, 8 two and 9 only itself.
    const int nInner = std::max(0, nWidth - 3), n4 = nInner & ~3;
    const auto inner = [&](int x) {
        float m = t[x];
        m = std::min(m, t[x + 1]);
        m = std::min(m, t[x + 2]);
        return std::min(m, t[x + 3]);
    };
    for (int x = 0; x < n4; ++x)
        o[x] = inner(x);
    for (int x = n4; x < nInner; ++x)
        o[x] = inner(x);
    for (int x = nInner; x < nWidth; ++x) {
        float m = t[x];
        for (int j = x + 1; j < nWidth; ++j)
            m = std::min(m, t[j]);
        o[x] = m;
    }
}

// Outputs per tile: a tile's sums stay in the first-level cache while every tap passes over them.
constexpr int kTile = 512;

#if defined(__x86_64__)
// out[i] = float(sum * scale) with sum = 0 + float(src[0][i] * taps[0]) + ...
// added tap by tap, as the portable loops do: the figures are the same. The
// sums of 16 outputs stay in registers through all taps. scale is per output,
// or one factor when null.
[[gnu::target("avx2")]] void weightedSumsAvx2(float* out, const float* const* src, const float* taps, int nTaps,
                                              const double* scale, double factor, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int j = 0; j < nTaps; ++j) {
            const __m256 t = _mm256_set1_ps(taps[j]);
            // Multiplied in float and only then widened, with a separate add. A fused multiply-add
            // would skip that rounding and give other figures than the portable loops.
            const __m256 p0 = _mm256_mul_ps(_mm256_loadu_ps(src[j] + i), t);
            const __m256 p1 = _mm256_mul_ps(_mm256_loadu_ps(src[j] + i + 8), t);
            a0 = _mm256_add_pd(a0, _mm256_cvtps_pd(_mm256_castps256_ps128(p0)));
            a1 = _mm256_add_pd(a1, _mm256_cvtps_pd(_mm256_extractf128_ps(p0, 1)));
            a2 = _mm256_add_pd(a2, _mm256_cvtps_pd(_mm256_castps256_ps128(p1)));
            a3 = _mm256_add_pd(a3, _mm256_cvtps_pd(_mm256_extractf128_ps(p1, 1)));
        }
        __m256d s0, s1, s2, s3;
        if (scale) {
            s0 = _mm256_loadu_pd(scale + i);
            s1 = _mm256_loadu_pd(scale + i + 4);
            s2 = _mm256_loadu_pd(scale + i + 8);
            s3 = _mm256_loadu_pd(scale + i + 12);
        } else {
            s0 = s1 = s2 = s3 = _mm256_set1_pd(factor);
        }
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(_mm256_mul_pd(a0, s0)));
        _mm_storeu_ps(out + i + 4, _mm256_cvtpd_ps(_mm256_mul_pd(a1, s1)));
        _mm_storeu_ps(out + i + 8, _mm256_cvtpd_ps(_mm256_mul_pd(a2, s2)));
        _mm_storeu_ps(out + i + 12, _mm256_cvtpd_ps(_mm256_mul_pd(a3, s3)));
    }
    // The up to 15 outputs left over, with the same operations in the same tap order.
    for (; i < n; ++i) {
        double sum = 0;
        for (int j = 0; j < nTaps; ++j)
            sum += src[j][i] * taps[j];
        out[i] = float(sum * (scale ? scale[i] : factor));
    }
}
#endif

}  // namespace

// Going across first means that tmp holds only every step-th column, which leaves less for the
// pass down. source is called from several threads at once, each with its own scratch row, and
// must not read from tmp or out, which are resized here.
bool blurRows(CWorkers& workers, const RowSource& source, int nWidth, int nHeight, const CBlurKernel& kernel,
              const CRowRange& outRows, CFloatPlane& tmp, CFloatPlane& out)
{
    const int nStep = kernel.Step(), nRadius = kernel.Radius();
    const float* taps = kernel.Taps();
    const int nOutWidth = kernel.OutLength(nWidth);
    const CRowRange inRows = kernel.InputRows(outRows, nHeight);
    std::vector<double> scaleX(static_cast<size_t>(nOutWidth));
    std::vector<double> scaleY(static_cast<size_t>(std::max(0, outRows.Count())));
    // Scale() adds up the taps on each call, so the scales are worked out once per column and row
    // instead of per sample.
    for (int o = 0; o < nOutWidth; ++o)
        scaleX[size_t(o)] = kernel.Scale(o * nStep, nWidth);
    for (int o = outRows.nBegin; o < outRows.nEnd; ++o)
        scaleY[size_t(o - outRows.nBegin)] = kernel.Scale(o * nStep, nHeight);
    tmp.Resize(nOutWidth, inRows);
    out.Resize(nOutWidth, outRows);

    // Outputs [oInnerBegin, oInnerEnd) have all taps inside the row: those
    // run tap by tap along the row; each sum still adds its taps in the same
    // order as at the borders. With a step, the row is first split into its
    // step phases, so that each tap reads consecutive samples.
    const int oInnerBegin = std::min(nOutWidth, (nRadius + nStep - 1) / nStep);
    // With width 100, radius 22 and step 3 the inner outputs are 8 to 25: 8 reads from sample 2
    // on, 25 up to sample 97, while 26 would need sample 100. When the row is too narrow the range
    // is empty and the edge code does it all.
    const int oInnerEnd = std::max(oInnerBegin, std::min(nOutWidth, (nWidth - nRadius + nStep - 1) / nStep));
    // Phase 0 is the longest, with nOutWidth samples, so this length holds any phase.
    const int nPhaseLength = nOutWidth + 1;
    const bool bAcross = workers.For(inRows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        // Made inside the chunk, so that no two threads share a buffer.
        std::vector<float> scratch(static_cast<size_t>(nWidth));
        std::vector<float> phases(nStep > 1 ? size_t(nStep) * size_t(nPhaseLength) : 0);
        std::vector<double> sums(static_cast<size_t>(nOutWidth));
        std::vector<const float*> tapRows(size_t(2 * nRadius + 1));
        for (int y = nBegin; y < nEnd; ++y) {
            const float* in = source(y, scratch.data());
            float* row = tmp.Row(y);
            // One output with its taps cut off at the ends of the row; scaleX makes up for the
            // lost weight.
            const auto edge = [&](int o) {
                const int x = o * nStep;
                double sum = 0;
                for (int j = std::max(0, x - nRadius), jEnd = std::min(nWidth - 1, x + nRadius); j <= jEnd; ++j)
                    sum += in[j] * taps[j - x + nRadius];
                row[o] = float(sum * scaleX[size_t(o)]);
            };
            for (int o = 0; o < oInnerBegin; ++o)
                edge(o);
            if (nStep > 1) {
                for (int p = 0; p < nStep; ++p) {
                    float* phase = phases.data() + size_t(p) * size_t(nPhaseLength);
                    for (int i = 0, x = p; x < nWidth; ++i, x += nStep)
                        phase[i] = in[x];
                }
            }
            // Sample o * step + j - radius: sample o + q of phase p.
            const auto tapRow = [&](int j) -> const float* {
                if (nStep == 1)
                    return in + j - nRadius;
                const int nOffset = j - nRadius;
                // Division rounding down, where C++ rounds towards zero. Offset -4 at step 3 gives
                // q = -2 and p = 2, as -4 = -2 * 3 + 2. A negative q points before the phase, but
                // reading starts at oInnerBegin, where o + q is at least 0.
                const int q = nOffset >= 0 ? nOffset / nStep : -((-nOffset + nStep - 1) / nStep);
                const int p = nOffset - q * nStep;
                return phases.data() + size_t(p) * size_t(nPhaseLength) + q;
            };
#if defined(__x86_64__)
            if (workers.Path() == SimdPath::Avx2 && oInnerBegin < oInnerEnd) {
                for (int j = 0; j <= 2 * nRadius; ++j)
                    tapRows[size_t(j)] = tapRow(j) + oInnerBegin;
                weightedSumsAvx2(row + oInnerBegin, tapRows.data(), taps, 2 * nRadius + 1,
                                 scaleX.data() + oInnerBegin, 0, oInnerEnd - oInnerBegin);
            } else
#endif
            for (int o = oInnerBegin; o < oInnerEnd; o += kTile) {
                const int n = std::min(kTile, oInnerEnd - o);
                double* acc = sums.data() + o;
                setProducts(acc, tapRow(0) + o, taps[0], n);
                for (int j = 1; j <= 2 * nRadius; ++j)
                    addProducts(acc, tapRow(j) + o, taps[j], n);
                scaleSums(row + o, acc, scaleX.data() + o, n);
            }
            for (int o = oInnerEnd; o < nOutWidth; ++o)
                edge(o);
        }
    });
    if (!bAcross)
        return false;
    // A row costs one run over tmp per tap here, so chunks are sized as if rows were eight times
    // as wide: 4000 outputs give 1 row instead of 8.
    return workers.For(outRows, CWorkers::RowChunk(nOutWidth * 8), [&](int nBegin, int nEnd) {
        std::vector<double> sum(static_cast<size_t>(nOutWidth));
        std::vector<const float*> tapRows(size_t(2 * nRadius + 1));
        for (int o = nBegin; o < nEnd; ++o) {
            const int y = o * nStep;
            // At the top the first taps fall away: for y = 5 and radius 22, row 0 is the first one
            // read and meets tap 17.
            const int jBegin = std::max(0, y - nRadius), jEnd = std::min(nHeight - 1, y + nRadius);
#if defined(__x86_64__)
            if (workers.Path() == SimdPath::Avx2) {
                for (int j = jBegin; j <= jEnd; ++j)
                    tapRows[size_t(j - jBegin)] = tmp.Row(j);
                weightedSumsAvx2(out.Row(o), tapRows.data(), taps + (jBegin - y + nRadius), jEnd - jBegin + 1,
                                 nullptr, scaleY[size_t(o - outRows.nBegin)], nOutWidth);
                continue;
            }
#endif
            for (int x = 0; x < nOutWidth; x += kTile) {
                const int n = std::min(kTile, nOutWidth - x);
                double* acc = sum.data() + x;
                setProducts(acc, tmp.Row(jBegin) + x, taps[jBegin - y + nRadius], n);
                for (int j = jBegin + 1; j <= jEnd; ++j)
                    addProducts(acc, tmp.Row(j) + x, taps[j - y + nRadius], n);
                scaleSums(out.Row(o) + x, acc, scaleY[size_t(o - outRows.nBegin)], n);
            }
        }
    });
}

// The float additions run in the order own sample, row above, left and right, row below; another
// order would round differently.
bool average5x5(CWorkers& workers, const CFloatPlane& in, int nHeight, float w, const CRowRange& rows,
                CFloatPlane& out)
{
    const int nWidth = in.Width();
    out.Resize(nWidth, rows);
    // For w = 0.5 the divisor is 7. A flat picture keeps its value inside, but in a corner only 1
    // + 1 + 1 + 0.5 is summed, which gives half of it.
    const float scale = float(1.0 / (5.0 + 4 * w));
    return workers.For(rows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        for (int y = nBegin; y < nEnd; ++y) {
            const float* c = in.Row(y);
            float* o = out.Row(y);
            std::copy(c, c + nWidth, o);
            // Tested against the picture's edge, not the band's: inside the picture the
            // neighbouring row must be in the input even when it lies outside rows.
            if (y > 0)
                addNeighbourRow(o, in.Row(y - 1), w, nWidth);
            addOwnRow(o, c, nWidth);
            if (y + 1 < nHeight)
                addNeighbourRow(o, in.Row(y + 1), w, nWidth);
            scaleRow(o, scale, nWidth);
        }
    });
}

// The minimum of a square is the minimum of its column minima, so each row is first reduced
// downwards into column and then across.
bool minSquare4(CWorkers& workers, const CFloatPlane& in, int nHeight, const CRowRange& rows, CFloatPlane& out)
{
    const int nWidth = in.Width();
    out.Resize(nWidth, rows);
    return workers.For(rows, CWorkers::RowChunk(nWidth), [&](int nBegin, int nEnd) {
        std::vector<float> column(static_cast<size_t>(nWidth));
        float* t = column.data();
        for (int y = nBegin; y < nEnd; ++y) {
            const float* first = in.Row(y);
            std::copy(first, first + nWidth, t);
            // Cut off at the bottom: in a height of 10, row 8 takes only itself and row 9.
            for (int j = y + 1; j < std::min(nHeight, y + 4); ++j)
                minRows(t, in.Row(j), nWidth);
            minAcross4(out.Row(y), t, nWidth);
        }
    });
}
