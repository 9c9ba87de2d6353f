/*
 * Draws bitmaps onto small images and compares the result, pixel by pixel, with colours worked out
 * separately. A test loads a CDib from a packed block, paints it through a QPainter at some
 * position, scale, clip or stretch mode, ends the painter and then reads the image. Most
 * comparisons go through expectStretched, which asks modelAxis which source pixels stand behind a
 * destination column and row, and expects the untouched background wherever nothing should be
 * drawn. Other tests check fixed colours or computed averages directly, so they do not depend on
 * that model.
 */
#include "image/dib.h"
#include "image/dib_draw.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QRegion>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Held without alpha, as at() returns colours; target() adds the opaque alpha when it fills an
// image.
constexpr QRgb kBackground = 0x123456;

// Colour of picture pixel (x, y), y from the top, as 0xRRGGBB.
using Picture = std::function<QRgb(int x, int y)>;

// Gives neighbouring pixels different colours, and the channels different slopes, so a wrong
// offset, a swapped axis or exchanged channels changes the result. Pixel (1, 0) is red 37, green
// 95, blue 1.
QRgb pattern(int x, int y)
{
    return QRgb(((x * 37 + y * 11) & 255) << 16 | ((x * 5 + y * 71 + 90) & 255) << 8 | ((x * x + 3 * y * y) & 255));
}

// A packed bitmap: header, table bytes, then the given rows (top row first) stored bottom-up.
bool loadPacked(CDib& dib, int w, int bits, DWORD nCompression, const std::vector<uint8_t>& table,
                const std::vector<std::vector<uint8_t>>& rows)
{
    const int h = int(rows.size());
    // Rows may be passed without their padding: only the given bytes are copied and the rest of
    // the stride stays zero. A row longer than the stride would run into its neighbour.
    const size_t nStride = size_t(CDib::RowStride(w, bits));
    std::vector<uint8_t> block(40 + table.size() + nStride * size_t(h), 0);
    const BITMAPINFOHEADER bih = MakeInfoHeader(w, h, bits, nCompression);
    std::memcpy(block.data(), &bih, 40);
    if (!table.empty())
        std::memcpy(block.data() + 40, table.data(), table.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(block.data() + 40 + table.size() + nStride * size_t(h - 1 - y), rows[size_t(y)].data(),
                    rows[size_t(y)].size());
    // The null row pointer means that the rows follow the table within the block itself, so the
    // table must have exactly the size the header implies.
    return dib.CreateFromPackedDib(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), nullptr);
}

bool make24(CDib& dib, int w, int h, const Picture& picture)
{
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(w) * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = picture(x, y);
            rows[size_t(y)][size_t(x) * 3 + 0] = uint8_t(qBlue(c));
            rows[size_t(y)][size_t(x) * 3 + 1] = uint8_t(qGreen(c));
            rows[size_t(y)][size_t(x) * 3 + 2] = uint8_t(qRed(c));
        }
    return loadPacked(dib, w, 24, BI_RGB, {}, rows);
}

QImage target(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(QColor(QRgb(0xFF000000 | kBackground)));
    return image;
}

QRgb at(const QImage& image, int x, int y)
{
    // Drops the alpha byte, which differs from the plain 0xRRGGBB constants used for comparison.
    return image.pixel(x, y) & 0xFFFFFF;
}

// Independent model of one axis: the source pixels and weights behind
// destination pixel i, empty when the pixel is not drawn.
std::vector<std::pair<int, double>> modelAxis(int i, int d, int s0, int s, int n, bool bAverage)
{
    std::vector<std::pair<int, double>> taps;
    // The source pixel under the centre of destination pixel i. With 9 source pixels on 4, i = 1
    // gives 27 / 8 = 3.375, so pixel 3. The floor matters for a centre left of the picture.
    const int nCentre = s0 + int(std::floor((2.0 * i + 1) * s / (2.0 * d)));
    // The centre alone decides whether the pixel is drawn, even when averaging. With 10 source
    // pixels from -2 on 5, destination pixel 0 has its centre at -1 and stays background, while
    // pixel 1 has it at 1 and is drawn.
    if (nCentre < 0 || nCentre >= n)
        return taps;
    // Averaging applies only to an axis that shrinks; at equal size or enlarged, the centre pixel
    // is the whole answer in either mode.
    if (!bAverage || s <= d) {
        taps.emplace_back(nCentre, 1.0);
        return taps;
    }
    // The destination pixel covers the stretch from lo to hi, counted from s0, and a source pixel
    // weighs as much as it overlaps. With 5 source pixels on 2, pixel 0 covers 0 to 2.5 and gets
    // weights 1, 1 and 0.5.
    const double lo = double(i) * s / d;
    const double hi = double(i + 1) * s / d;
    for (int j = int(std::floor(lo)); j < int(std::ceil(hi)); ++j) {
        const double w = std::min(hi, j + 1.0) - std::max(lo, double(j));
        // Source pixels outside the picture are left out and not counted as black; the caller
        // divides by the weights that remain. The small threshold drops slivers that exist only
        // through floating-point rounding.
        if (s0 + j >= 0 && s0 + j < n && w > 1e-9)
            taps.emplace_back(s0 + j, w);
    }
    return taps;
}

// Checks every pixel of the target against the model: inside the clip and
// the drawn part of rcDest the modelled colour (within 1), elsewhere the background.
void expectStretched(const QImage& image, const Picture& picture, int w, int h, const QRect& rcDest,
                     const QRect& rcSrc, bool bAverage, const QRegion& clip = QRegion())
{
    int nWrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb expect = kBackground;
            int nTolerance = 0;
            // An empty region stands for no clip at all, so the default argument lets the whole of
            // rcDest through.
            if (rcDest.contains(x, y) && (clip.isEmpty() || clip.contains(QPoint(x, y)))) {
                const auto xs = modelAxis(x - rcDest.left(), rcDest.width(), rcSrc.left(), rcSrc.width(), w, bAverage);
                const auto ys = modelAxis(y - rcDest.top(), rcDest.height(), rcSrc.top(), rcSrc.height(), h, bAverage);
                if (!xs.empty() && !ys.empty()) {
                    // The two axes are independent, so a source pixel weighs the product of its
                    // column and row weights. Dividing by total makes the weights sum to one, also
                    // at an edge where some were dropped.
                    double r = 0, g = 0, b = 0, total = 0;
                    for (const auto& [sy, wy] : ys)
                        for (const auto& [sx, wx] : xs) {
                            const QRgb c = picture(sx, sy);
                            r += wx * wy * qRed(c);
                            g += wx * wy * qGreen(c);
                            b += wx * wy * qBlue(c);
                            total += wx * wy;
                        }
                    expect = qRgb(int(std::lround(r / total)), int(std::lround(g / total)), int(std::lround(b / total))) &
                             0xFFFFFF;
                    // Rounding may differ by one in a drawn pixel. The background keeps a
                    // tolerance of zero, so the slightest touch outside the drawn part is an
                    // error.
                    nTolerance = 1;
                }
            }
            const QRgb got = at(image, x, y);
            const bool bClose = std::abs(qRed(got) - qRed(expect)) <= nTolerance &&
                                std::abs(qGreen(got) - qGreen(expect)) <= nTolerance &&
                                std::abs(qBlue(got) - qBlue(expect)) <= nTolerance;
            // The first five wrong pixels are printed, the rest only counted, because one shifted
            // image would otherwise report thousands of them.
            if (!bClose && ++nWrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << got << ", expected " << expect;
        }
    EXPECT_EQ(nWrong, 0);
}

std::vector<uint8_t> paletteBytes(const std::vector<QRgb>& colours)
{
    // Table entries lie in memory as blue, green, red and a zero byte.
    std::vector<uint8_t> bytes;
    for (QRgb c : colours) {
        bytes.push_back(uint8_t(qBlue(c)));
        bytes.push_back(uint8_t(qGreen(c)));
        bytes.push_back(uint8_t(qRed(c)));
        bytes.push_back(0);
    }
    return bytes;
}

std::vector<uint8_t> maskBytes(DWORD r, DWORD g, DWORD b)
{
    const DWORD masks[3] = {r, g, b};
    // Three 32-bit masks in the order red, green, blue, where other depths have their colour
    // table.
    std::vector<uint8_t> bytes(12);
    std::memcpy(bytes.data(), masks, 12);
    return bytes;
}

}  // namespace

TEST(DibDraw, OneToOneKeepsColoursAndOrientation)
{
    const QRgb colours[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x804020}};
    const Picture picture = [&](int x, int y) { return colours[y][x]; };
    CDib dib;
    ASSERT_TRUE(make24(dib, 3, 2, picture));  // 9 bytes of pixels per 12-byte row
    // The same copy onto targets with different pixel layouts: 32 bits without alpha, 32 bits with
    // premultiplied alpha, and three bytes per pixel in red, green, blue order.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        SCOPED_TRACE(format);
        QImage image = target(8, 5, format);
        QPainter dc(&image);
        EXPECT_TRUE(dib.Draw(dc, 4, 2));
        dc.end();
        // Top left red and bottom left white rule out a flipped picture; red at x = 4 and blue at
        // x = 6 rule out a mirrored one or exchanged channels. These hold without the model.
        EXPECT_EQ(at(image, 4, 2), 0xFF0000u);
        EXPECT_EQ(at(image, 6, 2), 0x0000FFu);
        EXPECT_EQ(at(image, 4, 3), 0xFFFFFFu);
        expectStretched(image, picture, 3, 2, QRect(4, 2, 3, 2), QRect(0, 0, 3, 2), false);
    }
}

TEST(DibDraw, OffsetsTransformsAndClips)
{
    CDib dib;
    ASSERT_TRUE(make24(dib, 3000, 2000, pattern));
    const QRect rcAll(0, 0, 3000, 2000);

    {   // Far into a large picture: only the window onto the device is drawn.
        QImage image = target(64, 48);
        QPainter dc(&image);
        // Image pixel (0, 0) shows picture pixel (1500, 1000), so the picture covers the whole
        // target and none of its own edges is visible.
        EXPECT_TRUE(dib.Draw(dc, -1500, -1000));
        dc.end();
        expectStretched(image, pattern, 3000, 2000, rcAll.translated(-1500, -1000), rcAll, false);
    }
    {   // The painter's translation, as a scrolled view sets it.
        QImage image = target(64, 48);
        QPainter dc(&image);
        // Only the last 10 columns and 10 rows of the picture reach the image; outside that corner
        // the background must remain.
        dc.translate(-2990, -1990);
        EXPECT_TRUE(dib.Draw(dc, 0, 0));
        dc.end();
        expectStretched(image, pattern, 3000, 2000, rcAll.translated(-2990, -1990), rcAll, false);
    }
    {   // A scaled painter: every picture pixel becomes 2 x 2.
        QImage image = target(64, 48);
        QPainter dc(&image);
        SetStretchBltMode(dc, COLORONCOLOR);
        dc.scale(2, 2);
        // The position is scaled along with the size: (-100, -200) becomes (-200, -400) on the
        // device, and image pixel (0, 0) shows picture pixel (100, 200).
        EXPECT_TRUE(dib.Draw(dc, -100, -200));
        dc.end();
        expectStretched(image, pattern, 3000, 2000, QRect(-200, -400, 6000, 4000), rcAll, false);
    }
    {   // A clip of two pieces, 1:1 and reduced.
        // The two rectangles do not touch, so drawing their common bounding box would colour
        // pixels in the gap between them, which the model expects as background.
        const QRegion clip = QRegion(5, 4, 20, 10) + QRegion(30, 20, 30, 25);
        for (int nMode : {COLORONCOLOR, HALFTONE}) {
            QImage image = target(64, 48);
            QPainter dc(&image);
            SetStretchBltMode(dc, nMode);
            dc.setClipRegion(clip);
            EXPECT_TRUE(dib.Draw(dc, -10, -7));
            dc.end();
            // The averaging flag is false for both modes, because a copy at equal size has one
            // source pixel per destination pixel.
            expectStretched(image, pattern, 3000, 2000, rcAll.translated(-10, -7), rcAll, false, clip);

            // The image is replaced only after the painter has ended on it. begin() resets the
            // painter's state, so the clip has to be set again.
            image = target(64, 48);
            dc.begin(&image);
            SetStretchBltMode(dc, nMode);
            dc.setClipRegion(clip);
            // 3000 over 375 and 2000 over 250 are both exactly 8. Image pixel (5, 4), the first
            // inside the clip, averages the 8 x 8 block at picture pixel (2440, 1632).
            const QRect rcDest(-300, -200, 375, 250);  // 1/8
            EXPECT_TRUE(dib.StretchDraw(dc, rcDest, rcAll));
            dc.end();
            expectStretched(image, pattern, 3000, 2000, rcDest, rcAll, nMode == HALFTONE, clip);
        }
    }
}

TEST(DibDraw, RecordedPicturesGetThePixels)
{
    // A picture being recorded has no size to clip against.
    CDib dib;
    ASSERT_TRUE(make24(dib, 5, 4, pattern));
    QPicture picture;
    QPainter dc(&picture);
    EXPECT_TRUE(dib.Draw(dc, 2, 1));
    dc.end();
    QImage image = target(10, 8);
    dc.begin(&image);
    // Replaying at the origin puts the pixels where the recording drew them, at (2, 1).
    dc.drawPicture(0, 0, picture);
    dc.end();
    expectStretched(image, pattern, 5, 4, QRect(2, 1, 5, 4), QRect(0, 0, 5, 4), false);
}

TEST(DibDraw, RefusesWhatCannotBeCopied)
{
    CDib dib;
    QImage image = target(8, 8);
    QPainter dc(&image);
    // Nothing has been loaded yet, so there are no pixels to copy.
    EXPECT_FALSE(dib.Draw(dc, 0, 0));
    EXPECT_FALSE(dib.StretchDraw(dc, QRect(0, 0, 4, 4), QRect(0, 0, 2, 2)));

    ASSERT_TRUE(make24(dib, 2, 2, pattern));
    EXPECT_FALSE(dib.StretchDraw(dc, QRect(0, 0, 0, 4), QRect(0, 0, 2, 2)));
    EXPECT_FALSE(dib.StretchDraw(dc, QRect(0, 0, 4, 4), QRect(0, 0, 2, 0)));
    // The corners are given right to left, which makes the width 0 - 4 + 1 = -3. The empty and
    // negative sizes are refused, not taken as a request to mirror.
    EXPECT_FALSE(dib.StretchDraw(dc, QRect(QPoint(4, 0), QPoint(0, 4)), QRect(0, 0, 2, 2)));  // mirrored
    EXPECT_FALSE(dib.StretchDraw(dc, QRect(0, 0, 4, 4), QRect(2, 0, 2, 2)));    // beside the picture
    EXPECT_FALSE(dib.StretchDraw(dc, QRect(0, 0, 4, 4), QRect(-5, -5, 5, 5)));  // before it
    // Nothing visible is still a successful copy.
    EXPECT_TRUE(dib.Draw(dc, 100, 100));
    dc.end();
    // One check after the whole series: neither the refused calls nor the successful one beyond
    // the edge may have changed a pixel.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(at(image, x, y), kBackground) << x << "," << y;
    EXPECT_FALSE(dib.Draw(dc, 0, 0));  // painter not active
}

TEST(DibDraw, EnlargingReplicatesInBothModes)
{
    // The four colours differ strongly, so blending across the borders between the 3 x 3 blocks
    // would be visible. The expected value comes straight from the array, with no tolerance.
    const QRgb colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
    CDib dib;
    ASSERT_TRUE(make24(dib, 2, 2, [&](int x, int y) { return colours[y][x]; }));
    for (int nMode : {COLORONCOLOR, HALFTONE}) {
        QImage image = target(6, 6);
        QPainter dc(&image);
        SetStretchBltMode(dc, nMode);
        EXPECT_TRUE(dib.StretchDraw(dc, QRect(0, 0, 6, 6), QRect(0, 0, 2, 2)));
        dc.end();
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(at(image, x, y), colours[y / 3][x / 3]) << "mode " << nMode << " at " << x << "," << y;
    }
}

TEST(DibDraw, HalftoneAveragesEverySourcePixel)
{
    // The four pixels at the centre are black and the rest white: sampling
    // around the centre gives black, the area average 12/16 of white.
    CDib dib;
    ASSERT_TRUE(make24(dib, 4, 4, [](int x, int y) {
        return (x == 1 || x == 2) && (y == 1 || y == 2) ? QRgb(0x000000) : QRgb(0xFFFFFF);
    }));
    QImage image = target(1, 1);
    QPainter dc(&image);
    SetStretchBltMode(dc, HALFTONE);
    EXPECT_TRUE(dib.StretchDraw(dc, QRect(0, 0, 1, 1), QRect(0, 0, 4, 4)));
    dc.end();
    EXPECT_EQ(at(image, 0, 0), 0xBFBFBFu);  // 191.25

    // At 1/8 each destination pixel is the exact mean of its 64 source pixels.
    CDib dots;
    // Lit pixels are scattered at about one in five, so sampling a single pixel of a block would
    // give full colour or black, never the mean.
    const Picture sparse = [](int x, int y) { return (x + 2 * y) % 5 == 0 ? QRgb(0xFF8040) : QRgb(0x000000); };
    ASSERT_TRUE(make24(dots, 16, 16, sparse));
    image = target(2, 2);
    dc.begin(&image);
    SetStretchBltMode(dc, HALFTONE);
    EXPECT_TRUE(dots.StretchDraw(dc, QRect(0, 0, 2, 2), QRect(0, 0, 16, 16)));
    dc.end();
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
            // Counts the lit pixels of the block and rounds the mean by adding half the divisor.
            // The top left block has 13 of 64, giving red 52, green 26 and blue 13. The comparison
            // is exact here.
            int n = 0;
            for (int y = 8 * by; y < 8 * by + 8; ++y)
                for (int x = 8 * bx; x < 8 * bx + 8; ++x)
                    n += sparse(x, y) != 0;
            const QRgb expect = qRgb((n * 255 + 32) / 64, (n * 128 + 32) / 64, (n * 64 + 32) / 64) & 0xFFFFFF;
            EXPECT_EQ(at(image, bx, by), expect) << bx << "," << by;
        }
}

TEST(DibDraw, StretchesMatchTheModel)
{
    struct Case {
        const char* name;
        int w, h;
        QRect src, dest;
        int nMode;
    };
    // The names tell what is special about the sizes. In narrowerButTaller the columns are
    // averaged while the rows are repeated, so each axis must choose its method separately. The
    // cases past the edges leave background in the destination: sourcePastTheEdgesEnlarged draws
    // only columns and rows 3 to 11.
    const Case cases[] = {
        {"halve", 8, 6, QRect(0, 0, 8, 6), QRect(1, 1, 4, 3), HALFTONE},
        {"eighth", 32, 16, QRect(0, 0, 32, 16), QRect(0, 0, 4, 2), HALFTONE},
        {"twoAndAHalf", 5, 5, QRect(0, 0, 5, 5), QRect(0, 0, 2, 2), HALFTONE},
        {"unevenAxes", 7, 7, QRect(0, 0, 7, 7), QRect(2, 3, 3, 2), HALFTONE},
        {"eighthOfOddSize", 67, 45, QRect(0, 0, 67, 45), QRect(0, 0, 8, 5), HALFTONE},
        {"narrowerButTaller", 6, 2, QRect(0, 0, 6, 2), QRect(0, 0, 4, 5), HALFTONE},
        {"partOfThePicture", 12, 10, QRect(3, 2, 7, 5), QRect(1, 1, 3, 2), HALFTONE},
        {"partOneToOne", 12, 10, QRect(3, 2, 7, 5), QRect(2, 3, 7, 5), COLORONCOLOR},
        {"sourcePastTheEdges", 6, 6, QRect(-2, -2, 10, 10), QRect(0, 0, 5, 5), HALFTONE},
        {"sourcePastTheEdgesEnlarged", 3, 3, QRect(-1, -1, 5, 4), QRect(0, 0, 15, 12), COLORONCOLOR},
        {"sampledReduction", 9, 9, QRect(0, 0, 9, 9), QRect(0, 0, 4, 4), COLORONCOLOR},
        {"unevenEnlargement", 3, 2, QRect(0, 0, 3, 2), QRect(1, 0, 7, 5), COLORONCOLOR},
        {"unevenEnlargementSmooth", 3, 2, QRect(0, 0, 3, 2), QRect(1, 0, 7, 5), HALFTONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        ASSERT_TRUE(make24(dib, c.w, c.h, pattern));
        // Larger than the largest destination in the table, so pixels drawn beyond a destination
        // rectangle are seen as well.
        QImage image = target(20, 16);
        QPainter dc(&image);
        SetStretchBltMode(dc, c.nMode);
        EXPECT_TRUE(dib.StretchDraw(dc, c.dest, c.src));
        dc.end();
        expectStretched(image, pattern, c.w, c.h, c.dest, c.src, c.nMode == HALFTONE);
    }
}

TEST(DibDraw, ManySourcePixelsPerDestinationPixel)
{
    {   // Over 4096 source columns per destination pixel: the weights are scaled down.
        CDib dib;
        ASSERT_TRUE(make24(dib, 4099, 3, pattern));
        QImage image = target(4, 2);
        QPainter dc(&image);
        SetStretchBltMode(dc, HALFTONE);
        EXPECT_TRUE(dib.StretchDraw(dc, QRect(1, 0, 2, 1), QRect(0, 0, 4099, 3)));
        dc.end();
        expectStretched(image, pattern, 4099, 3, QRect(1, 0, 2, 1), QRect(0, 0, 4099, 3), true);
    }
    {   // 20000 x 1000 pixels into one: sums past 32 bits.
        const int w = 20000, h = 1000;
        // Since 7 and 10 share no factor, ten neighbouring pixels run through the ten remainders
        // and exactly three are set. That makes 6 million of the 20 million pixels.
        const auto isSet = [](int x, int y) { return (x * 7 + y * 3) % 10 < 3; };
        // 20000 pixels at one bit fill 2500 bytes, which is already a multiple of four, so the
        // rows need no padding. At 24 bits the picture would take 60 MB instead of 2.5.
        std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w / 8));
        int nSet = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (isSet(x, y)) {
                    // The leftmost pixel of a byte is its highest bit.
                    rows[size_t(y)][size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
                    ++nSet;
                }
        CDib dib;
        ASSERT_TRUE(loadPacked(dib, w, 1, BI_RGB, paletteBytes({0x000000, 0xFFC850}), rows));
        QImage image = target(1, 1);
        QPainter dc(&image);
        SetStretchBltMode(dc, HALFTONE);
        EXPECT_TRUE(dib.StretchDraw(dc, QRect(0, 0, 1, 1), QRect(0, 0, w, h)));
        dc.end();
        // The share is 0.3, so the expected colour is about 76.5, 60 and 24.
        const double dShare = double(nSet) / (double(w) * h);
        const QRgb got = at(image, 0, 0);
        EXPECT_NEAR(qRed(got), 255 * dShare, 1);
        EXPECT_NEAR(qGreen(got), 200 * dShare, 1);
        EXPECT_NEAR(qBlue(got), 80 * dShare, 1);
    }
}

TEST(DibDraw, OtherDepths)
{
    struct Case {
        const char* name;
        int nBits;
        DWORD nCompression;
        std::vector<uint8_t> table;
        std::vector<std::vector<uint8_t>> rows;
        std::vector<std::vector<QRgb>> expect;
    };
    const std::vector<QRgb> palette2 = {0x102030, 0xF0E0D0};
    std::vector<QRgb> palette16(16), palette256(256);
    for (int i = 0; i < 256; ++i) {
        // Each channel follows its own rule, so a wrong index changes the colour: entry 5 is red
        // 35, green 250, blue 15.
        palette256[size_t(i)] = QRgb((i * 7) & 255) << 16 | QRgb(255 - i) << 8 | QRgb((i * 3) & 255);
        // Steps of 17 spread the 16 entries over the larger table, from entry 0 to entry 255.
        if (i < 16)
            palette16[size_t(i)] = palette256[size_t(i * 17)];
    }
    const auto p2 = [&](int i) { return palette2[size_t(i)]; };
    const auto p16 = [&](int i) { return palette16[size_t(i)]; };
    const auto p256 = [&](int i) { return palette256[size_t(i)]; };
    // Bytes are listed as stored and the expected colours from the top row. In the 5-6-5 case the
    // word 0x8410 holds 16, 32 and 16; five bits widen 16 to 0x84, six bits widen 32 to 0x82,
    // hence 0x848284. In the 10-10-10 case 0x3FF80000 holds red 1023 and green 512, giving
    // 0xFF8000, while 0xC0000000 sets only bits outside the masks and is black.
    const Case cases[] = {
        {"1 bit across a byte", 1, BI_RGB, paletteBytes(palette2),
         {{0b10100111, 0b01000000}, {0b01011000, 0b10000000}},
         {{p2(1), p2(0), p2(1), p2(0), p2(0), p2(1), p2(1), p2(1), p2(0), p2(1)},
          {p2(0), p2(1), p2(0), p2(1), p2(1), p2(0), p2(0), p2(0), p2(1), p2(0)}}},
        {"4 bits", 4, BI_RGB, paletteBytes(palette16),
         {{0x0F, 0x30}, {0xA5, 0xC0}},
         {{p16(0), p16(15), p16(3)}, {p16(10), p16(5), p16(12)}}},
        {"8 bits", 8, BI_RGB, paletteBytes(palette256),
         {{0, 5, 255, 9}, {7, 1, 2, 128}},
         {{p256(0), p256(5), p256(255), p256(9)}, {p256(7), p256(1), p256(2), p256(128)}}},
        {"16 bits 5-5-5", 16, BI_RGB, {},
         {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, {0xFF, 0x7F, 0x10, 0x42, 0x00, 0x00}},
         {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x848484, 0x000000}}},
        {"16 bits 5-6-5 masks", 16, BI_BITFIELDS, maskBytes(0xF800, 0x07E0, 0x001F),
         {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0x10, 0x84}},
         {{0xFF0000, 0x00FF00}, {0x0000FF, 0x848284}}},
        {"32 bits, fourth byte ignored", 32, BI_RGB, {},
         {{0x30, 0x20, 0x10, 0x77, 0xFF, 0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF, 0x12, 0x01, 0x02, 0x03, 0xFF}},
         {{0x102030, 0xFFFFFF}, {0xFF0000, 0x030201}}},
        {"32 bits red first", 32, BI_BITFIELDS, maskBytes(0x0000FF, 0x00FF00, 0xFF0000),
         {{0x30, 0x20, 0x10, 0x77, 0xFF, 0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF, 0x12, 0x01, 0x02, 0x03, 0xFF}},
         {{0x302010, 0xFF0000}, {0x0000FF, 0x010203}}},
        {"32 bits 10-10-10", 32, BI_BITFIELDS, maskBytes(0x3FF00000, 0x000FFC00, 0x000003FF),
         {{0x00, 0x00, 0xF8, 0x3F, 0xFF, 0x03, 0x00, 0x00}, {0x05, 0xF4, 0x2F, 0x00, 0x00, 0x00, 0x00, 0xC0}},
         {{0xFF8000, 0x0000FF}, {0x00FF01, 0x000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = int(c.expect[0].size());
        const int h = int(c.expect.size());
        CDib dib;
        ASSERT_TRUE(loadPacked(dib, w, c.nBits, c.nCompression, c.table, c.rows));
        // Captures the current case by reference, so it is usable only within this pass of the
        // loop.
        const Picture picture = [&](int x, int y) { return c.expect[size_t(y)][size_t(x)]; };

        QImage image = target(16, 8);
        QPainter dc(&image);
        EXPECT_TRUE(dib.Draw(dc, 1, 2));
        dc.end();
        expectStretched(image, picture, w, h, QRect(1, 2, w, h), QRect(0, 0, w, h), false);

        // Reduced, these go through the averaging path as well.
        const QRect rcHalf(0, 0, (w + 1) / 2, 1);
        // The cases have two rows, so one destination row shrinks the height by half. Rounding the
        // width up turns 3 columns into 2, which gives the middle column a weight of one half on
        // either side.
        image = target(16, 8);
        dc.begin(&image);
        SetStretchBltMode(dc, HALFTONE);
        EXPECT_TRUE(dib.StretchDraw(dc, rcHalf, QRect(0, 0, w, h)));
        dc.end();
        expectStretched(image, picture, w, h, rcHalf, QRect(0, 0, w, h), true);
    }
}
