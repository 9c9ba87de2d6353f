#include "metrics/butteraugli.h"
#include "metrics/butteraugli_map.h"

#include "codec/jpeg_codec.h"
#include "platform/mem_file.h"
#include "metric_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

// Names the path in test names and messages.
void PrintTo(SimdPath path, std::ostream* pStream)
{
    *pStream << (path == SimdPath::Avx2 ? "Avx2" : "Portable");
}

namespace {

using namespace metric_fixtures;

// Smooth noise: bilinear between hashed lattice values nCell pixels apart.
double valueNoise(double x, double y, int nCell, uint32_t seed)
{
    const double fx = x / nCell, fy = y / nCell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    const auto at = [&](int i, int j) { return double(hash(uint32_t(ix + i), uint32_t(iy + j), seed) & 0xFFFF) / 65535; };
    const double top = at(0, 0) * (1 - tx) + at(1, 0) * tx;
    const double bottom = at(0, 1) * (1 - tx) + at(1, 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

// Something like a photograph of a landscape: a sky gradient over hills whose
// outline and texture come from octaves of smooth noise, foliage grain, and
// sensor noise.
QRgb landscape(int x, int y)
{
    double relief = 0;
    for (int octave = 0, nCell = 64; octave < 5; ++octave, nCell /= 2)
        relief += valueNoise(x, 0, nCell, 11 + uint32_t(octave)) * (32.0 / (1 << octave));
    const double horizon = 40 + relief;
    const double grain = int(hash(uint32_t(x), uint32_t(y), 5) % 9) - 4;
    if (y < horizon) {
        const double cloud = valueNoise(x, y * 2, 24, 3) * 40;
        return qRgb(clamp8(90 + y + cloud + grain), clamp8(140 + y * 0.8 + cloud + grain), clamp8(230 + cloud * 0.3 + grain));
    }
    double texture = 0;
    for (int octave = 0, nCell = 16; octave < 4; ++octave, nCell /= 2)
        texture += valueNoise(x, y, nCell, 21 + uint32_t(octave)) * (60.0 / (1 << octave));
    const double shade = (y - horizon) * 0.6;
    return qRgb(clamp8(40 + texture * 0.7 - shade * 0.2 + grain), clamp8(70 + texture - shade * 0.3 + grain),
                clamp8(30 + texture * 0.4 + grain));
}

Pair twoPictures(int nWidth, int nHeight, const PixelFn& a, const PixelFn& b)
{
    return Pair{picture(nWidth, nHeight, a), picture(nWidth, nHeight, b)};
}

struct DistanceCase {
    const char* szName;
    std::function<Pair()> make;
    double expected;  // printed by the reference tool; see butteraugli_reference.sh
};

std::vector<DistanceCase> distanceCases()
{
    return {
        {"landscape_jpeg_q30", [] { return withJpeg(256, 192, landscape, 30); }, 4.641911},
        {"landscape_jpeg_q60", [] { return withJpeg(256, 192, landscape, 60); }, 3.209493},
        {"landscape_jpeg_q90", [] { return withJpeg(256, 192, landscape, 90); }, 1.489893},
        {"landscape_jpeg_q98", [] { return withJpeg(256, 192, landscape, 98); }, 0.649891},
        {"landscape_shifted_1px", [] {
             return twoPictures(160, 120, landscape, [](int x, int y) { return landscape(x + 1, y); });
         }, 5.977835},
        {"textured_jpeg_q30", [] { return withJpeg(160, 120, textured, 30); }, 9.485089},
        {"textured_jpeg_q90", [] { return withJpeg(160, 120, textured, 90); }, 5.294005},
        {"flat_100_vs_140", [] { return twoPictures(32, 32, [](int, int) { return grey(100); },
                                                    [](int, int) { return grey(140); }); }, 75.189064},
        {"gradient_tinted", [] {
             return twoPictures(64, 40, [](int x, int y) { return qRgb(clamp8(x * 4), clamp8(y * 6), 128); },
                                [](int x, int y) { return qRgb(clamp8(x * 4 + 3), clamp8(y * 6), 120); });
         }, 6.254465},
        {"edge_moved_1px", [] {
             return twoPictures(48, 48, [](int x, int) { return grey(x < 24 ? 20 : 230); },
                                [](int x, int) { return grey(x < 25 ? 20 : 230); });
         }, 17.960684},
        {"odd_37x29_colour_noise", [] {
             return twoPictures(37, 29, textured, [](int x, int y) {
                 const QRgb c = textured(x, y);
                 const int d = int(hash(uint32_t(x), uint32_t(y), 3) % 21) - 10;
                 return qRgb(clamp8(qRed(c) + d), qGreen(c), clamp8(qBlue(c) - d));
             });
         }, 0.951131},
        {"narrowest_8x40", [] {
             return twoPictures(8, 40, textured, [](int x, int y) { return textured(x + 2, y + 1); });
         }, 5.788418},
        {"smallest_11x8", [] {
             return twoPictures(11, 8, textured, [](int x, int y) { return textured(x + 2, y + 1); });
         }, 4.143226},
    };
}

// The tool prints six decimals, so its figures carry up to 5e-7 of rounding.
// Our arithmetic follows its float and double steps, but sums run in another
// order in places (the block spectra, the blurs' parallel parts), which moves
// the maximum of the map by a few units of float precision at most.
constexpr double kRelativeTolerance = 2e-6;

double tolerance(double expected)
{
    return 5e-7 + kRelativeTolerance * expected;
}

// Each instruction set's path is held to the reference figures and to its own
// figure for every split of the work.
class ButteraugliOnPath : public testing::TestWithParam<SimdPath> {
protected:
    void SetUp() override
    {
        if (GetParam() == SimdPath::Avx2 && BestSimdPath() != SimdPath::Avx2)
            GTEST_SKIP() << "this processor lacks AVX2 or FMA";
    }
};

TEST_P(ButteraugliOnPath, MatchesReferenceFigures)
{
    for (const DistanceCase& c : distanceCases()) {
        SCOPED_TRACE(c.szName);
        const Pair pair = c.make();
        const std::optional<double> distance =
            ComputeButteraugliInBands(*pair.source, *pair.result, nullptr, 1, 0, GetParam());
        ASSERT_TRUE(distance.has_value());
        EXPECT_NEAR(*distance, c.expected, tolerance(c.expected));
        if (GetParam() != SimdPath::Portable) {
            // Vector steps repeat the portable ones in their order: a stray
            // lane shows here even where it stays inside the tolerance.
            EXPECT_EQ(distance, ComputeButteraugliInBands(*pair.source, *pair.result, nullptr, 1, 0, SimdPath::Portable));
        }
    }
}

TEST(Butteraugli, IdenticalPicturesScoreZero)
{
    const auto a = picture(64, 48, landscape), b = picture(64, 48, landscape);
    EXPECT_EQ(ComputeButteraugli(*a, *b), 0.0);
    EXPECT_EQ(ComputeButteraugli(*a, *a), 0.0);
}

// Every stage splits its work into independent chunks, and each band of rows
// computes its margins afresh, so the figure is the same bit for bit. The
// picture is many times the widest blur's reach tall, so small bands start and
// end far from its borders as well as at them.
TEST_P(ButteraugliOnPath, SameFigureForAnyThreadsAndBands)
{
    struct Split {
        const char* szName;
        int nThreads, nBandRows;
    };
    const Split table[] = {
        {"2 threads", 2, 0},
        {"5 threads", 5, 0},
        {"16 threads", 16, 0},
        {"bands of one block row", 1, 3},
        {"bands of 10 rows, 2 threads", 2, 10},
        {"bands of 48 rows", 1, 48},
        {"bands of 100 rows", 1, 100},
    };
    const Pair pair = withJpeg(203, 157, landscape, 50);
    const std::optional<double> whole =
        ComputeButteraugliInBands(*pair.source, *pair.result, nullptr, 1, 1 << 20, GetParam());
    ASSERT_TRUE(whole.has_value());
    if (GetParam() == BestSimdPath()) {
        EXPECT_EQ(ComputeButteraugli(*pair.source, *pair.result), whole);
    }
    for (const Split& split : table) {
        SCOPED_TRACE(split.szName);
        EXPECT_EQ(ComputeButteraugliInBands(*pair.source, *pair.result, nullptr, split.nThreads, split.nBandRows,
                                            GetParam()),
                  whole);
    }
}

INSTANTIATE_TEST_SUITE_P(, ButteraugliOnPath, testing::Values(SimdPath::Portable, SimdPath::Avx2),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                             return testing::PrintToString(info.param);
                         });

TEST(Butteraugli, RefusesWhatItCannotScore)
{
    struct Sizes {
        const char* szName;
        int nSourceWidth, nSourceHeight, nResultWidth, nResultHeight;
    };
    const Sizes table[] = {
        {"7 wide", 7, 40, 7, 40},
        {"7 high", 40, 7, 40, 7},
        {"10x10: no edge pair fits", 10, 10, 10, 10},
        {"widths differ", 40, 30, 41, 30},
        {"heights differ", 40, 30, 40, 31},
    };
    for (const Sizes& s : table) {
        SCOPED_TRACE(s.szName);
        const auto a = picture(s.nSourceWidth, s.nSourceHeight, textured);
        const auto b = picture(s.nResultWidth, s.nResultHeight, textured);
        EXPECT_FALSE(ComputeButteraugli(*a, *b).has_value());
    }
    const CDib empty;
    EXPECT_FALSE(ComputeButteraugli(empty, empty).has_value());

    const auto a = picture(40, 30, textured), b = picture(40, 30, textured);
    CDib grey8;
    ASSERT_TRUE(grey8.CreateFromPackedDib(b->GetInfo(), b->GetBits()));
    ASSERT_TRUE(grey8.ConvertTo(8));
    EXPECT_FALSE(ComputeButteraugli(*a, grey8).has_value());
    EXPECT_FALSE(ComputeButteraugli(grey8, *a).has_value());
}

TEST(Butteraugli, StopsWhenCancelled)
{
    const auto a = picture(64, 64, textured), b = picture(64, 64, landscape);
    std::atomic<bool> bCancel{true};
    EXPECT_FALSE(ComputeButteraugli(*a, *b, &bCancel).has_value());
    EXPECT_FALSE(ComputeButteraugli(*a, *b, &bCancel, 2).has_value());
    bCancel = false;
    EXPECT_TRUE(ComputeButteraugli(*a, *b, &bCancel).has_value());
}

// A flag raised while the work runs: the call returns early with nothing.
TEST(Butteraugli, StopsSoonWhenCancelledMidway)
{
    const Pair pair = withJpeg(1600, 1200, landscape, 40);  // a second or more of work
    std::atomic<bool> bCancel{false};
    std::optional<double> distance{1.0};
    std::thread worker([&] { distance = ComputeButteraugli(*pair.source, *pair.result, &bCancel, 2); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bCancel = true;
    worker.join();
    EXPECT_FALSE(distance.has_value());
}

// Writes each case's pair as <name>.a.png and <name>.b.png and the names in
// cases.txt, for butteraugli_reference.sh. Run with
// --gtest_also_run_disabled_tests and VLM_BUTTERAUGLI_DUMP_DIR set to an existing folder.
TEST(Butteraugli, DISABLED_DumpPairs)
{
    const QString strDir = qEnvironmentVariable("VLM_BUTTERAUGLI_DUMP_DIR");
    ASSERT_FALSE(strDir.isEmpty());
    QFile list(strDir + "/cases.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const DistanceCase& c : distanceCases()) {
        const Pair pair = c.make();
        list.write(QString("%1\n").arg(c.szName).toUtf8());
        const CDib* sides[] = {pair.source.get(), pair.result.get()};
        const char* szSuffix[] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            const int nWidth = sides[i]->GetWidth(), nHeight = sides[i]->GetHeight();
            const std::vector<uint32_t> pixels = Pixels24(*sides[i]);
            QImage image(nWidth, nHeight, QImage::Format_RGB32);
            for (int y = 0; y < nHeight; ++y)
                for (int x = 0; x < nWidth; ++x)
                    image.setPixel(x, y, 0xFF000000u | pixels[size_t(y) * size_t(nWidth) + size_t(x)]);
            ASSERT_TRUE(image.save(strDir + QString("/%1.%2.png").arg(c.szName, szSuffix[i])));
        }
    }
}

}  // namespace

namespace {

// The map the figure is the maximum of: the same for any split of the work,
// and its runs give the same values as one pixel at a time.
TEST(ButteraugliMap, MaximumIsTheFigureForAnySplitAndRunsMatchPixels)
{
    const Pair pair = withJpeg(101, 67, landscape, 30);
    CButteraugliMap whole, banded;
    const std::optional<double> distance =
        ComputeButteraugliInBands(*pair.source, *pair.result, nullptr, 1, 0, BestSimdPath(), &whole);
    ASSERT_TRUE(distance.has_value());
    ASSERT_EQ(ComputeButteraugliInBands(*pair.source, *pair.result, nullptr, 3, 10, BestSimdPath(), &banded),
              distance);
    ASSERT_EQ(whole.GetWidth(), 101);
    ASSERT_EQ(whole.GetHeight(), 67);
    float fMax = 0;
    int nDiffer = 0;
    for (int y = 0; y < 67; ++y) {
        for (int x = 0; x < 101; ++x) {
            fMax = std::max(fMax, whole.At(x, y));
            nDiffer += whole.At(x, y) != banded.At(x, y);
        }
    }
    EXPECT_EQ(double(fMax), *distance);
    EXPECT_EQ(nDiffer, 0);
    // The columns the blocks never reach are 0, and so is everything outside.
    EXPECT_EQ(whole.At(100, 10), 0.0f);
    EXPECT_EQ(whole.At(-1, 10), 0.0f);
    EXPECT_GT(whole.At(50, 30), 0.0f);
    // Runs of a row, read as tiles read them, give each pixel its own value.
    const CButteraugliMap::Rows rows = whole.RowsAt(31);
    for (int x0 : {0, 1, 2, 5, 7, 95, 100}) {
        const int n = 101 - x0 + 3;
        int x = x0;
        for (const CButteraugliMap::Run& run : whole.Runs(x0, n))
            for (int k = 0; k < run.nCount; ++k, ++x)
                ASSERT_EQ(CButteraugliMap::RunValue(rows, run), whole.At(x, 31)) << x0 << " at " << x;
        EXPECT_EQ(x, x0 + n);
    }
}

}  // namespace
