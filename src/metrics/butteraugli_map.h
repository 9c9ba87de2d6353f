#pragma once
// Butteraugli's per-pixel distance map as the score computes it: block values
// every 3 pixels plus a wide blur of them sampled every few pixels. Both grids
// are kept as they are, so every pixel's value is the map's own, at a third
// of a float per pixel instead of a float.
#include <cstddef>
#include <vector>

class CButteraugliMap {
public:
    CButteraugliMap() = default;
    // nWidth x nHeight: the picture's size; the map covers nMapWidth x nMapHeight of it.
    CButteraugliMap(int nWidth, int nHeight, int nMapWidth, int nMapHeight, int nBlockStep, int nBlocksX,
                    std::vector<float> values, int nBlurStep, int nBlurWidth, int nBlurHeight);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The distance at picture pixel (x, y); 0 outside the part the blocks reach.
    float At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_nMapWidth || y >= m_nMapHeight)
            return 0.0f;
        const float v = m_values[size_t(y / m_nBlockStep) * size_t(m_nBlocksX) + size_t(x / m_nBlockStep)];
        const float b = m_blurred[size_t(y / m_nBlurStep) * size_t(m_nBlurWidth) + size_t(x / m_nBlurStep)];
        return Combine(v, b);
    }
    // At(x, y) for x from x0 on, n of them, into pOut: the same values, without a division per pixel.
    void Row(int y, int x0, int n, float* pOut) const;
    // A row of the blur, filled by the score as it goes.
    float* BlurRow(int nRow) { return m_blurred.data() + size_t(nRow) * size_t(m_nBlurWidth); }

    // The map's value from a block value and the blur at the same pixel.
    static float Combine(float fValue, float fBlurred)
    {
        const float d = float(fValue + kMul * fBlurred);
        return float(d * kScale);
    }

private:
    static constexpr double kMul = 24.8235314874;
    static constexpr double kScale = 1.0 / (1.0 + kMul);

    int m_nWidth = 0, m_nHeight = 0;
    int m_nMapWidth = 0, m_nMapHeight = 0;
    int m_nBlockStep = 1, m_nBlocksX = 0;
    std::vector<float> m_values;
    int m_nBlurStep = 1, m_nBlurWidth = 0;
    std::vector<float> m_blurred;
};
