#include "metrics/ssim.h"

#include "image/dib.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Filtered per window: the two means, the two mean squares and the mean product.
enum Quantity { kMeanA, kMeanB, kSquareA, kSquareB, kProduct, kQuantityCount };

// Rows between looks at the cancel flag: a few milliseconds on a wide picture.
constexpr int kCancelBand = 32;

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

// out[x] = sum of w[k] * src[x + k]: tap by tap, so that the inner loop runs
// along the row and vectorises.
void filter(const Weights& w, const double* const* src, double* out, size_t nCount)
{
    for (size_t x = 0; x < nCount; ++x)
        out[x] = w[0] * src[0][x];
    for (size_t k = 1; k < w.size(); ++k) {
        const double wk = w[k];
        const double* s = src[k];
        for (size_t x = 0; x < nCount; ++x)
            out[x] += wk * s[x];
    }
}

// Working rows for one pass over the picture. Doubles throughout: a variance
// is the difference of two numbers near 65025, and floats would lose it.
class CSsimBands {
public:
    CSsimBands(const CDib& source, const CDib& result)
        : m_source(source), m_result(result), m_nWidth(size_t(source.GetWidth())),
          m_nInner(m_nWidth - 2 * kSsimRadius), m_w(gaussianWeights()),
          m_rowInputs(kQuantityCount * m_nWidth), m_ring(kSsimWindow * kQuantityCount * m_nInner),
          m_window(kQuantityCount * m_nInner)
    {
    }

    // Filters row y across: the five quantities at each column whose window fits.
    void AddRow(int y)
    {
        double* a = &m_rowInputs[kMeanA * m_nWidth];
        double* b = &m_rowInputs[kMeanB * m_nWidth];
        ComputeLumaRow(m_source, y, a);
        ComputeLumaRow(m_result, y, b);
        double* aa = &m_rowInputs[kSquareA * m_nWidth];
        double* bb = &m_rowInputs[kSquareB * m_nWidth];
        double* ab = &m_rowInputs[kProduct * m_nWidth];
        for (size_t x = 0; x < m_nWidth; ++x) {
            aa[x] = a[x] * a[x];
            bb[x] = b[x] * b[x];
            ab[x] = a[x] * b[x];
        }
        double* slot = ringRow(y);
        for (size_t q = 0; q < kQuantityCount; ++q) {
            std::array<const double*, kSsimWindow> taps;
            for (size_t k = 0; k < taps.size(); ++k)
                taps[k] = &m_rowInputs[q * m_nWidth + k];
            filter(m_w, taps.data(), slot + q * m_nInner, m_nInner);
        }
    }

    // Sum of SSIM along row y, whose window's rows y - 5 to y + 5 are all added.
    double RowSum(int y)
    {
        for (size_t q = 0; q < kQuantityCount; ++q) {
            std::array<const double*, kSsimWindow> taps;
            for (size_t k = 0; k < taps.size(); ++k)
                taps[k] = ringRow(y - kSsimRadius + int(k)) + q * m_nInner;
            filter(m_w, taps.data(), &m_window[q * m_nInner], m_nInner);
        }
        constexpr double c1 = (kSsimK1 * kSsimRange) * (kSsimK1 * kSsimRange);
        constexpr double c2 = (kSsimK2 * kSsimRange) * (kSsimK2 * kSsimRange);
        const double* ma = &m_window[kMeanA * m_nInner];
        const double* mb = &m_window[kMeanB * m_nInner];
        const double* saa = &m_window[kSquareA * m_nInner];
        const double* sbb = &m_window[kSquareB * m_nInner];
        const double* sab = &m_window[kProduct * m_nInner];
        double sum = 0;
        for (size_t x = 0; x < m_nInner; ++x) {
            const double va = saa[x] - ma[x] * ma[x];
            const double vb = sbb[x] - mb[x] * mb[x];
            const double cov = sab[x] - ma[x] * mb[x];
            const double num = (2 * ma[x] * mb[x] + c1) * (2 * cov + c2);
            const double den = (ma[x] * ma[x] + mb[x] * mb[x] + c1) * (va + vb + c2);
            sum += num / den;
        }
        return sum;
    }

    size_t InnerWidth() const { return m_nInner; }

private:
    double* ringRow(int y) { return &m_ring[size_t(y % kSsimWindow) * kQuantityCount * m_nInner]; }

    const CDib& m_source;
    const CDib& m_result;
    const size_t m_nWidth;
    const size_t m_nInner;
    const Weights m_w;
    std::vector<double> m_rowInputs;  // one input row: luma of both, their squares and product
    std::vector<double> m_ring;       // the last kSsimWindow rows, filtered across
    std::vector<double> m_window;     // one output row, filtered both ways
};

}  // namespace

void ComputeLumaRow(const CDib& dib, int y, double* pLuma)
{
    const uint8_t* p = dib.GetPixelAddress(0, y);
    for (int x = 0, n = dib.GetWidth(); x < n; ++x, p += 3)
        pLuma[x] = 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
}

std::optional<double> ComputeSsim(const CDib& source, const CDib& result, const std::atomic<bool>* pCancel)
{
    const int nWidth = source.GetWidth(), nHeight = source.GetHeight();
    if (source.GetBitCount() != 24 || result.GetBitCount() != 24 || result.GetWidth() != nWidth ||
        result.GetHeight() != nHeight || nWidth < kSsimWindow || nHeight < kSsimWindow)
        return std::nullopt;

    // Memory: about 21 doubles a column, whatever the height.
    CSsimBands bands(source, result);
    double total = 0;
    for (int y = 0; y < nHeight; ++y) {
        if (y % kCancelBand == 0 && pCancel && pCancel->load(std::memory_order_relaxed))
            return std::nullopt;
        bands.AddRow(y);
        if (y >= kSsimWindow - 1)
            total += bands.RowSum(y - kSsimRadius);
    }
    const double nCount = double(bands.InnerWidth()) * double(nHeight - 2 * kSsimRadius);
    return total / nCount;
}
