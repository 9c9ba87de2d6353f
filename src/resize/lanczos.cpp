/*
 * Works out, for each output sample along one axis, which source samples it reads and with what
 * weights. BuildResampleTaps maps the output's centre into source coordinates, weighs the samples
 * under the kernel and scales them by their sum. The weights of all outputs lie one after another
 * in a single array, found by offset and count.
 */
#include "resize/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double sinc(double x)
{
    // The limit at 0, where the division would be 0 / 0.
    if (x == 0)
        return 1;
    const double dPx = std::numbers::pi * x;
    return std::sin(dPx) / dPx;
}

}  // namespace

double Lanczos3(double x)
{
    if (std::fabs(x) >= kLanczosLobes)
        return 0;
    return sinc(x) * sinc(x / kLanczosLobes);
}

ResampleTaps BuildResampleTaps(int nSrc, int nDst)
{
    ResampleTaps taps;
    taps.m_first.resize(size_t(nDst));
    taps.m_count.resize(size_t(nDst));
    taps.m_offset.resize(size_t(nDst));
    const double dFactor = double(nSrc) / nDst;
    // Enlarging keeps the kernel at its own width; going from 200 samples to 100 stretches it by
    // 2, a support of 6 source samples each side.
    const double dStretch = std::max(dFactor, 1.0);
    const double dSupport = kLanczosLobes * dStretch;
    std::vector<double> weights;
    for (int i = 0; i < nDst; ++i) {
        const double dCentre = (i + 0.5) * dFactor;
        // Samples whose centre j + 0.5 lies strictly inside the support: the
        // nearest is always within half a sample, so the sum is never 0.
        const int nFirst = std::max(0, int(std::floor(dCentre - dSupport - 0.5)) + 1);
        // In that example output 50 has its centre at 101 and reads samples 95 to 106, twelve in
        // all.
        const int nLast = std::min(nSrc - 1, int(std::ceil(dCentre + dSupport - 0.5)) - 1);
        weights.clear();
        double dSum = 0;
        for (int j = nFirst; j <= nLast; ++j) {
            const double w = Lanczos3((j + 0.5 - dCentre) / dStretch);
            weights.push_back(w);
            dSum += w;
        }
        taps.m_first[size_t(i)] = nFirst;
        taps.m_count[size_t(i)] = int32_t(weights.size());
        taps.m_offset[size_t(i)] = int32_t(taps.m_weights.size());
        for (double w : weights)
            taps.m_weights.push_back(float(w / dSum));
    }
    return taps;
}
