#include "metrics/butteraugli_map.h"

#include <algorithm>
#include <utility>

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

void CButteraugliMap::Row(int y, int x0, int n, float* pOut) const
{
    if (y < 0 || y >= m_nMapHeight || x0 >= m_nMapWidth) {
        std::fill_n(pOut, n, 0.0f);
        return;
    }
    const float* v = m_values.data() + size_t(y / m_nBlockStep) * size_t(m_nBlocksX);
    const float* b = m_blurred.data() + size_t(y / m_nBlurStep) * size_t(m_nBlurWidth);
    const int nInside = std::min(n, m_nMapWidth - x0);
    // Walk both grids with counters: the column of each moves on every step-th pixel.
    int iv = x0 / m_nBlockStep, kv = x0 % m_nBlockStep;
    int ib = x0 / m_nBlurStep, kb = x0 % m_nBlurStep;
    for (int i = 0; i < nInside; ++i) {
        pOut[i] = Combine(v[iv], b[ib]);
        if (++kv == m_nBlockStep) {
            kv = 0;
            ++iv;
        }
        if (++kb == m_nBlurStep) {
            kb = 0;
            ++ib;
        }
    }
    std::fill(pOut + nInside, pOut + n, 0.0f);
}
