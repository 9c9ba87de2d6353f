// The band kernel of ssim.cpp, included once per vector width inside its own
// namespace. The includer defines before it:
//   Lanes                                    a GCC vector of doubles
//   Lanes mulAdd(Lanes a, Lanes b, Lanes c)  a * b + c, fused or not
//   void rowLuma(...)                        lumaSpan's figures, its own way
// and the shared pieces above it in ssim.cpp (Weights, Quantity, lumaSpan...).
// The file is built with -ffp-contract=off, so only mulAdd may fuse.
// No object in memory holds a Lanes: g++ aligns such a member for the file's
// own target (16 bytes) yet stores to it as an AVX function would (32).

constexpr size_t kLanes = sizeof(Lanes) / sizeof(double);

template <class T>
T loadAt(const double* p)
{
    if constexpr (std::is_same_v<T, double>) {
        return *p;
    } else {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
}

inline void storeAt(double* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

inline Lanes broadcast(double d)
{
    return Lanes{} + d;
}

inline size_t roundUpToLanes(size_t n)
{
    return (n + kLanes - 1) / kLanes * kLanes;
}

// Sum of w[k] * tap(k) over the window. Taps k and 10 - k share a weight, so
// they are added before it is applied; the small outer weights come first.
// Scaling every tap by two scales the sum exactly, fused or not: identical
// pictures keep a² + b² exactly twice ab.
template <class Tap>
[[gnu::always_inline]] inline Lanes weigh(const Weights& w, const Tap& tap)
{
    Lanes sum = w[0] * (tap(0) + tap(10));
    sum = mulAdd(broadcast(w[1]), tap(1) + tap(9), sum);
    sum = mulAdd(broadcast(w[2]), tap(2) + tap(8), sum);
    sum = mulAdd(broadcast(w[3]), tap(3) + tap(7), sum);
    sum = mulAdd(broadcast(w[4]), tap(4) + tap(6), sum);
    sum = mulAdd(broadcast(w[5]), tap(5), sum);
    return sum;
}
static_assert(kSsimWindow == 11, "weigh() spells out the taps");

// SSIM of one window from its filtered quantities. With identical pictures the
// numerator and denominator come out bit for bit equal: a² + b² is then exactly
// twice ab, and the means' squares are added before being subtracted.
template <class T>
T windowSsim(T ma, T mb, T squares, T product)
{
    constexpr double c1 = (kSsimK1 * kSsimRange) * (kSsimK1 * kSsimRange);
    constexpr double c2 = (kSsimK2 * kSsimRange) * (kSsimK2 * kSsimRange);
    const T mab = ma * mb;
    const T means = ma * ma + mb * mb;
    const T num = (2.0 * mab + c1) * (2.0 * (product - mab) + c2);
    const T den = (means + c1) * ((squares - means) + c2);
    return num / den;
}

// One thread's pass over a band of rows, a column strip at a time. Doubles
// throughout: a variance is the difference of two numbers near 65025, and floats
// would lose it. The buffers are made on the caller's thread, so a worker
// allocates nothing.
class CSsimBand {
public:
    CSsimBand(const CDib& source, const CDib& result)
        : m_source(source), m_result(result), m_nInner(size_t(source.GetWidth()) - 2 * kSsimRadius),
          m_w(gaussianWeights()),
          // Across, the last vector of outputs reads kSsimWindow - 1 doubles past its end.
          m_nStride(roundUpToLanes(std::min(kStrip, m_nInner)) + roundUpToLanes(2 * kSsimRadius)),
          m_ring(kSsimWindow * kQuantityCount * m_nStride), m_column(kQuantityCount * m_nStride),
          m_window(kQuantityCount * m_nStride)
    {
    }

    // Adds the sum of SSIM along each window centre row y of [nFirst, nEnd) to
    // pRowSums[y - nFirst], strip by strip from the left, so the figures do not
    // depend on how the rows were split between threads. False when cancelled.
    bool Run(int nFirst, int nEnd, double* pRowSums, const std::atomic<bool>* pCancel)
    {
        for (size_t x0 = 0; x0 < m_nInner; x0 += kStrip) {
            const size_t nOut = std::min(kStrip, m_nInner - x0);
            const size_t nIn = nOut + 2 * kSsimRadius;
            int nRows = 0;
            for (int y = nFirst - kSsimRadius; y < nEnd + kSsimRadius; ++y, ++nRows) {
                if (nRows % kCancelBand == 0 && pCancel && pCancel->load(std::memory_order_relaxed))
                    return false;
                addRow(y, x0, nIn);
                const int nCentre = y - kSsimRadius;
                if (nCentre >= nFirst) {
                    filterDown(nCentre, nIn);
                    pRowSums[nCentre - nFirst] += filterAcross(nOut);
                }
            }
        }
        return true;
    }

private:
    double* ringRow(int y) { return &m_ring[size_t(y % kSsimWindow) * kQuantityCount * m_nStride]; }

    // Row y's quantities at columns x0 to x0 + nIn into the ring.
    void addRow(int y, size_t x0, size_t nIn)
    {
        double* slot = ringRow(y);
        double* a = slot + kMeanA * m_nStride;
        double* b = slot + kMeanB * m_nStride;
        prefetchSpan(m_source, y + 1, x0, nIn);
        prefetchSpan(m_result, y + 1, x0, nIn);
        rowLuma(m_source, y, x0, nIn, a);
        rowLuma(m_result, y, x0, nIn, b);
        double* squares = slot + kSquares * m_nStride;
        double* product = slot + kProduct * m_nStride;
        for (size_t x = 0; x < nIn; x += kLanes) {
            const Lanes va = loadAt<Lanes>(a + x), vb = loadAt<Lanes>(b + x);
            storeAt(squares + x, va * va + vb * vb);
            storeAt(product + x, va * vb);
        }
    }

    // The window down the column at centre row y, rows y - 5 to y + 5 being in the ring.
    void filterDown(int y, size_t nIn)
    {
        std::array<const double*, kSsimWindow> rows;
        for (size_t k = 0; k < rows.size(); ++k)
            rows[k] = ringRow(y - kSsimRadius + int(k));
        const Weights w = m_w;  // a local copy stays in registers: no store can reach it
        for (size_t q = 0; q < kQuantityCount; ++q) {
            const size_t nOffset = q * m_nStride;
            double* out = &m_column[nOffset];
            for (size_t x = 0; x < nIn; x += kLanes)
                storeAt(out + x, weigh(w, [&](int k) { return loadAt<Lanes>(rows[size_t(k)] + nOffset + x); }));
        }
    }

    // Sum of SSIM over the strip's windows on the row filtered down last. One
    // quantity at a time across, then the formula: a loop doing all four at once
    // runs out of registers.
    double filterAcross(size_t nOut)
    {
        const Weights w = m_w;
        for (size_t q = 0; q < kQuantityCount; ++q) {
            const double* src = &m_column[q * m_nStride];
            double* out = &m_window[q * m_nStride];
            for (size_t x = 0; x < nOut; x += kLanes)
                storeAt(out + x, weigh(w, [&](int k) { return loadAt<Lanes>(src + x + size_t(k)); }));
        }
        const double* ma = &m_window[kMeanA * m_nStride];
        const double* mb = &m_window[kMeanB * m_nStride];
        const double* squares = &m_window[kSquares * m_nStride];
        const double* product = &m_window[kProduct * m_nStride];
        Lanes sums = {};
        size_t x = 0;
        for (; x + kLanes <= nOut; x += kLanes)
            sums += windowSsim(loadAt<Lanes>(ma + x), loadAt<Lanes>(mb + x), loadAt<Lanes>(squares + x),
                               loadAt<Lanes>(product + x));
        double sum = 0;
        for (size_t i = 0; i < kLanes; ++i)
            sum += sums[i];
        for (; x < nOut; ++x)
            sum += windowSsim(ma[x], mb[x], squares[x], product[x]);
        return sum;
    }

    const CDib& m_source;
    const CDib& m_result;
    const size_t m_nInner;
    const Weights m_w;
    const size_t m_nStride;        // doubles per quantity in a row of the strip
    std::vector<double> m_ring;    // the last kSsimWindow rows' quantities
    std::vector<double> m_column;  // one row's quantities, filtered down
    std::vector<double> m_window;  // and then across
};
