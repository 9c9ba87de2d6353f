#pragma once
// Float sample planes over bands of rows, a pool of workers that shares each
// pass over them, and the filters over them (a sampled Gaussian blur, a 5x5
// average, a 4x4 minimum): the pieces the picture metrics build their stages from.
#include "metrics/simd_path.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// Rows [nBegin, nEnd) of a picture.
struct CRowRange {
    int nBegin = 0;
    int nEnd = 0;

    int Count() const { return nEnd - nBegin; }
    // Grown by the given rows above and below, kept inside [0, nHeight).
    CRowRange Grown(int nAbove, int nBelow, int nHeight) const;
    CRowRange United(const CRowRange& other) const;
};

// Samples of one channel for rows [Top(), Top() + Height()) of a picture,
// addressed by the picture's row numbers.
class CFloatPlane {
public:
    // Keeps the memory of a larger earlier size; the samples are left unset.
    void Resize(int nWidth, const CRowRange& rows);
    // Room for nSamples, so that no later Resize up to it moves the plane.
    void Reserve(size_t nSamples);
    int Width() const { return m_nWidth; }
    int Top() const { return m_nTop; }
    int Height() const { return m_nHeight; }
    float* Row(int y) { return m_data.get() + ptrdiff_t(y - m_nTop) * ptrdiff_t(m_nWidth); }
    const float* Row(int y) const { return m_data.get() + ptrdiff_t(y - m_nTop) * ptrdiff_t(m_nWidth); }

private:
    std::unique_ptr<float[]> m_data;
    size_t m_nCapacity = 0;
    int m_nWidth = 0;
    int m_nTop = 0;
    int m_nHeight = 0;
};

// Hands out [nBegin, nEnd) in chunks to nThreads threads. Every chunk's work is
// independent of the others, so the split never changes a figure. The passes
// run on the given instruction set's path.
class CWorkers {
public:
    CWorkers(int nThreads, const std::atomic<bool>* pCancel, SimdPath path = BestSimdPath());

    SimdPath Path() const { return m_path; }

    // False once cancelled; chunks handed out before the flag turned finish.
    bool For(int nBegin, int nEnd, int nChunk, const std::function<void(int begin, int end)>& fn);
    bool For(const CRowRange& rows, int nChunk, const std::function<void(int begin, int end)>& fn)
    {
        return For(rows.nBegin, rows.nEnd, nChunk, fn);
    }

    // Rows per chunk for a pass over rows of nWidth samples: a few milliseconds each.
    static int RowChunk(int nWidth);

private:
    const int m_nThreads;
    const std::atomic<bool>* const m_pCancel;
    const SimdPath m_path;
    std::atomic<bool> m_bCancelled{false};
};

// A truncated Gaussian, sampled every Step() pixels of its output.
class CBlurKernel {
public:
    // nStep 0 takes the step from sigma; a larger one gives the same samples
    // at fewer places, for a reader that needs no others.
    CBlurKernel(double sigma, double borderRatio, int nStep = 0);

    int Step() const { return m_nStep; }
    int Radius() const { return m_nRadius; }
    const float* Taps() const { return m_taps.data(); }
    // 1 / the weight of the taps that land inside [0, nLength) around i, eased
    // towards the full weight by the border ratio.
    double Scale(int i, int nLength) const;
    // Output samples over nLength inputs.
    int OutLength(int nLength) const { return (nLength + m_nStep - 1) / m_nStep; }
    // The input rows that output rows out (in output units) read.
    CRowRange InputRows(const CRowRange& out, int nHeight) const;

private:
    std::vector<float> m_taps;
    int m_nRadius = 0;
    int m_nStep = 1;
    double m_borderRatio = 0;
    double m_weightNoBorder = 0;
};

// Row y of the blur's input, possibly made into the scratch row.
using RowSource = std::function<const float*(int y, float* pScratch)>;

RowSource planeRows(const CFloatPlane& plane);

// Rows outRows (in output units) of the blur of an nWidth x nHeight input,
// run across then down: out gets OutLength(nWidth) samples a row, the blur at
// every step-th column of every step-th row. Each sample is the same whatever
// rows are asked for. tmp is scratch.
bool blurRows(CWorkers& workers, const RowSource& source, int nWidth, int nHeight, const CBlurKernel& kernel,
              const CRowRange& outRows, CFloatPlane& tmp, CFloatPlane& out);

// Each sample plus its plus-shaped neighbours, and its diagonal ones weighed w,
// over 5 + 4 w: missing neighbours at the border are left out without
// renormalising. The float sums run in a fixed order. in holds the rows next
// to rows and is at least 2 samples wide.
bool average5x5(CWorkers& workers, const CFloatPlane& in, int nHeight, float w, const CRowRange& rows,
                CFloatPlane& out);

// Each sample becomes the minimum of the 4x4 square starting at it, inside the
// picture. in holds the 3 rows below rows.
bool minSquare4(CWorkers& workers, const CFloatPlane& in, int nHeight, const CRowRange& rows, CFloatPlane& out);
