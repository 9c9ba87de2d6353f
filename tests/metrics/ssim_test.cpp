/*
 * Holds the SSIM score to figures computed outside this code and to rules of its own: exactly one
 * for identical pictures, the same bits for each thread count tried, near-equal results from both
 * kernels, and no figure for unusable sizes or a raised cancel flag. The pictures come from
 * functions of the pixel position, so each run scores the same input. The parameterised suite runs
 * its tests on one kernel at a time; the disabled last test writes the luma planes that the
 * expected figures are computed from.
 */
#include "metrics/ssim.h"

#include "codec/jpeg_codec.h"
#include "platform/mem_file.h"
#include "metric_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Also supplies the suite's test name suffixes, so the text must stay within letters, digits and
// underscores.
static std::string kernelName(SsimKernel kernel)
{
    return kernel == SsimKernel::Portable ? "Portable" : "Avx2Fma";
}

// Names the kernel in failures; found by argument lookup, so outside the
// unnamed namespace.
static void PrintTo(SsimKernel kernel, std::ostream* os)
{
    *os << kernelName(kernel);
}

namespace {

using namespace metric_fixtures;

std::unique_ptr<CDib> flat(int nWidth, int nHeight, int v)
{
    return picture(nWidth, nHeight, [v](int, int) { return grey(v); });
}

int noise(int x, int y, uint32_t seed)
{
    // Shifts before masking, so bits 8 to 15 of the hash become a level from 0 to 255; another
    // seed gives an unrelated picture.
    return int(hash(uint32_t(x), uint32_t(y), seed) >> 8 & 0xFF);
}

struct SsimCase {
    const char* szName;
    // Called inside the test loop, so a case's pictures exist only while that case is scored.
    std::function<Pair()> make;
    double expected;  // from tests/metrics/ssim_reference.py over the dumped luma
};

Pair photoAndJpeg(int nQuality, int nWidth = 160, int nHeight = 120)
{
    return withJpeg(nWidth, nHeight, textured, nQuality);
}

std::vector<SsimCase> ssimCases()
{
    return {
        {"constant_100_vs_140", [] { return Pair{flat(16, 16, 100), flat(16, 16, 140)}; }, 0.9459578178813928},
        {"gradient_shifted_2px", [] {
             const auto wave = [](int x, int y) { return grey(clamp8(x * 2 + y + 40 * std::sin(x * 0.3))); };
             // The inner lambda borrows wave, which outlives both picture calls.
             return Pair{picture(80, 60, wave), picture(80, 60, [&](int x, int y) { return wave(x + 2, y); })};
         }, 0.7660088243160034},
        {"noise_plus_noise", [] {
             // The second noise is scaled to 0..31 and centred, so it adds -16 to 15 levels before
             // clamping.
             return Pair{picture(64, 64, [](int x, int y) { return grey(noise(x, y, 1)); }),
                         picture(64, 64, [](int x, int y) { return grey(clamp8(noise(x, y, 1) + noise(x, y, 2) / 8 - 16)); })};
         }, 0.9915276597554723},
        {"inverted_photo", [] {
             return Pair{picture(48, 40, textured), picture(48, 40, [](int x, int y) {
                             const QRgb c = textured(x, y);
                             // Inversion makes the two lumas vary against each other, so the
                             // covariance is negative and the figure falls below zero; a score
                             // clamped to 0..1 would fail here.
                             return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c));
                         })};
         }, -0.46212891547949464},
        {"photo_jpeg_q30", [] { return photoAndJpeg(30); }, 0.6360873726964192},
        {"photo_jpeg_q90", [] { return photoAndJpeg(90); }, 0.9417230357153646},
        {"odd_37x29", [] {
             return Pair{picture(37, 29, textured), picture(37, 29, [](int x, int y) {
                             const QRgb c = textured(x, y);
                             const int d = noise(x, y, 3) % 21 - 10;
                             // Red and blue move in opposite directions, so luma changes by only
                             // (0.299 - 0.114) * d, at most about 1.85 levels for d = 10, and the
                             // score stays near one.
                             return qRgb(clamp8(qRed(c) + d), qGreen(c), clamp8(qBlue(c) - d));
                         })};
         }, 0.9946230128711879},
        {"smallest_11x11", [] {
             // An 11x11 picture holds a single window position. Halving each noise first keeps the
             // sum at 254 or less, so no clamp is needed.
             return Pair{picture(11, 11, [](int x, int y) { return grey(noise(x, y, 4)); }),
                         picture(11, 11, [](int x, int y) { return grey(noise(x, y, 4) / 2 + noise(x, y, 5) / 2); })};
         }, 0.6022380757713491},
        // Wider than two column strips, the last of an odd width.
        {"photo_jpeg_q50_1101x23", [] { return photoAndJpeg(50, 1101, 23); }, 0.6990773938681254},
    };
}

// Our figures are computed in doubles as the reference's are; they differ by
// summation order alone, some 1e-13 at most on these sizes.
constexpr double kTolerance = 1e-9;

// The kernel-dependent tests run once per kernel this processor has.
class SsimKernelTest : public testing::TestWithParam<SsimKernel> {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the unsupported kernel is never
        // called.
        if (!HasSsimKernel(GetParam()))
            GTEST_SKIP() << "this processor lacks the kernel";
    }

    std::optional<double> ssim(const CDib& source, const CDib& result, int nThreads = 1) const
    {
        return ComputeSsimWithKernelForTesting(GetParam(), source, result, nullptr, nThreads);
    }
};

INSTANTIATE_TEST_SUITE_P(Ssim, SsimKernelTest, testing::Values(SsimKernel::Portable, SsimKernel::Avx2Fma),
                         [](const testing::TestParamInfo<SsimKernel>& info) { return kernelName(info.param); });

TEST_P(SsimKernelTest, MatchesReferenceFigures)
{
    for (const SsimCase& c : ssimCases()) {
        SCOPED_TRACE(c.szName);
        const Pair pair = c.make();
        const std::optional<double> figure = ssim(*pair.source, *pair.result);
        // Stops here on an empty result, since the next line dereferences it.
        ASSERT_TRUE(figure.has_value());
        EXPECT_NEAR(*figure, c.expected, kTolerance);
    }
}

// As in the reference: not merely close.
TEST_P(SsimKernelTest, IdenticalPicturesScoreExactlyOne)
{
    // Two separate pictures with equal pixels, then one picture passed as both sides.
    const std::unique_ptr<CDib> a = picture(53, 31, textured), b = picture(53, 31, textured);
    EXPECT_EQ(ssim(*a, *b), 1.0);
    EXPECT_EQ(ssim(*a, *a), 1.0);
    // Flat pictures have no variance, so only the formula's constants keep its contrast term from
    // being 0/0.
    EXPECT_EQ(ssim(*flat(24, 16, 128), *flat(24, 16, 128)), 1.0);
}

// Each width leaves a different remainder after the vectors of a row, and the
// widest makes three column strips. The kernels differ only in rounding: some
// 1e-16 here, 6e-14 for the flat pictures above, whose variances cancel.
TEST(Ssim, KernelsAgree)
{
    if (!HasSsimKernel(SsimKernel::Avx2Fma))
        GTEST_SKIP() << "this processor has only the portable kernel";
    // The window is 11 pixels wide, so a width leaves width - 10 positions: 1 for 11, 7 for 17 and
    // 1091 for 1101.
    for (int nWidth : {11, 12, 13, 14, 15, 16, 17, 19, 538, 1101}) {
        SCOPED_TRACE(nWidth);
        const auto a = picture(nWidth, 17, textured);
        const auto b = picture(nWidth, 17, [](int x, int y) { return grey(noise(x, y, 8)); });
        const std::optional<double> portable = ComputeSsimWithKernelForTesting(SsimKernel::Portable, *a, *b);
        const std::optional<double> wide = ComputeSsimWithKernelForTesting(SsimKernel::Avx2Fma, *a, *b);
        ASSERT_TRUE(portable.has_value());
        ASSERT_TRUE(wide.has_value());
        EXPECT_NEAR(*wide, *portable, 1e-13);
    }
}

TEST(Ssim, RefusesWhatItCannotScore)
{
    struct Sizes {
        const char* szName;
        int nSourceWidth, nSourceHeight, nResultWidth, nResultHeight;
    };
    // The undersized rows use equal sizes on both sides and the unequal rows are large enough, so
    // each row can be refused for one reason only.
    const Sizes table[] = {
        {"10x10 below the window", 10, 10, 10, 10},
        {"narrow", 10, 40, 10, 40},
        {"short", 40, 10, 40, 10},
        {"widths differ", 40, 30, 41, 30},
        {"heights differ", 40, 30, 40, 31},
    };
    for (const Sizes& s : table) {
        SCOPED_TRACE(s.szName);
        const auto a = picture(s.nSourceWidth, s.nSourceHeight, textured);
        const auto b = picture(s.nResultWidth, s.nResultHeight, textured);
        EXPECT_FALSE(ComputeSsim(*a, *b).has_value());
    }
    // Two empty pictures have matching sizes, so comparing sizes alone would let them through.
    const CDib empty;
    EXPECT_FALSE(ComputeSsim(empty, empty).has_value());
}

// Each row's sum is made the same way whichever band holds it, and the rows are
// added in order, so the split cannot change a bit of the figure.
TEST_P(SsimKernelTest, BandsOfRowsScoreAsOne)
{
    struct Size {
        const char* szName;
        int nWidth, nHeight;
    };
    // Window rows are height - 10: 37 gives 27, which two threads cannot halve, and 11 gives one,
    // leaving threads without a row.
    const Size table[] = {
        {"27 window rows, split unevenly", 64, 37},
        {"two window rows", 40, 12},
        {"one window row, fewer than the threads", 30, 11},
        {"three column strips", 1101, 29},
    };
    for (const Size& s : table) {
        SCOPED_TRACE(s.szName);
        const auto a = picture(s.nWidth, s.nHeight, textured);
        const auto b = picture(s.nWidth, s.nHeight, [](int x, int y) {
            const QRgb c = textured(x, y);
            return qRgb(clamp8(qRed(c) + noise(x, y, 7) % 41 - 20), qGreen(c), qBlue(c));
        });
        const std::optional<double> one = ssim(*a, *b, 1);
        ASSERT_TRUE(one.has_value());
        for (int nThreads : {2, 3}) {
            SCOPED_TRACE(nThreads);
            // Compares the optionals with exact equality, so an empty result fails too and no
            // rounding difference is tolerated.
            EXPECT_EQ(ssim(*a, *b, nThreads), one);
        }
    }
}

TEST(Ssim, StopsWhenCancelled)
{
    const auto a = picture(64, 64, textured), b = picture(64, 64, [](int x, int y) { return grey(noise(x, y, 6)); });
    for (int nThreads : {1, 2}) {
        SCOPED_TRACE(nThreads);
        // Raised before the call, so the refusal does not depend on timing. Lowering it and
        // scoring the same pictures again shows that the flag alone caused the refusal.
        std::atomic<bool> bCancel{true};
        EXPECT_FALSE(ComputeSsim(*a, *b, &bCancel, nThreads).has_value());
        bCancel = false;
        EXPECT_TRUE(ComputeSsim(*a, *b, &bCancel, nThreads).has_value());
    }
}

// A few rows' worth of doubles, never a plane of the picture's size.
TEST(Ssim, WorkingMemoryIsRowBands)
{
    if (!CLargestAllocation::IsWatching())
        GTEST_SKIP() << "allocations are watched in sanitizer builds only";
    const auto a = picture(1500, 1000, textured), b = picture(1500, 1000, [](int x, int y) { return textured(y, x); });
    // Created after the pictures, so that their own pixel buffers are not counted.
    CLargestAllocation largest;
    ASSERT_TRUE(ComputeSsim(*a, *b).has_value());
    // The limit is a tenth of a full plane of doubles: 1,200,000 bytes, or 100 rows of 12,000
    // bytes each.
    EXPECT_LT(largest.Largest(), 1500u * 1000u * sizeof(double) / 10);
}

TEST(Ssim, LumaIsBt601OfTopDownRows)
{
    // The pure colours isolate one weight each; the mixed one shows that the three are summed.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(10, 20, 30)};
    const auto dib = picture(4, 2, [&](int x, int y) { return y == 0 ? colours[x] : grey(0); });
    double luma[4];
    ComputeLumaRow(*dib, 0, luma);
    EXPECT_DOUBLE_EQ(luma[0], 0.299 * 255);
    EXPECT_DOUBLE_EQ(luma[1], 0.587 * 255);
    EXPECT_DOUBLE_EQ(luma[2], 0.114 * 255);
    EXPECT_DOUBLE_EQ(luma[3], 0.299 * 10 + 0.587 * 20 + 0.114 * 30);
    // The second row is black, so a reader that counted rows from the bottom would swap the two
    // results and fail both checks.
    ComputeLumaRow(*dib, 1, luma);
    EXPECT_EQ(luma[0], 0.0);
}

// Writes each case's luma planes, top row first, as raw doubles for
// ssim_reference.py. Run with --gtest_also_run_disabled_tests and
// VLM_SSIM_DUMP_DIR set to an existing folder.
TEST(Ssim, DISABLED_DumpLumaPlanes)
{
    const QString strDir = qEnvironmentVariable("VLM_SSIM_DUMP_DIR");
    ASSERT_FALSE(strDir.isEmpty());
    QFile list(strDir + "/cases.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const SsimCase& c : ssimCases()) {
        const Pair pair = c.make();
        const int nWidth = pair.source->GetWidth(), nHeight = pair.source->GetHeight();
        // The plane files carry no header, so their reader needs the width and height from this
        // line.
        list.write(QString("%1 %2 %3\n").arg(c.szName).arg(nWidth).arg(nHeight).toUtf8());
        const CDib* sides[] = {pair.source.get(), pair.result.get()};
        for (int i = 0; i < 2; ++i) {
            // The suffix is 0 for the source and 1 for the result.
            QFile plane(strDir + QString("/%1.%2.f64").arg(c.szName).arg(i));
            ASSERT_TRUE(plane.open(QIODevice::WriteOnly | QIODevice::Truncate));
            std::vector<double> row(static_cast<size_t>(nWidth));
            for (int y = 0; y < nHeight; ++y) {
                ComputeLumaRow(*sides[i], y, row.data());
                // Appends the row in the machine's own byte order with no padding: a 160x120 case
                // gives 19,200 doubles, or 153,600 bytes.
                plane.write(reinterpret_cast<const char*>(row.data()), qint64(row.size() * sizeof(double)));
            }
        }
    }
}

}  // namespace
