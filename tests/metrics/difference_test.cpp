#include "metrics/difference.h"

#include "image/dib.h"
#include "image/dib_draw.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Uneven sizes, so that no reduction divides them.
constexpr int kWidth = 53;
constexpr int kHeight = 38;

QRgb sourcePixel(int x, int y)
{
    return qRgb((x * 7 + y * 3) % 256, (x * x + y * 11) % 256, (200 + x - 2 * y) & 0xFF);
}

// Errors of every size: none, 1 or 2 levels, and up to 100 in blocks.
QRgb resultPixel(int x, int y)
{
    const QRgb s = sourcePixel(x, y);
    const int d = (x / 4 + y / 3) % 7 == 0 ? 0 : ((x * 13 + y * 5) % 9) * ((x + y) % 3 == 0 ? 12 : 1);
    auto shift = [&](int v, int k) { return std::clamp(v + ((x + y + k) % 2 ? d : -d), 0, 255); };
    return qRgb(shift(qRed(s), 0), shift(qGreen(s), 1), shift(qBlue(s), 2));
}

// What one full-size pixel shows, computed here from the definition.
QRgb expectedPixel(int x, int y, DiffView view)
{
    const QRgb s = sourcePixel(x, y), r = resultPixel(x, y);
    const int dr = std::abs(qRed(s) - qRed(r)), dg = std::abs(qGreen(s) - qGreen(r)), db = std::abs(qBlue(s) - qBlue(r));
    if (view == DiffView::FalseColour) {
        const int m = std::max({dr, dg, db});
        return qRgb(m, m, m);  // the magnitude; coloured after any reduction
    }
    const int k = DiffFactor(view);
    return qRgb(std::min(255, dr * k), std::min(255, dg * k), std::min(255, db * k));
}

// The difference as the result view would show it: the full-size picture of
// expected pixels, reduced by the views' own drawing, then coloured.
QImage expectedShown(int nReduction, DiffView view)
{
    const std::unique_ptr<CDib> full = MakePicture24(kWidth, kHeight, [view](int x, int y) { return expectedPixel(x, y, view); });
    QImage image(kWidth / nReduction, kHeight / nReduction, QImage::Format_RGB32);
    {
        QPainter dc(&image);
        SetStretchBltMode(dc, HALFTONE);
        EXPECT_TRUE(full->StretchDraw(dc, image.rect(), QRect(0, 0, kWidth, kHeight)));
    }
    if (view == DiffView::FalseColour) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, FalseColour(qBlue(image.pixel(x, y))));
    }
    return image;
}

}  // namespace

// Every mode at every reduction, made in tiles of uneven sizes and compared
// with the whole difference computed directly.
TEST(DifferenceTile, TilesEqualTheDirectComputation)
{
    const std::unique_ptr<CDib> source = MakePicture24(kWidth, kHeight, sourcePixel);
    const std::unique_ptr<CDib> result = MakePicture24(kWidth, kHeight, resultPixel);
    for (DiffView view : {DiffView::Times1, DiffView::Times4, DiffView::Times16, DiffView::FalseColour}) {
        for (int nReduction : {1, 2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(view) << " 1/" << nReduction);
            const QImage expected = expectedShown(nReduction, view);
            // Cut at 0, a third and two fifths across and down, so tiles meet inside blocks.
            const int w = expected.width(), h = expected.height();
            const std::vector<int> xs = {0, w / 3, w / 3 + std::max(1, w / 5), w};
            const std::vector<int> ys = {0, h / 2, h};
            for (size_t i = 0; i + 1 < xs.size(); ++i)
                for (size_t j = 0; j + 1 < ys.size(); ++j) {
                    const QRect rcTile(QPoint(xs[i], ys[j]), QPoint(xs[i + 1] - 1, ys[j + 1] - 1));
                    if (rcTile.isEmpty())
                        continue;
                    QImage tile;
                    ASSERT_TRUE(MakeDifferenceTile(*source, *result, nReduction, rcTile, view, tile));
                    ASSERT_EQ(tile.size(), rcTile.size());
                    for (int y = 0; y < tile.height(); ++y)
                        for (int x = 0; x < tile.width(); ++x)
                            ASSERT_EQ(tile.pixel(x, y) & 0xFFFFFF,
                                      expected.pixel(x + rcTile.left(), y + rcTile.top()) & 0xFFFFFF)
                                << "at " << x + rcTile.left() << "," << y + rcTile.top();
                }
        }
    }
}

// Full size needs no drawing: each pixel is the definition itself.
TEST(DifferenceTile, FullSizePixelsAreTheAmplifiedDifference)
{
    const std::unique_ptr<CDib> source = MakePicture24(kWidth, kHeight, sourcePixel);
    const std::unique_ptr<CDib> result = MakePicture24(kWidth, kHeight, resultPixel);
    for (DiffView view : {DiffView::Times1, DiffView::Times4, DiffView::Times16, DiffView::FalseColour}) {
        QImage tile;
        ASSERT_TRUE(MakeDifferenceTile(*source, *result, 1, QRect(0, 0, kWidth, kHeight), view, tile));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                QRgb want = expectedPixel(x, y, view);
                if (view == DiffView::FalseColour)
                    want = FalseColour(qBlue(want));
                ASSERT_EQ(tile.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << int(view) << " at " << x << "," << y;
            }
    }
}

TEST(DifferenceTile, RefusesWhatCannotBeCompared)
{
    const std::unique_ptr<CDib> source = MakePicture24(kWidth, kHeight, sourcePixel);
    const std::unique_ptr<CDib> narrower = MakePicture24(kWidth - 1, kHeight, resultPixel);
    QImage tile;
    EXPECT_FALSE(MakeDifferenceTile(*source, *narrower, 1, QRect(0, 0, 8, 8), DiffView::Times1, tile));
    EXPECT_FALSE(MakeDifferenceTile(*source, *source, 1, QRect(0, 0, 8, 8), DiffView::Off, tile));
    // A tile reaching past the reduced picture.
    EXPECT_FALSE(MakeDifferenceTile(*source, *source, 2, QRect(0, 0, kWidth / 2 + 1, 4), DiffView::Times1, tile));
    // The same picture differs nowhere.
    ASSERT_TRUE(MakeDifferenceTile(*source, *source, 4, QRect(0, 0, kWidth / 4, kHeight / 4), DiffView::Times16, tile));
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            ASSERT_EQ(tile.pixel(x, y) & 0xFFFFFF, 0u);
}

TEST(DifferenceTile, HeatColoursKeepTheFalseColoursToTwoAndSpreadTheRestToSixteen)
{
    // Below 2.0 a distance is the false colour of 16 times it: 1.0 yellow, 2.0 red.
    for (int m = 0; m <= 32; ++m)
        EXPECT_EQ(HeatColour(float(m) / 16), FalseColour(m)) << m;
    EXPECT_EQ(HeatColour(-1), FalseColour(0));
    EXPECT_EQ(HeatColour(16), qRgb(255, 255, 255));
    EXPECT_EQ(HeatColour(1000), qRgb(255, 255, 255));
    // Each half doubling from 2 to 16 differs plainly from the one below it.
    auto apart = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    for (float f = 2 * std::sqrt(2.0f); f <= 16.01f; f *= std::sqrt(2.0f))
        EXPECT_GE(apart(HeatColour(f), HeatColour(f / std::sqrt(2.0f))), 60) << f;
}

TEST(DifferenceTile, FalseColourRunsFromBlackThroughRedToWhite)
{
    EXPECT_EQ(FalseColour(0) & 0xFFFFFF, 0u);
    EXPECT_EQ(FalseColour(32), qRgb(255, 40, 0));
    EXPECT_EQ(FalseColour(64), qRgb(255, 255, 255));
    EXPECT_EQ(FalseColour(255), qRgb(255, 255, 255));
    // Every level up to 64 looks different from the one below it.
    for (int m = 1; m <= 64; ++m)
        EXPECT_NE(FalseColour(m), FalseColour(m - 1)) << m;
    EXPECT_EQ(NextDiffScale(DiffView::Times1), DiffView::Times4);
    EXPECT_EQ(NextDiffScale(DiffView::FalseColour), DiffView::HeatMap);
    EXPECT_EQ(NextDiffScale(DiffView::HeatMap), DiffView::Times1);
}
