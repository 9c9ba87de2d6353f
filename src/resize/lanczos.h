#pragma once
// The Lanczos-3 kernel and the taps one axis of a resize reads.
#include <cstdint>
#include <vector>

inline constexpr int kLanczosLobes = 3;

// sinc(x) * sinc(x / 3) for |x| < 3, else 0; sinc(x) = sin(pi x) / (pi x).
double Lanczos3(double x);

// The taps of every output sample along one axis of nSrc samples resized to
// nDst. Sample centres sit at i + 0.5 on both axes; when reducing, the kernel
// is stretched by nSrc / nDst so it still filters out what the smaller grid
// cannot hold. Taps beyond the picture are left out and the rest scaled to
// sum to 1, so a flat edge stays flat.
struct ResampleTaps {
    std::vector<int32_t> m_first;   // first source sample of each output sample
    std::vector<int32_t> m_count;   // how many it reads
    std::vector<int32_t> m_offset;  // where its weights start in m_weights
    std::vector<float> m_weights;

    // The source samples [first, last] that the outputs [nBegin, nEnd) read.
    int32_t FirstOf(int nBegin) const { return m_first[nBegin]; }
    int32_t LastOf(int nEnd) const { return m_first[nEnd - 1] + m_count[nEnd - 1] - 1; }
};

ResampleTaps BuildResampleTaps(int nSrc, int nDst);
