// The plug-ins we ship, read through the host from files the tests write.
#include "sources/susie_host.h"

#include "image/dib.h"
#include "image_files.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Colors = std::vector<uint32_t>;  // 0xRRGGBB, top row first

const QString kPluginDir = QStringLiteral(VLM_PLUGIN_DIR);

// Gives a pixel as 0xRRGGBB whatever the depth: 8-bit pixels are looked up in the color table,
// others are read as blue, green, red bytes. The coordinates are not checked here.
uint32_t colorAt(const CDib& dib, int x, int y)
{
    const uint8_t* p = dib.GetPixelAddress(x, y);
    if (dib.GetBitCount() == 8) {
        const RGBQUAD& q = dib.GetColorTable()[*p];
        return uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
    }
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Every pixel within nTolerance per channel of what was expected.
::testing::AssertionResult hasPixels(const CDib& dib, int nWidth, int nHeight, const Colors& expected,
                                     int nTolerance = 0)
{
    // The size is compared first because the loops index the expected colors by the expected width
    // and height; the caller must supply nWidth * nHeight of them.
    if (dib.GetWidth() != nWidth || dib.GetHeight() != nHeight)
        return ::testing::AssertionFailure() << "size " << dib.GetWidth() << "x" << dib.GetHeight();
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            const uint32_t got = colorAt(dib, x, y);
            const uint32_t want = expected[size_t(y) * nWidth + x];
            // Channels are compared one by one, so a difference in blue cannot carry into green.
            // With a tolerance of 1, 0x0A141E matches 0x0A151E but not 0x0A161E.
            for (int nShift : {0, 8, 16}) {
                if (std::abs(int((got >> nShift) & 0xFF) - int((want >> nShift) & 0xFF)) > nTolerance)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << "," << y << ") is " << std::hex << got << ", expected " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A file of the given bytes: inputs found by fuzzing, pictures cut short.
QString writeBytes(const QString& strPath, const QByteArray& bytes)
{
    // EXPECT is used because ASSERT only works in functions returning void. The file is flushed
    // and closed when this object goes out of scope, before the caller can use the path.
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return strPath;
}

// Takes values up to 255; gray(0x12) is 0x121212.
uint32_t gray(unsigned v)
{
    return v << 16 | v << 8 | v;
}

// A channel of straight alpha laid over white, rounded.
unsigned overWhite(unsigned v, unsigned a)
{
    return unsigned(std::lround(v * a / 255.0 + 255.0 * (255 - a) / 255.0));
}

// The red byte is not masked, so the bits above 24 must be zero. For 0xC80000 at alpha 128, red is
// 200 * 128 / 255 + 127 = 227.4 and the others 127, giving 0xE37F7F.
uint32_t rgbOverWhite(uint32_t rgb, unsigned a)
{
    return overWhite(rgb >> 16, a) << 16 | overWhite((rgb >> 8) & 0xFF, a) << 8 | overWhite(rgb & 0xFF, a);
}

// Loads the plug-ins once for the whole suite and lets the tests share that host, while each test
// gets its own directory for the files it writes.
class ShippedPlugins : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pHost = new CSusieHost;
        // The count is only stored here; AllFourAreImportFilters checks it.
        s_nLoaded = s_pHost->LoadPlugins(false, kPluginDir);
    }
    static void TearDownTestSuite()
    {
        delete s_pHost;
        s_pHost = nullptr;
    }

    // The counter is static and keeps rising across tests, so no two calls in a run give the same
    // file name, even with the same extension.
    QString NewPath(const char* pszExt)
    {
        static int s_nFile = 0;
        return m_strDir + QStringLiteral("/file%1.").arg(++s_nFile) + QLatin1String(pszExt);
    }

    static CSusieHost* s_pHost;
    static int s_nLoaded;
    // googletest builds a new fixture object for each test, so this initializer runs once per
    // test.
    QString m_strDir = MakeTempDir();
};

CSusieHost* ShippedPlugins::s_pHost = nullptr;
int ShippedPlugins::s_nLoaded = 0;

TEST_F(ShippedPlugins, AllFourAreImportFilters)
{
    EXPECT_EQ(s_nLoaded, 4);
}

// Uses a host of its own, given a null folder, to show that the plug-ins beside the executable are
// found without being told where they are. Reading a picture then proves that they work, not just
// that they were counted.
TEST_F(ShippedPlugins, ExecutablesFolderHoldsThem)
{
    // The test program sits beside the plug-ins, as the program does.
    ASSERT_EQ(QDir(QCoreApplication::applicationDirPath()).canonicalPath(), QDir(kPluginDir).canonicalPath());
    EXPECT_EQ(CSusieHost::PluginFolder(false, QString()), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    PngImage png;
    png.nWidth = 1;
    png.nHeight = 1;
    png.nColorType = PNG_COLOR_TYPE_RGB;
    png.rows = {{1, 2, 3}};
    const QString strPath = NewPath("png");
    ASSERT_TRUE(WritePng(strPath, png));
    CSusieHost host;
    EXPECT_EQ(host.LoadPlugins(false, QString()), 4);
    CDib dib;
    ASSERT_TRUE(host.LoadImage(&dib, strPath));
    EXPECT_TRUE(hasPixels(dib, 1, 1, {0x010203}));
}

// A picture to write and what the host must make of it: the bit count of the bitmap, its colors
// over white, and how far a channel may be off where blending or scaling rounds.
struct PngCase {
    const char* pszName;
    PngImage image;
    int nBitCount;
    Colors expected;
    int nTolerance;
};

// Covers the color types, depths, transparency forms and interlacing. Gray and palette pictures
// are expected as 8-bit bitmaps, even with alpha or 16-bit samples, and RGB ones as 24-bit.
std::vector<PngCase> pngCases()
{
    std::vector<PngCase> cases;
    {
        // Indices 0..5 of a 4-bit palette, entry 0 fully transparent, entry 1 half.
        PngCase c{"palette 4-bit with transparency", {}, 8, {}, 1};
        c.image.nWidth = 6;
        c.image.nHeight = 2;
        c.image.nColorType = PNG_COLOR_TYPE_PALETTE;
        c.image.nBitDepth = 4;
        c.image.palette = {{0, 0, 0}, {200, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {255, 255, 0}};
        c.image.paletteAlpha = {0, 128};
        // Two pixels share a byte, the left one in the high half: 0x01, 0x23, 0x45 are the indices
        // 0 to 5, and the second row runs backwards.
        c.image.rows = {{0x01, 0x23, 0x45}, {0x54, 0x32, 0x10}};
        // Only two alpha values are given, so entries 2 to 5 stay opaque. Entry 0 becomes white
        // and entry 1 becomes 0xE37F7F.
        const Colors pal = {0xFFFFFF, rgbOverWhite(0xC80000, 128), 0x00FF00, 0x0000FF, 0x0A141E, 0xFFFF00};
        c.expected = {pal[0], pal[1], pal[2], pal[3], pal[4], pal[5], pal[5], pal[4], pal[3], pal[2], pal[1], pal[0]};
        cases.push_back(c);
    }
    {
        PngCase c{"gray 1-bit", {}, 8, {}, 0};
        c.image.nWidth = 9;
        c.image.nHeight = 2;
        c.image.nColorType = PNG_COLOR_TYPE_GRAY;
        c.image.nBitDepth = 1;
        // Nine pixels need two bytes, the leftmost pixel in the top bit: 0xA5 is 10100101 and the
        // top bit of 0x80 is the ninth pixel. The other seven bits are padding and must not show.
        c.image.rows = {{0xA5, 0x80}, {0x0F, 0x00}};
        for (const char* pszBits : {"101001011", "000011110"})
            for (const char* p = pszBits; *p; ++p)
                c.expected.push_back(*p == '1' ? 0xFFFFFF : 0);
        cases.push_back(c);
    }
    {
        // v * 257 scales to v exactly.
        PngCase c{"gray 16-bit", {}, 8, {}, 0};
        c.image.nWidth = 3;
        c.image.nHeight = 1;
        c.image.nColorType = PNG_COLOR_TYPE_GRAY;
        c.image.nBitDepth = 16;
        c.image.rows = {{0x00, 0x00, 0x12, 0x12, 0xFF, 0xFF}};
        c.expected = {0, gray(0x12), 0xFFFFFF};
        cases.push_back(c);
    }
    {
        PngCase c{"gray with a transparent value", {}, 8, {}, 0};
        c.image.nWidth = 3;
        c.image.nHeight = 1;
        c.image.nColorType = PNG_COLOR_TYPE_GRAY;
        c.image.nTransparentGray = 50;
        // Only the exact value 50 turns white; its neighbor 51 has to stay as it is.
        c.image.rows = {{50, 0, 51}};
        c.expected = {0xFFFFFF, 0, gray(51)};
        cases.push_back(c);
    }
    {
        PngCase c{"gray and alpha", {}, 8, {}, 1};
        c.image.nWidth = 3;
        c.image.nHeight = 1;
        c.image.nColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        // Pairs of gray and alpha: 100 at alpha 0 is white, 0 at 255 is black, and 200 at 128 is
        // 227 after rounding.
        c.image.rows = {{100, 0, 0, 255, 200, 128}};
        c.expected = {0xFFFFFF, 0, gray(overWhite(200, 128))};
        cases.push_back(c);
    }
    {
        PngCase c{"RGB 16-bit", {}, 24, {}, 1};
        c.image.nWidth = 2;
        c.image.nHeight = 1;
        c.image.nColorType = PNG_COLOR_TYPE_RGB;
        c.image.nBitDepth = 16;
        // Two big-endian bytes per sample. 0xABCD is not a multiple of 257, but 43981 / 257 =
        // 171.1 still gives 0xAB, the same as keeping the high byte.
        c.image.rows = {{0xAB, 0xCD, 0x00, 0x00, 0xFF, 0xFF, 0x12, 0x12, 0x34, 0x34, 0x56, 0x56}};
        c.expected = {0xAB00FF, 0x123456};
        cases.push_back(c);
    }
    {
        PngCase c{"RGBA", {}, 24, {}, 1};
        c.image.nWidth = 3;
        c.image.nHeight = 1;
        c.image.nColorType = PNG_COLOR_TYPE_RGB_ALPHA;
        // The third pixel blends to 238, 208, 193: for red, 200 * 77 / 255 + 178 = 238.4.
        c.image.rows = {{10, 20, 30, 255, 10, 20, 30, 0, 200, 100, 50, 77}};
        c.expected = {0x0A141E, 0xFFFFFF, rgbOverWhite(0xC86432, 77)};
        cases.push_back(c);
    }
    {
        // Every pass of Adam7 holds pixels of an 11 x 9 picture.
        PngCase c{"RGB interlaced", {}, 24, {}, 0};
        c.image.nWidth = 11;
        c.image.nHeight = 9;
        c.image.nColorType = PNG_COLOR_TYPE_RGB;
        c.image.bInterlaced = true;
        for (uint32_t y = 0; y < 9; ++y) {
            std::vector<uint8_t> row;
            for (uint32_t x = 0; x < 11; ++x) {
                // Red reaches 10 * 23 = 230 and green 8 * 29 = 232, so neither spills into the
                // next channel. The colors change along both axes, which makes a misplaced pixel
                // visible.
                const uint32_t rgb = (x * 23) << 16 | (y * 29) << 8 | ((x * 7 + y * 13) & 0xFF);
                row.insert(row.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
                c.expected.push_back(rgb);
            }
            c.image.rows.push_back(row);
        }
        cases.push_back(c);
    }
    {
        PngCase c{"palette 8-bit interlaced", {}, 8, {}, 0};
        c.image.nWidth = 10;
        c.image.nHeight = 10;
        c.image.nColorType = PNG_COLOR_TYPE_PALETTE;
        c.image.bInterlaced = true;
        for (unsigned i = 0; i < 200; ++i)
            c.image.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
        for (uint32_t y = 0; y < 10; ++y) {
            std::vector<uint8_t> row;
            for (uint32_t x = 0; x < 10; ++x) {
                // Stays within the 200 palette entries. At (9, 9) the index is 324 % 200 = 124,
                // whose color is 124, 131 and 372 - 256 = 116, or 0x7C8374.
                const unsigned i = (x * 17 + y * 19) % 200;
                row.push_back(uint8_t(i));
                c.expected.push_back(i << 16 | (255 - i) << 8 | ((i * 3) & 0xFF));
            }
            c.image.rows.push_back(row);
        }
        cases.push_back(c);
    }
    return cases;
}

// Sends every case through a file and the host into a new bitmap. The trace names the failing
// case; a failed ASSERT ends the test, so later cases are not tried.
TEST_F(ShippedPlugins, Png)
{
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = NewPath("png");
        ASSERT_TRUE(WritePng(strPath, c.image));
        CDib dib;
        ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath));
        EXPECT_EQ(dib.GetBitCount(), c.nBitCount);
        EXPECT_TRUE(hasPixels(dib, int(c.image.nWidth), int(c.image.nHeight), c.expected, c.nTolerance));
    }
}

// Runs the TIFF color models through the host: RGB, CMYK, 16-bit gray and palette. Unlike the PNG
// test it leaves the bit count unchecked, and it allows a difference of 1 in all cases.
TEST_F(ShippedPlugins, Tiff)
{
    struct Case {
        const char* pszName;
        TiffImage image;
        Colors expected;
    };
    std::vector<Case> cases;
    {
        Case c{"RGB", {}, {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}};
        c.image.nWidth = 3;
        c.image.nHeight = 2;
        c.image.nPhotometric = PHOTOMETRIC_RGB;
        for (uint32_t rgb : c.expected)
            c.image.data.insert(c.image.data.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        cases.push_back(c);
    }
    {
        // Cyan, magenta, yellow, black, paper, and cyan half-darkened.
        Case c{"CMYK", {}, {0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000000, 0xFFFFFF, 0x008080}};
        c.image.nWidth = 6;
        c.image.nHeight = 1;
        c.image.nSamples = 4;
        c.image.nPhotometric = PHOTOMETRIC_SEPARATED;
        // Samples are amounts of ink, so all zeros is white paper. The last pixel has full cyan
        // and 127 of black: red is 0, green and blue are 255 - 127 = 128, hence 0x008080.
        c.image.data = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 127};
        cases.push_back(c);
    }
    {
        Case c{"gray 16-bit", {}, {0, gray(0x12), gray(0x80), 0xFFFFFF}};
        c.image.nWidth = 2;
        c.image.nHeight = 2;
        c.image.nSamples = 1;
        c.image.nBitsPerSample = 16;
        c.image.nPhotometric = PHOTOMETRIC_MINISBLACK;
        // Multiplying by 257 spreads 0 to 255 over the full 16-bit range: 0x80 becomes 0x8080,
        // which scales back to 0x80.
        for (uint16_t v : {0, 0x12 * 257, 0x80 * 257, 0xFFFF}) {
            // In the machine's byte order; byte by byte, since g++ 12 at -O3
            // takes a two-byte range insert for an overflow.
            uint8_t b[2];
            std::memcpy(b, &v, 2);
            c.image.data.push_back(b[0]);
            c.image.data.push_back(b[1]);
        }
        cases.push_back(c);
    }
    {
        Case c{"palette 8-bit", {}, {}};
        c.image.nWidth = 4;
        c.image.nHeight = 1;
        c.image.nSamples = 1;
        c.image.nPhotometric = PHOTOMETRIC_PALETTE;
        // An 8-bit palette takes 256 entries per channel: red from 0, green from 256, blue from
        // 512.
        c.image.colorMap.assign(3 * 256, 0);
        for (unsigned i = 0; i < 256; ++i) {
            // TIFF color maps hold 16-bit values, hence the factor 257. Index 7 gets red 7, green
            // 248 and blue 35, expected below as 0x07F823.
            c.image.colorMap[i] = uint16_t(i * 257);
            c.image.colorMap[256 + i] = uint16_t((255 - i) * 257);
            c.image.colorMap[512 + i] = uint16_t(((i * 5) & 0xFF) * 257);
        }
        for (unsigned i : {0u, 7u, 128u, 255u}) {
            c.image.data.push_back(uint8_t(i));
            c.expected.push_back(i << 16 | (255 - i) << 8 | ((i * 5) & 0xFF));
        }
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = NewPath("tif");
        ASSERT_TRUE(WriteTiff(strPath, c.image));
        CDib dib;
        ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath));
        EXPECT_TRUE(hasPixels(dib, int(c.image.nWidth), int(c.image.nHeight), c.expected, 1));
    }
}

TEST_F(ShippedPlugins, Gif)
{
    const std::vector<Rgb> colors = {{0, 0, 0}, {255, 0, 0}, {0, 128, 0}, {1, 2, 3}};
    // The same four colors as above in the form hasPixels compares, indexed by the GIF's pixel
    // values.
    const uint32_t rgb[4] = {0x000000, 0xFF0000, 0x008000, 0x010203};
    struct Case {
        const char* pszName;
        GifImage image;
    };
    std::vector<Case> cases;
    {
        // A frame 4 x 9 at (1, 1) on a 6 x 11 screen; index 3 transparent.
        Case c{"interlaced frame with a transparent index", {}};
        c.image = GifImage{6, 11, 1, 1, 4, 9, true, 3, colors, {}};
        // Each row starts one index later than the row above, 0 1 2 3 and then 1 2 3 0, so
        // neighboring rows differ and swapped ones show. Index 3, the transparent one, occurs once
        // in every row.
        for (int i = 0; i < 36; ++i)
            c.image.indices.push_back(uint8_t((i * 5 + i / 4) % 4));
        cases.push_back(c);
    }
    {
        Case c{"plain frame covering the screen", {}};
        c.image = GifImage{3, 2, 0, 0, 3, 2, false, -1, colors, {0, 1, 2, 3, 2, 1}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const GifImage& g = c.image;
        // Starts all white: the screen around the frame and the transparent pixels must come out
        // white, not as a palette color.
        Colors expected(size_t(g.nScreenWidth) * g.nScreenHeight, 0xFFFFFF);
        for (int y = 0; y < g.nHeight; ++y) {
            for (int x = 0; x < g.nWidth; ++x) {
                const int nIndex = g.indices[size_t(y) * g.nWidth + x];
                // Shifts frame coordinates to screen coordinates: in the first case the frame's
                // top left pixel is entry (1 + 0) * 6 + 1 + 0 = 7.
                if (nIndex != g.nTransparent)
                    expected[size_t(g.nTop + y) * g.nScreenWidth + g.nLeft + x] = rgb[nIndex];
            }
        }
        const QString strPath = NewPath("gif");
        ASSERT_TRUE(WriteGif(strPath, g));
        CDib dib;
        ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath));
        EXPECT_TRUE(hasPixels(dib, g.nScreenWidth, g.nScreenHeight, expected));
    }
}

TEST_F(ShippedPlugins, WebpLossless)
{
    const int nWidth = 5;
    const int nHeight = 3;
    std::vector<uint8_t> bgra;
    Colors opaque;
    Colors blended;
    for (int i = 0; i < nWidth * nHeight; ++i) {
        // With i up to 14 the channels stay within a byte: red ends at 238, green falls to 129,
        // and blue wraps, 434 % 256 = 178.
        const uint32_t rgb = uint32_t(i * 17) << 16 | uint32_t(255 - i * 9) << 8 | uint32_t(i * 31 % 256);
        // Cycles through opaque, fully transparent and partly transparent pixels.
        const unsigned a = i % 3 == 0 ? 255 : i % 3 == 1 ? 0 : 100;
        bgra.insert(bgra.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), uint8_t(a)});
        opaque.push_back(rgb);
        // Where alpha is 0 the result is white whatever the color was. That matters because
        // libwebp's simple lossless encoder may change the color of fully transparent pixels.
        blended.push_back(rgbOverWhite(rgb, a));
    }
    // The same pixels are written without and with their alpha. The opaque picture must match
    // exactly, as nothing is blended; the other may be off by 1 from rounding.
    for (bool bAlpha : {false, true}) {
        SCOPED_TRACE(bAlpha ? "with alpha" : "opaque");
        const QString strPath = NewPath("webp");
        ASSERT_TRUE(WriteWebpLossless(strPath, nWidth, nHeight, bgra, bAlpha));
        CDib dib;
        ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath));
        EXPECT_EQ(dib.GetBitCount(), 24);
        EXPECT_TRUE(hasPixels(dib, nWidth, nHeight, bAlpha ? blended : opaque, bAlpha ? 1 : 0));
    }
}

TEST_F(ShippedPlugins, WebpAnimationOpensOnItsFirstFrame)
{
    const int nWidth = 3;
    const int nHeight = 2;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    Colors expected;
    for (int i = 0; i < nWidth * nHeight; ++i) {
        const uint32_t rgb = uint32_t(40 * i) << 16 | 0x8000 | uint32_t(200 - 30 * i);
        // Pixel 1 is fully transparent and pixel 4 half, so the test also shows that the first
        // frame is laid over white and not over another frame.
        const unsigned a = i == 1 ? 0 : i == 4 ? 128 : 255;
        first.insert(first.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), uint8_t(a)});
        // The second frame is solid opaque red, a color absent from the first, so showing the
        // wrong frame or a mix of both fails the comparison.
        second.insert(second.end(), {0, 0, 255, 255});
        expected.push_back(rgbOverWhite(rgb, a));
    }
    const QString strPath = NewPath("webp");
    ASSERT_TRUE(WriteWebpAnimation(strPath, nWidth, nHeight, {first, second}));
    CDib dib;
    ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath));
    EXPECT_TRUE(hasPixels(dib, nWidth, nHeight, expected, 1));
}

// Padding a plug-in leaves would carry stale heap bytes into the picture:
// every shipped plug-in zeroes it (malloc hands out filled memory here).
TEST_F(ShippedPlugins, RowPaddingIsZero)
{
    // With this setting glibc fills new blocks with the complement of the value, 0xA5, so padding
    // that a plug-in left unwritten would not read as zero by chance.
    mallopt(M_PERTURB, 0x5A);
    const QString strPng = NewPath("png");
    PngImage png;
    // One 24-bit pixel takes 3 bytes and rows are rounded up to 4, so even this smallest picture
    // has a padding byte in each row.
    png.nWidth = 1;
    png.nHeight = 2;
    png.nColorType = PNG_COLOR_TYPE_RGB;
    png.rows = {{1, 2, 3}, {4, 5, 6}};
    ASSERT_TRUE(WritePng(strPng, png));
    const QString strTiff = NewPath("tif");
    ASSERT_TRUE(WriteTiff(strTiff, TiffImage{1, 2, 3, 8, PHOTOMETRIC_RGB, {}, {1, 2, 3, 4, 5, 6}}));
    const QString strGif = NewPath("gif");
    ASSERT_TRUE(WriteGif(strGif, GifImage{1, 2, 0, 0, 1, 2, false, -1, {{0, 0, 0}, {9, 9, 9}}, {0, 1}}));
    const QString strWebp = NewPath("webp");
    ASSERT_TRUE(WriteWebpLossless(strWebp, 1, 2, {1, 2, 3, 255, 4, 5, 6, 128}, true));
    const std::pair<const char*, QString> files[] = {
        {"vlmpng", strPng}, {"vlmtiff", strTiff}, {"vlmgif", strGif}, {"vlmwebp", strWebp}};
    for (const auto& [pszPlugin, strPath] : files) {
        SCOPED_TRACE(pszPlugin);
        // Calls the plug-in directly instead of through the host, so that the rows can be examined
        // exactly as the plug-in left them.
        void* hModule = dlopen(QFile::encodeName(kPluginDir + '/' + pszPlugin + ".spi").constData(), RTLD_NOW);
        ASSERT_TRUE(hModule);
        const auto pfnPicture = reinterpret_cast<SPI_GETPICTURE>(dlsym(hModule, "GetPicture"));
        // GetPicture takes a writable char pointer, so the encoded name needs a variable of its
        // own that lives through the call.
        QByteArray name = QFile::encodeName(strPath);
        SPI_HANDLE hInfo = nullptr;
        SPI_HANDLE hBits = nullptr;
        ASSERT_EQ(pfnPicture(name.data(), 0, SPI_INPUT_FILE, &hInfo, &hBits, nullptr, 0), SPI_SUCCESS);
        const auto* pRows = static_cast<const uint8_t*>(hBits);
        EXPECT_EQ(pRows[3], 0);  // 24-bit rows of 1 pixel: 1 byte of padding each
        // The second row starts at byte 4, so its padding is byte 4 + 3 = 7.
        EXPECT_EQ(pRows[7], 0);
        // The blocks belong to the caller once GetPicture succeeds, and are released with free.
        std::free(hInfo);
        std::free(hBits);
        dlclose(hModule);
    }
    // Turns the filling off again, since the setting applies to the whole process and not just to
    // this test.
    mallopt(M_PERTURB, 0);
}

// Past the old pixel limit (2^28) and at the widest side the host takes.
TEST_F(ShippedPlugins, LargePicturesWithinTheHostsLimitsOpen)
{
    const uint32_t nWidth = 65535;
    // 65535 * 4097 is 268,496,895, just above 2^28 = 268,435,456; one row fewer would stay below
    // it.
    const uint32_t nHeight = 4097;
    const QString strPath = NewPath("png");
    {
        // Written with libpng directly, because WritePng needs every row in memory at once and
        // this needs only one.
        std::FILE* pFile = std::fopen(QFile::encodeName(strPath).constData(), "wb");
        ASSERT_TRUE(pFile);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, pFile);
        // The lowest compression level keeps the time down; the rows are nearly all zeros and
        // shrink well anyway.
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, nWidth, nHeight, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(nWidth, 0);
        for (uint32_t y = 0; y < nHeight; ++y) {
            row[y % nWidth] = 200;  // one light pixel a row, on a diagonal
            png_write_row(png, row.data());
            // Cleared again so that the next row also holds a single light pixel.
            row[y % nWidth] = 0;
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(pFile);
    }
    CDib dib;
    CMessageRecorder messages;
    ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath));
    EXPECT_EQ(dib.GetWidth(), int(nWidth));
    EXPECT_EQ(dib.GetHeight(), int(nHeight));
    // Checks the last row, where the light pixel is in column 4096, and its dark neighbor. A row
    // or column lost or shifted on the way would show here.
    EXPECT_EQ(colorAt(dib, 4096, 4096), gray(200));
    EXPECT_EQ(colorAt(dib, 4095, 4096), gray(0));
    EXPECT_TRUE(messages.Texts().empty());
}

// Damaged files and pictures too large to hold are refused, leaving nothing
// behind (the sanitizer build checks for leaks).
TEST_F(ShippedPlugins, RefuseWhatTheyCannotRead)
{
    std::vector<std::pair<std::string, QString>> files;

    PngImage png;
    png.nWidth = 40;
    png.nHeight = 40;
    png.nColorType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < 40; ++y) {
        std::vector<uint8_t> row;
        // Random bytes hardly compress, so the file stays about as large as its pixels and a cut
        // really takes picture data away. 120 bytes are 40 pixels of 3.
        for (int i = 0; i < 120; ++i)
            row.push_back(uint8_t(std::rand()));
        png.rows.push_back(row);
    }
    files.emplace_back("png", NewPath("png"));
    ASSERT_TRUE(WritePng(files.back().second, png));

    TiffImage tiff;
    tiff.nWidth = 40;
    tiff.nHeight = 40;
    tiff.nPhotometric = PHOTOMETRIC_RGB;
    for (int i = 0; i < 40 * 40 * 3; ++i)
        tiff.data.push_back(uint8_t(std::rand()));
    files.emplace_back("tiff", NewPath("tif"));
    ASSERT_TRUE(WriteTiff(files.back().second, tiff));

    GifImage gif{40, 40, 0, 0, 40, 40, false, -1, {{0, 0, 0}, {255, 255, 255}}, {}};
    // One index for each of 40 * 40 pixels, limited to the two palette entries.
    for (int i = 0; i < 1600; ++i)
        gif.indices.push_back(uint8_t(std::rand() & 1));
    files.emplace_back("gif", NewPath("gif"));
    ASSERT_TRUE(WriteGif(files.back().second, gif));

    std::vector<uint8_t> bgra;
    for (int i = 0; i < 40 * 40 * 4; ++i)
        bgra.push_back(uint8_t(std::rand()));
    files.emplace_back("webp", NewPath("webp"));
    ASSERT_TRUE(WriteWebpLossless(files.back().second, 40, 40, bgra, false));

    for (const auto& [strFormat, strPath] : files) {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        file.close();
        CDib dib;
        // The whole file has to load first: this shows that the cut alone causes the refusals
        // below, and it puts a picture 40 wide into the bitmap.
        ASSERT_TRUE(s_pHost->LoadImage(&dib, strPath)) << strFormat;
        // Cuts within the first bytes, in the middle and just before the end. In a PNG the closing
        // chunk takes only 12 bytes, so losing 20 reaches into the image data as well.
        for (qsizetype nKeep : {qsizetype(16), data.size() / 2, data.size() - 20}) {
            SCOPED_TRACE(strFormat + " cut to " + std::to_string(nKeep));
            const QString strCut = writeBytes(NewPath("cut"), data.left(nKeep));
            EXPECT_FALSE(s_pHost->LoadImage(&dib, strCut));
            // A refused file must leave the bitmap as it was: the width is still that of the
            // picture loaded before the loop.
            EXPECT_EQ(dib.GetWidth(), 40);
        }
    }

    // Headers that claim far more pixels than their data can fill.
    PngImage hugePng;
    // No rows are set, so WritePng stops after the header: the file claims 10,000,000,000 pixels
    // and holds none.
    hugePng.nWidth = 100000;
    hugePng.nHeight = 100000;
    hugePng.nColorType = PNG_COLOR_TYPE_RGB;
    const QString strHugePng = NewPath("png");
    ASSERT_TRUE(WritePng(strHugePng, hugePng));
    const QString strHugeGif = NewPath("gif");
    // The screen claims 65535 * 65535 = 4,294,836,225 pixels while the only frame is a single
    // pixel.
    ASSERT_TRUE(WriteGif(strHugeGif, GifImage{65535, 65535, 0, 0, 1, 1, false, -1, {{0, 0, 0}, {1, 1, 1}}, {0}}));
    // 25 megapixels of white canvas around one pixel: no data pays for it.
    const QString strBlankGif = NewPath("gif");
    ASSERT_TRUE(WriteGif(strBlankGif, GifImage{5000, 5000, 0, 0, 1, 1, false, -1, {{0, 0, 0}, {1, 1, 1}}, {0}}));
    // Found by fuzzing: 152 bytes of uncompressed TIFF claiming 44296 x 25856.
    const QString strHugeTiff = writeBytes(NewPath("tif"), QByteArray::fromBase64(
            "SUkqAB4AAACAAAIiIZkQqmY+ohMwEIAql2zG67oCCgAApAMAAQAAAAUAAAABAQMAAQAAAABlAAAAAAAAAQAAAAgAAADFAQMAAQEAAAUAAAAG"
            "AQMAAQAAAAEAAAARAQQAAgAAAAEAAABZAQMAAQAAAAIAAAAXAQMAAgAAAA6GAAAAAQMAAQAAAAitAAAAAAAAAQAAAAAAAAA="));
    // Found by fuzzing: 164 bytes of bilevel TIFF claiming 194 x 57122, half a
    // second of decoding in the program.
    const QString strLongTiff = writeBytes(NewPath("tif"), QByteArray::fromBase64(
            "SUkqAB4AAACAQAIiIZkQqmY7ohMwEIAql2zG67oCCgAAAQMAAQAAAMIAAAABAQMAAQAAACLf//9/9QIiITAQqmY7ohMwEAMAAQAAAAUAAAAG"
            "AQMAAQAAAAEAAAARAQQAAgAAAJwAAAAVAQMAAQAAAAEAAAAWAQMAAQAAAAIAAAAXAQMAAgAAAA4CCAAcAQMAAQAAAAEAAAAAAAAACAAAABYA"
            "AAA="));
    // Found by fuzzing: 72 bytes of lossless WebP claiming 15874 x 16384.
    const QString strHugeWebp = writeBytes(NewPath("webp"), QByteArray::fromBase64(
            "UklGRkAAAABXRUJQVlA4TDQAAAAvAf7/D5mM6H9oClH48vc/JGYuttk7VOUPM8mz/xMgEEgWi36xuLy/vbC5YczCcMKwuWEA"));
    // 43 bytes: a text chunk declaring 2 GB right after the header, which
    // libpng would allocate before finding the bytes missing.
    const QString strTextPng = writeBytes(NewPath("png"), QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2f////3RFWHRhYg=="));
    for (const QString& strPath :
         {strHugePng, strHugeGif, strBlankGif, strHugeTiff, strLongTiff, strHugeWebp, strTextPng}) {
        SCOPED_TRACE(strPath.toStdString());
        // The bitmap, the message recorder and the allocation watcher are made anew for each file,
        // so one file's result cannot affect the check of the next.
        CDib dib;
        CMessageRecorder messages;
        CLargestAllocation allocations;
        EXPECT_FALSE(s_pHost->LoadImage(&dib, strPath));
        // Refused before the picture is allocated: a few hundred bytes cost little.
        EXPECT_LT(allocations.Largest(), size_t(200) << 20);
        // Broken, not too large: the files cannot hold what they claim.
        EXPECT_TRUE(messages.Texts().empty());
    }
}

// The exports themselves, as any host would call them: the info texts stay
// within the buffer, the head decides, and a picture in memory reads too.
TEST_F(ShippedPlugins, PngExportsAnswerAsTheInterfaceSays)
{
    void* hModule = dlopen(QFile::encodeName(kPluginDir + QStringLiteral("/vlmpng.spi")).constData(), RTLD_NOW);
    ASSERT_TRUE(hModule);
    const auto pfnInfo = reinterpret_cast<SPI_GETPLUGININFO>(dlsym(hModule, "GetPluginInfo"));
    const auto pfnSupported = reinterpret_cast<SPI_ISSUPPORTED>(dlsym(hModule, "IsSupported"));
    const auto pfnPicture = reinterpret_cast<SPI_GETPICTURE>(dlsym(hModule, "GetPicture"));
    ASSERT_TRUE(pfnInfo && pfnSupported && pfnPicture);

    char buf[16];
    // The return value is the length without the terminator: 4 for "00IN", though 5 bytes are
    // written.
    EXPECT_EQ(pfnInfo(0, buf, 8), 4);
    EXPECT_STREQ(buf, "00IN");
    EXPECT_EQ(pfnInfo(2, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "*.png");
    // The filler shows where writing stopped. Of a buffer said to be 4 long, 3 bytes hold text and
    // the fourth the terminator, so buf[4] must still be 'z'.
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(pfnInfo(1, buf, 4), 3);
    EXPECT_EQ(buf[3], '\0');
    EXPECT_EQ(buf[4], 'z');
    // A number without a text gives 0.
    EXPECT_EQ(pfnInfo(4, buf, sizeof buf), 0);

    PngImage png;
    png.nWidth = 2;
    png.nHeight = 1;
    png.nColorType = PNG_COLOR_TYPE_RGB;
    png.rows = {{1, 2, 3, 4, 5, 6}};
    const QString strPath = NewPath("png");
    ASSERT_TRUE(WritePng(strPath, png));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();

    // IsSupported is given a head of fixed size, so a shorter file is padded with zeros. The copy
    // takes the whole file, which therefore has to stay smaller than SPI_HEAD_SIZE.
    std::vector<char> head(SPI_HEAD_SIZE, 0);
    std::memcpy(head.data(), data.constData(), size_t(data.size()));
    QByteArray name = QFile::encodeName(strPath);
    EXPECT_EQ(pfnSupported(name.data(), reinterpret_cast<uintptr_t>(head.data())), 1);
    // Spoils the signature's 'P' while the name still ends in .png, so the refusal can only come
    // from the bytes.
    head[1] = 'Q';
    EXPECT_EQ(pfnSupported(name.data(), reinterpret_cast<uintptr_t>(head.data())), 0);

    SPI_HANDLE hInfo = nullptr;
    SPI_HANDLE hBits = nullptr;
    // With SPI_INPUT_MEMORY the first argument is the file's contents rather than its name, and
    // the second their length.
    ASSERT_EQ(pfnPicture(data.data(), long(data.size()), SPI_INPUT_MEMORY, &hInfo, &hBits, nullptr, 0), SPI_SUCCESS);
    CDib dib;
    // The info block is a bare 40-byte header. The rows take 8 bytes: two pixels of 3 bytes,
    // rounded up to a multiple of 4.
    EXPECT_TRUE(dib.CreateFromPackedDib(hInfo, 40, hBits, 8));
    EXPECT_TRUE(hasPixels(dib, 2, 1, {0x010203, 0x040506}));
    std::free(hInfo);
    std::free(hBits);

    // Both handles still hold the addresses just freed, so finding null afterwards proves that the
    // plug-in cleared them itself on failure.
    EXPECT_EQ(pfnPicture(data.data(), long(data.size()) - 20, SPI_INPUT_MEMORY, &hInfo, &hBits, nullptr, 0),
              SPI_BROKEN_DATA);
    EXPECT_EQ(hInfo, nullptr);
    EXPECT_EQ(hBits, nullptr);

    // A progress callback that asks to stop ends the reading; lData reaches it.
    static long s_lSeen = 0;
    // A lambda without captures converts to a plain function pointer, which is why the value seen
    // goes into a static variable.
    const SPI_PROGRESS pfnStop = [](int, int, long lData) -> int {
        s_lSeen = lData;
        return 1;
    };
    // A stop requested by the callback has its own code, SPI_ABORT, and must leave no block
    // behind, although the data itself is complete.
    EXPECT_EQ(pfnPicture(data.data(), long(data.size()), SPI_INPUT_MEMORY, &hInfo, &hBits, pfnStop, 77), SPI_ABORT);
    EXPECT_EQ(s_lSeen, 77);
    EXPECT_EQ(hInfo, nullptr);
    // The function pointers taken from the module are invalid from here on, so this has to follow
    // the last call.
    dlclose(hModule);
}

}  // namespace
