/*
 * Resizes a 24-bit picture with the Lanczos-3 kernel in linear light, using several threads.
 * ResizeDib checks the input, allocates the output and builds the taps of both axes; the workers
 * then take bands of output rows from a shared counter, filter the source rows across, combine
 * them downwards and convert back to sRGB codes. Meanwhile the calling thread waits, passes on a
 * cancel request and reports progress. The count of finished rows decides at the end whether the
 * picture is complete.
 */
#include "resize/resize_dib.h"

#include "codec/jpeg_params.h"
#include "image/dib.h"
#include "resize/lanczos.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Exact both ways: a code value goes to its linear value, and a linear value
// comes back as the nearest code value after the transfer, found by the
// thresholds half-way between code values (in the sRGB domain).
class CSrgbTables {
public:
    // m_threshold[v] is the linear value at which code v begins: for 128 it is the decoded 127.5 /
    // 255. m_segment holds the code valid at each segment's start; v only moves up because the
    // starts and thresholds both rise.
    CSrgbTables()
    {
        for (int i = 0; i < 256; ++i)
            m_toLinear[size_t(i)] = float(srgbToLinear(i / 255.0));
        for (int i = 1; i < 256; ++i)
            m_threshold[size_t(i)] = float(srgbToLinear((i - 0.5) / 255.0));
        m_threshold[0] = -1;
        // Above any value ToCode searches for, so its loop stops at code 255 without a bounds
        // test.
        m_threshold[256] = 2;
        uint8_t v = 0;
        for (int i = 0; i < kSegments; ++i) {
            const float fStart = float(i) / kSegments;
            while (v < 255 && fStart >= m_threshold[size_t(v) + 1])
                ++v;
            m_segment[size_t(i)] = v;
        }
    }

    float ToLinear(uint8_t v) const { return m_toLinear[v]; }

    uint8_t ToCode(float f) const
    {
        // Negated so that a NaN gives 0 as well. The kernel's negative lobes can push a sum below
        // 0 or above 1, and such values must not reach the table index.
        if (!(f > 0))
            return 0;
        if (f >= 1)
            return 255;
        // The code at the segment's start is never above the right one, so the search only has to
        // go up.
        unsigned v = m_segment[size_t(f * kSegments)];
        while (f >= m_threshold[v + 1])
            ++v;
        return uint8_t(v);
    }

private:
    // Fine enough that a segment spans at most one threshold or two.
    static constexpr int kSegments = 4096;
    std::array<float, 256> m_toLinear{};
    std::array<float, 257> m_threshold{};
    std::array<uint8_t, kSegments> m_segment{};
};

const CSrgbTables& srgbTables()
{
    // Built on first use; the language makes workers arriving together wait until it is complete.
    static const CSrgbTables tables;
    return tables;
}

// Output rows a worker takes at a time: its horizontal pass reads the source
// rows their vertical taps cover, so taller bands repeat fewer of them.
constexpr int kBandRows = 32;

// Shared by all workers. Everything before the atomics is set before the threads start and only
// read afterwards, and each output row is written by one worker, so the pixels need no lock.
struct ResizeWork {
    const uint8_t* pSrc;
    uint64_t nSrcStride;
    int nSrcWidth;
    uint8_t* pDst;
    uint64_t nDstStride;
    int nDstWidth;
    int nDstHeight;
    ResampleTaps across;
    ResampleTaps down;
    const std::atomic<bool>* pCancel;
    std::atomic<int> nNextBand{0};
    std::atomic<int> nRowsDone{0};
    std::atomic<bool> bStop{false};
};

bool stopped(const ResizeWork& work)
{
    // Relaxed is enough: the flags guard no other data, and seeing one late costs only a little
    // more work.
    return work.bStop.load(std::memory_order_relaxed) || (work.pCancel && work.pCancel->load(std::memory_order_relaxed));
}

// Rows are taken in storage order (bottom-up): the kernel is symmetric and
// the centres sit at i + 0.5, so the result is the same either way.
void resizeBands(ResizeWork& work)
{
    const CSrgbTables& srgb = srgbTables();
    const size_t nAcross = size_t(work.nDstWidth) * 3;
    std::vector<float> linearRow(size_t(work.nSrcWidth) * 3);
    std::vector<float> rows;  // the band's source rows, filtered across
    std::vector<float> sum(nAcross);
    // Rounded up: 100 output rows make 4 bands, the last with 4 rows.
    const int nBands = (work.nDstHeight + kBandRows - 1) / kBandRows;
    // The atomic increment gives each band to exactly one worker, and a fast worker simply takes
    // more of them.
    for (int nBand = work.nNextBand++; nBand < nBands; nBand = work.nNextBand++) {
        const int nBegin = nBand * kBandRows;
        const int nEnd = std::min(work.nDstHeight, nBegin + kBandRows);
        // The first and last taps never move back from one output row to the next, so the band's
        // two end rows bound all the source rows it needs.
        const int nFirst = work.down.FirstOf(nBegin);
        const int nLast = work.down.LastOf(nEnd);
        rows.resize(size_t(nLast - nFirst + 1) * nAcross);
        for (int y = nFirst; y <= nLast; ++y) {
            if (stopped(work))
                return;
            const uint8_t* pIn = work.pSrc + uint64_t(y) * work.nSrcStride;
            for (size_t i = 0; i < linearRow.size(); ++i)
                linearRow[i] = srgb.ToLinear(pIn[i]);
            float* pOut = rows.data() + size_t(y - nFirst) * nAcross;
            for (int x = 0; x < work.nDstWidth; ++x) {
                const float* pW = work.across.m_weights.data() + work.across.m_offset[size_t(x)];
                const float* p = linearRow.data() + size_t(work.across.m_first[size_t(x)]) * 3;
                float b = 0, g = 0, r = 0;
                for (int k = 0, n = work.across.m_count[size_t(x)]; k < n; ++k, p += 3) {
                    b += pW[k] * p[0];
                    g += pW[k] * p[1];
                    r += pW[k] * p[2];
                }
                pOut[3 * size_t(x)] = b;
                pOut[3 * size_t(x) + 1] = g;
                pOut[3 * size_t(x) + 2] = r;
            }
        }
        for (int y = nBegin; y < nEnd; ++y) {
            if (stopped(work))
                return;
            const float* pW = work.down.m_weights.data() + work.down.m_offset[size_t(y)];
            // The taps count source rows from the picture's start, but the buffer begins at
            // nFirst.
            const float* pRow = rows.data() + size_t(work.down.m_first[size_t(y)] - nFirst) * nAcross;
            std::fill(sum.begin(), sum.end(), 0.0f);
            // Adds whole rows at a time, so memory is read along the rows instead of jumping down
            // each column.
            for (int k = 0, n = work.down.m_count[size_t(y)]; k < n; ++k, pRow += nAcross) {
                const float w = pW[k];
                for (size_t i = 0; i < nAcross; ++i)
                    sum[i] += w * pRow[i];
            }
            uint8_t* pOut = work.pDst + uint64_t(y) * work.nDstStride;
            for (size_t i = 0; i < nAcross; ++i)
                pOut[i] = srgb.ToCode(sum[i]);
        }
        // Counted only when the whole band is done. An abandoned band leaves the total short of
        // nHeight, which ResizeDib reports as cancelled.
        work.nRowsDone += nEnd - nBegin;
    }
}

}  // namespace

EResizeResult ResizeDib(const CDib& src, int nWidth, int nHeight, CDib& out,
                        const std::atomic<bool>* pCancel, const std::function<void(int)>& progress)
{
    // Refused before anything is allocated; out is not touched until the Attach at the end.
    if (src.IsEmpty() || src.GetBitCount() != 24 || src.GetWidth() <= 0 || src.GetHeight() <= 0 ||
        nWidth < 1 || nHeight < 1 || nWidth > kMaxJpegSide || nHeight > kMaxJpegSide)
        return EResizeResult::BadInput;

    const uint64_t nDstStride = CDib::RowStride(nWidth, 24);
    PixelBlock pixels = AllocPixelBlock(nDstStride * uint64_t(nHeight));
    if (!pixels)
        return EResizeResult::NoMemory;
    // Row padding is part of what is saved and compared: keep it zero.
    if (const uint64_t nPad = nDstStride - uint64_t(nWidth) * 3)
        for (int y = 0; y < nHeight; ++y)
            std::memset(pixels.get() + uint64_t(y) * nDstStride + uint64_t(nWidth) * 3, 0, nPad);

    // Holds plain pointers into src and pixels, which stay valid because the workers are joined
    // before pixels is handed on.
    ResizeWork work{src.GetBits(), src.GetStride(), src.GetWidth(), pixels.get(), nDstStride, nWidth, nHeight,
                    BuildResampleTaps(src.GetWidth(), nWidth), BuildResampleTaps(src.GetHeight(), nHeight),
                    pCancel};

    const int nBands = (nHeight + kBandRows - 1) / kBandRows;
    // hardware_concurrency may return 0, hence the lower bound. More threads than bands would find
    // nothing to do: 20 rows are one band and get one thread.
    const int nThreads = std::clamp(int(std::thread::hardware_concurrency()), 1, nBands);
    std::mutex mutex;
    std::condition_variable cvDone;
    // Set to the full number before any thread starts, so an early finisher cannot bring it to 0
    // while others are still to come.
    int nRunning = nThreads;
    std::vector<std::thread> threads;
    try {
        threads.reserve(size_t(nThreads));
        for (int i = 0; i < nThreads; ++i)
            threads.emplace_back([&] {
                resizeBands(work);
                std::lock_guard lock(mutex);
                if (--nRunning == 0)
                    cvDone.notify_all();
            });
    } catch (const std::exception&) {
        // Fewer threads than hoped: the ones running take every band.
        std::lock_guard lock(mutex);
        // Takes off the threads that never started: with 8 planned and 5 running, 3. The lock is
        // needed because running workers may be counting down already. If this reaches 0, the wait
        // below sees it before sleeping.
        nRunning -= nThreads - int(threads.size());
        if (threads.empty()) {
            nRunning = 0;
            // The calling thread does all the work here; pCancel still stops it, but there is no
            // progress until the end.
            resizeBands(work);
        }
    }
    {
        std::unique_lock lock(mutex);
        // The timeout lets this thread look for a cancel and report progress about every 30 ms.
        while (!cvDone.wait_for(lock, std::chrono::milliseconds(30), [&] { return nRunning == 0; })) {
            if (pCancel && pCancel->load())
                work.bStop = true;
            if (progress) {
                // The callback runs unlocked, so a slow one does not hold up workers that are
                // finishing.
                lock.unlock();
                progress(work.nRowsDone.load() * 100 / nHeight);
                lock.lock();
            }
        }
    }
    // Still needed after nRunning reaches 0: the last worker may not yet have released the mutex,
    // which lives in this function.
    for (auto& thread : threads)
        thread.join();

    // Tests the rows, not the cancel flag: a request that comes after the last band still yields
    // the finished picture.
    if (work.nRowsDone.load() != nHeight)
        return EResizeResult::Cancelled;
    if (progress)
        progress(100);
    // Fields not set below, the resolution among them, carry over from the source.
    BITMAPINFOHEADER bih = *src.GetInfo();
    bih.biWidth = nWidth;
    bih.biHeight = nHeight;
    bih.biSizeImage = DWORD(nDstStride * uint64_t(nHeight));
    bih.biClrUsed = 0;
    bih.biClrImportant = 0;
    return out.Attach(bih, std::move(pixels)) ? EResizeResult::Done : EResizeResult::NoMemory;
}
