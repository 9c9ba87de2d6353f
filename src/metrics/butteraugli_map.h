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
    // Columns x0.. of a row in runs of one value: its columns in the two
    // grids, or -1 past the part the map covers. The same for every row.
    struct Run {
        int nCount;
        int nValue;
        int nBlur;
    };
    std::vector<Run> Runs(int x0, int n) const;
    // The two grids' rows that row y reads, which the map must cover.
    struct Rows {
        const float* pValues;
        const float* pBlurred;
    };
    Rows RowsAt(int y) const
    {
        return {m_values.data() + size_t(y / m_nBlockStep) * size_t(m_nBlocksX),
                m_blurred.data() + size_t(y / m_nBlurStep) * size_t(m_nBlurWidth)};
    }
    static float RunValue(const Rows& rows, const Run& run)
    {
        return run.nValue < 0 ? 0.0f : Combine(rows.pValues[run.nValue], rows.pBlurred[run.nBlur]);
    }
    bool CoversRow(int y) const { return y >= 0 && y < m_nMapHeight; }
    // Rows y0 and y1 hold the same values: both grids give them one row.
    bool SameRow(int y0, int y1) const
    {
        const bool bIn0 = y0 >= 0 && y0 < m_nMapHeight, bIn1 = y1 >= 0 && y1 < m_nMapHeight;
        if (!bIn0 || !bIn1)
            return bIn0 == bIn1;
        return y0 / m_nBlockStep == y1 / m_nBlockStep && y0 / m_nBlurStep == y1 / m_nBlurStep;
    }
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
