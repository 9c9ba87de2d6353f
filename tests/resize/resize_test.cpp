// The Lanczos-3 kernel, the resampler against ImageMagick's, and the
// output-size rule.
#include "resize/lanczos.h"
#include "resize/output_size.h"
#include "resize/resize_dib.h"
#include "resize/resize_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <numeric>

namespace {

// Published values: sinc(x) sinc(x/3), zero at every nonzero integer.
TEST(Lanczos, KernelValues)
{
    struct Case {
        double x;
        double expected;
    };
    // At 1.5 the product is -0.2122 * 0.6366 = -0.1351. At 2.999 the kernel is about 1e-7, zero
    // within the tolerance, and from 3 outwards it is cut off, hence 0 at 7. The negative
    // arguments check that it is symmetric.
    const Case kCases[] = {
        {0.0, 1.0},         {0.25, 0.8900670},  {0.5, 0.6079271},  {1.0, 0.0},
        {1.5, -0.1350949},  {2.0, 0.0},         {2.5, 0.0243171},  {2.999, 0.0},
        {3.0, 0.0},         {-1.5, -0.1350949}, {-0.5, 0.6079271}, {7.0, 0.0},
    };
    for (const Case& c : kCases)
        EXPECT_NEAR(Lanczos3(c.x), c.expected, 1e-6) << c.x;
}

TEST(Lanczos, TapsSumToOneAndStayInside)
{
    struct Case {
        int nSrc, nDst;
    };
    // Covers strong and slight reductions, enlargements, a single output sample, a single source
    // sample and equal sizes.
    const Case kCases[] = {{6000, 2048}, {37, 11}, {11, 37}, {5, 1}, {1, 9}, {100, 99}, {3, 3}};
    for (const Case& c : kCases) {
        const ResampleTaps taps = BuildResampleTaps(c.nSrc, c.nDst);
        for (int i = 0; i < c.nDst; ++i) {
            // The weights of all outputs lie in one array: output i owns m_count[i] of them from
            // m_offset[i] on, and they apply to the source samples from m_first[i] on.
            const float* w = taps.m_weights.data() + taps.m_offset[size_t(i)];
            const int n = taps.m_count[size_t(i)];
            // A sum other than 1 would brighten or darken flat areas. It has to hold near the
            // borders too, where part of the kernel falls outside the source.
            EXPECT_NEAR(std::accumulate(w, w + n, 0.0), 1.0, 1e-6) << c.nSrc << "->" << c.nDst << " at " << i;
            EXPECT_GE(taps.m_first[size_t(i)], 0);
            // The first sample plus the count is one past the last sample read, so it may equal
            // nSrc.
            EXPECT_LE(taps.m_first[size_t(i)] + n, c.nSrc);
        }
    }
    // Reducing 3:1 stretches the kernel to six source samples a side: the
    // centre of output 50 is 151.5, so samples 143 to 159 (the ends weigh 0).
    const ResampleTaps taps = BuildResampleTaps(300, 100);
    // The centre of output 50 is 50.5 * 3 = 151.5, the middle of sample 151. The kernel's reach of
    // 3 becomes 9 source samples, to 142 and 160, where it is zero; that leaves 143 to 159, which
    // is 17 taps.
    EXPECT_EQ(taps.m_count[50], 17);
    EXPECT_EQ(taps.m_first[50], 143);
}

// Compares the three colour channels of each pixel and ignores row padding. On false, pWhere tells
// the first difference in scan order, with channel 0 being blue; on true it is left as it was.
bool samePixels(const CDib& a, const CDib& b, int nTolerance, QString* pWhere)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) {
        *pWhere = QStringLiteral("size");
        return false;
    }
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(a.GetPixelAddress(x, y)[c] - b.GetPixelAddress(x, y)[c]) > nTolerance) {
                    *pWhere = QStringLiteral("(%1, %2) channel %3: %4 against %5")
                                  .arg(x).arg(y).arg(c)
                                  .arg(a.GetPixelAddress(x, y)[c]).arg(b.GetPixelAddress(x, y)[c]);
                    return false;
                }
    return true;
}

// At equal sizes each output centre falls on a source sample, where the kernel is 1, and its
// neighbours lie at whole distances, where it is 0. So no tolerance is given.
TEST(ResizeDib, SameSizeGivesThePictureBack)
{
    auto src = MakeResizeSource(41, 29);
    CDib out;
    ASSERT_EQ(ResizeDib(*src, 41, 29, out), EResizeResult::Done);
    QString strWhere;
    EXPECT_TRUE(samePixels(out, *src, 0, &strWhere)) << strWhere.toStdString();
}

// Every code value survives the round through linear light, whatever the
// reduction: the weights sum to 1 and the way back is exact.
TEST(ResizeDib, FlatStaysFlatToTheCodeValue)
{
    struct Size {
        int nW, nH, nToW, nToH;
    };
    // Reduces both axes, enlarges both, shrinks to a single pixel, and changes the height alone.
    const Size kSizes[] = {{97, 61, 31, 20}, {20, 13, 57, 37}, {64, 64, 1, 1}, {9, 300, 9, 7}};
    for (int v = 0; v < 256; v += 1) {
        for (const Size& s : kSizes) {
            // Blue v and green 255 - v add up to an odd number and so always differ, which lets a
            // mix-up of these two channels show. For v = 200 the colour is 200, 55, 100.
            auto src = MakeFlatPicture(s.nW, s.nH, uint8_t(v), uint8_t(255 - v), uint8_t(v / 2));
            CDib out;
            ASSERT_EQ(ResizeDib(*src, s.nToW, s.nToH, out), EResizeResult::Done);
            auto expected = MakeFlatPicture(s.nToW, s.nToH, uint8_t(v), uint8_t(255 - v), uint8_t(v / 2));
            QString strWhere;
            ASSERT_TRUE(samePixels(out, *expected, 0, &strWhere)) << v << " " << s.nW << "x" << s.nH << " -> "
                                                                  << s.nToW << "x" << s.nToH << ": "
                                                                  << strWhere.toStdString();
            // Row padding stays zero: it goes into what is compared and saved.
            const uint64_t nRow = uint64_t(s.nToW) * 3;
            // A row of 31 pixels takes 93 bytes and is padded to 96, so bytes 93 to 95 are checked
            // here.
            for (int y = 0; y < s.nToH; ++y)
                for (uint64_t i = nRow; i < out.GetStride(); ++i)
                    ASSERT_EQ(out.GetBits()[uint64_t(y) * out.GetStride() + i], 0);
        }
    }
}

// The reference: ImageMagick 6.9 (Q16, no HDRI) with -colorspace RGB -filter
// Lanczos -resize WxH! -colorspace sRGB, written by resize_reference.sh. Its
// linear light is 16-bit integers, and its way there and back alone takes a
// code value off some pixels (90 comes back as 89): so one code value either
// way. The source keeps every ringing inside 0 to 1 in linear light, since it
// clamps between its two passes where we keep floats.
struct ReferenceCase {
    // The name alone picks the source file that DumpSources writes, while the picture is made from
    // nSrcW and nSrcH. Cases with the same name must therefore share the same source size.
    const char* pszName;
    int nSrcW, nSrcH, nW, nH;
};
const ReferenceCase kReferenceCases[] = {
    {"mixed", 67, 45, 23, 15},   // about 3:1 both ways
    {"mixed", 67, 45, 40, 27},   // a ratio that is no fraction of small numbers
    {"mixed", 67, 45, 101, 68},  // enlarging
    {"mixed", 67, 45, 30, 45},   // one axis only
    {"mixed", 67, 45, 7, 5},     // the kernel wider than half the picture
};

QString referenceDir()
{
    // The build has to define the macro as a string literal, since QStringLiteral takes nothing
    // else.
    return QStringLiteral(VLM_RESIZE_DATA_DIR);
}

TEST(ResizeReference, MatchesImageMagick)
{
    for (const ReferenceCase& c : kReferenceCases) {
        // The first case reads mixed.23x15.ppm.
        const QString strName = QStringLiteral("%1.%2x%3.ppm").arg(QLatin1String(c.pszName)).arg(c.nW).arg(c.nH);
        auto expected = ReadPpm(referenceDir() + u'/' + strName);
        // ReadPpm gives null for a file that is absent or malformed, so this has to stop the test
        // before expected is dereferenced.
        ASSERT_TRUE(expected) << strName.toStdString();
        auto src = MakeResizeSource(c.nSrcW, c.nSrcH);
        CDib out;
        ASSERT_EQ(ResizeDib(*src, c.nW, c.nH, out), EResizeResult::Done);
        QString strWhere;
        EXPECT_TRUE(samePixels(out, *expected, 1, &strWhere)) << strName.toStdString() << " " << strWhere.toStdString();
    }
}

// Writes the sources and cases.txt for resize_reference.sh. Run with
// --gtest_also_run_disabled_tests --gtest_filter=*DumpSources, folder in VLM_DUMP_DIR.
TEST(ResizeReference, DISABLED_DumpSources)
{
    const QString strDir = qEnvironmentVariable("VLM_DUMP_DIR");
    ASSERT_FALSE(strDir.isEmpty());
    QFile cases(strDir + QStringLiteral("/cases.txt"));
    ASSERT_TRUE(cases.open(QIODevice::WriteOnly));
    for (const ReferenceCase& c : kReferenceCases) {
        auto src = MakeResizeSource(c.nSrcW, c.nSrcH);
        // Cases that share a name write the same file again with the same pixels.
        ASSERT_TRUE(WritePpm(*src, strDir + u'/' + QLatin1String(c.pszName) + QStringLiteral(".ppm")));
        // One line for each case, such as "mixed 23 15": the source's name, then the width and
        // height to resize to.
        cases.write(QByteArray(c.pszName) + ' ' + QByteArray::number(c.nW) + ' ' + QByteArray::number(c.nH) + '\n');
    }
}

TEST(ResizeDib, CancelLeavesTheOutputAlone)
{
    auto src = MakeResizeSource(300, 200);
    CDib out;
    ASSERT_EQ(ResizeDib(*src, 10, 10, out), EResizeResult::Done);
    // The flag is set before the call, so the outcome does not depend on timing.
    const std::atomic<bool> bCancel{true};
    EXPECT_EQ(ResizeDib(*src, 100, 66, out, &bCancel), EResizeResult::Cancelled);
    // The first resize left a picture 10 wide and the cancelled one would have made it 100 wide,
    // so a width of 10 shows that the earlier result is still there.
    EXPECT_EQ(out.GetWidth(), 10);
}

TEST(ResizeDib, RefusesSizesOutsideJpeg)
{
    auto src = MakeResizeSource(30, 20);
    CDib out;
    EXPECT_EQ(ResizeDib(*src, 0, 10, out), EResizeResult::BadInput);
    // 65501 is one more than the longest side allowed. As out was never filled, it must still be
    // empty after both refusals.
    EXPECT_EQ(ResizeDib(*src, 10, 65501, out), EResizeResult::BadInput);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(OutputSize, TargetForSource)
{
    struct Case {
        const char* pszName;
        OutputSize size;
        QSize source, expected;
    };
    // Results are rounded and held between 1 and 65500. A long edge of 2048 turns 4000 into
    // 1365.33, so 1365; 50 percent of 6001 is 3000.5, so 3001; 10 rows at 800/60000 would be 0.13,
    // so 1. A 0 in Exact leaves that side to the aspect ratio: 65500 rows would need 98250
    // columns, which are held at 65500 while the height stays.
    const Case kCases[] = {
        {"original", OutputSize::Original(), {6000, 4000}, {6000, 4000}},
        {"long edge landscape", OutputSize::LongEdge(2048), {6000, 4000}, {2048, 1365}},
        {"long edge portrait", OutputSize::LongEdge(2048), {4000, 6000}, {1365, 2048}},
        {"long edge never enlarges", OutputSize::LongEdge(3840), {2000, 1000}, {2000, 1000}},
        {"long edge equal", OutputSize::LongEdge(800), {800, 600}, {800, 600}},
        {"long edge thin keeps a pixel", OutputSize::LongEdge(800), {60000, 10}, {800, 1}},
        {"percent", OutputSize::Percent(50), {6001, 4001}, {3001, 2001}},
        {"percent tiny", OutputSize::Percent(1), {50, 50}, {1, 1}},
        {"exact", OutputSize::Exact(640, 640), {6000, 4000}, {640, 640}},
        {"exact enlarges", OutputSize::Exact(300, 200), {30, 20}, {300, 200}},
        {"width keeps aspect", OutputSize::Exact(2048, 0), {6000, 4000}, {2048, 1365}},
        {"height keeps aspect", OutputSize::Exact(0, 1000), {6000, 4000}, {1500, 1000}},
        {"aspect stays within jpeg", OutputSize::Exact(0, 65500), {6000, 4000}, {65500, 65500}},
        {"empty source", OutputSize::LongEdge(800), {0, 0}, {0, 0}},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.size.TargetFor(c.source), c.expected) << c.pszName;
}

TEST(OutputSize, ParseAndFormat)
{
    struct Case {
        const char* pszText;
        std::optional<OutputSize> expected;
        EOutputSizeError eError;
    };
    using E = EOutputSizeError;
    // A side left out, as in "2048x", becomes the 0 that Exact works out from the aspect ratio,
    // but a typed 0 is a Range error, so "0x100" is refused and not read as hexadecimal. "100%"
    // becomes Original. 65501 is out of range, while the eleven-digit number counts as a Syntax
    // error.
    const Case kCases[] = {
        {"", OutputSize::Original(), E::None},
        {"  2048 ", OutputSize::LongEdge(2048), E::None},
        {"50%", OutputSize::Percent(50), E::None},
        {"50 ％", OutputSize::Percent(50), E::None},
        {"100%", OutputSize::Original(), E::None},
        {"2048x1365", OutputSize::Exact(2048, 1365), E::None},
        {"2048 × 1365", OutputSize::Exact(2048, 1365), E::None},
        {"2048*1365", OutputSize::Exact(2048, 1365), E::None},
        {"2048x", OutputSize::Exact(2048, 0), E::None},
        {"X1365", OutputSize::Exact(0, 1365), E::None},
        {"65500", OutputSize::LongEdge(65500), E::None},
        {"0", std::nullopt, E::Range},
        {"65501", std::nullopt, E::Range},
        {"99999999999", std::nullopt, E::Syntax},
        {"0x100", std::nullopt, E::Range},
        {"100x65501", std::nullopt, E::Range},
        {"abc", std::nullopt, E::Syntax},
        {"20 48", std::nullopt, E::Syntax},
        {"-5", std::nullopt, E::Syntax},
        {"2048.5", std::nullopt, E::Syntax},
        {"x", std::nullopt, E::Syntax},
        {"1x2x3", std::nullopt, E::Syntax},
        {"101%", std::nullopt, E::Percent},
        {"0%", std::nullopt, E::Percent},
        {"a%", std::nullopt, E::Syntax},
    };
    for (const Case& c : kCases) {
        EOutputSizeError eError = E::None;
        const auto parsed = ParseOutputSize(QString::fromUtf8(c.pszText), &eError);
        EXPECT_EQ(parsed, c.expected) << c.pszText;
        EXPECT_EQ(eError, c.eError) << c.pszText;
        if (parsed) {
            // The formatted text need not be what was typed, as three spellings of 2048 by 1365
            // show; it only has to parse back to the same size.
            EXPECT_EQ(ParseOutputSize(FormatOutputSize(*parsed)), parsed) << c.pszText;
        }
    }
}

}  // namespace
