/*
 * Sets up the two grids behind the distance map and cuts a row's columns into stretches that read
 * one cell of each.
 */
#include "metrics/butteraugli_map.h"

#include <algorithm>
#include <utility>

// The blur grid starts at zero; its rows must be filled through BlurRow before values are read.
CButteraugliMap::CButteraugliMap(int nWidth, int nHeight, int nMapWidth, int nMapHeight, int nBlockStep,
                                 int nBlocksX, std::vector<float> values, int nBlurStep, int nBlurWidth,
                                 int nBlurHeight)
    : m_nWidth(nWidth),
      m_nHeight(nHeight),
      m_nMapWidth(nMapWidth),
      m_nMapHeight(nMapHeight),
      m_nBlockStep(nBlockStep),
      m_nBlocksX(nBlocksX),
      m_values(std::move(values)),
      m_nBlurStep(nBlurStep),
      m_nBlurWidth(nBlurWidth),
      m_blurred(size_t(nBlurWidth) * size_t(nBlurHeight))
{
}

std::vector<CButteraugliMap::Run> CButteraugliMap::Runs(int x0, int n) const
{
    std::vector<Run> runs;
    // Clamps to 0 when x0 lies past the map, leaving only the tail run; n must not be negative.
    const int nInside = std::clamp(m_nMapWidth - x0, 0, n);
    int iv = x0 / m_nBlockStep, kv = x0 % m_nBlockStep;
    int ib = x0 / m_nBlurStep, kb = x0 % m_nBlurStep;
    for (int i = 0; i < nInside;) {
        // Ends at the nearer cell edge: with steps 3 and 4 from x0 = 4, runs are 2, 2, 1, 3.
        const int nRun = std::min({m_nBlockStep - kv, m_nBlurStep - kb, nInside - i});
        runs.push_back({nRun, iv, ib});
        i += nRun;
        if ((kv += nRun) == m_nBlockStep) {
            kv = 0;
            ++iv;
        }
        if ((kb += nRun) == m_nBlurStep) {
            kb = 0;
            ++ib;
        }
    }
    if (nInside < n)
        runs.push_back({n - nInside, -1, -1});
    return runs;
}
