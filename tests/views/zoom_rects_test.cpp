/*
 * Checks the geometry of the magnified view, the ladder of zoom factors and the view cursors,
 * without opening a view. The rectangle cases are worked by hand, so they pin down rounding and
 * clamping independently of the painting tests, which use ComputeZoomRects for their own expected
 * values. The cursor test looks at the drawn pixels as well as at size and hot spot.
 */
#include "views/view_cursors.h"
#include "views/zoom_rects.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>

#include <QBitmap>
#include <QPixmap>

#include <vector>

namespace {

// Rectangles as left, top, right, bottom with the right and bottom edges outside.
QRect ltrb(int l, int t, int r, int b)
{
    // QRect takes a width and height, and its right() is the last column inside. The edges 425 and
    // 575 thus make a width of 150 with right() at 574.
    return QRect(l, t, r - l, b - t);
}

TEST(ZoomRects, WorkedCases)
{
    // Here w and h are the picture's size and m the factor. Parts of blocks count as whole ones: a
    // 100 x 50 client at x3 takes 34 x 17 pixels and a destination of 102 x 51, slightly larger
    // than the client. Near an edge the source part is shifted, not shrunk: centre 990 in 1000
    // columns gives 850 to 1000.
    const struct {
        const char* pszName;
        QRect rcClient;
        int w, h, m;
        QPoint ptCenter;
        QRect rcSrc;
        QRect rcDest;
    } cases[] = {
        {"centred", ltrb(0, 0, 300, 200), 1000, 800, 2, {500, 400}, ltrb(425, 350, 575, 450), ltrb(0, 0, 300, 200)},
        {"near the top left", ltrb(0, 0, 300, 200), 1000, 800, 2, {10, 10}, ltrb(0, 0, 150, 100),
         ltrb(0, 0, 300, 200)},
        {"near the bottom right", ltrb(0, 0, 300, 200), 1000, 800, 2, {990, 790}, ltrb(850, 700, 1000, 800),
         ltrb(0, 0, 300, 200)},
        {"centre at the origin", ltrb(0, 0, 300, 200), 1000, 800, 2, {0, 0}, ltrb(0, 0, 150, 100),
         ltrb(0, 0, 300, 200)},
        {"small image sits top left", ltrb(0, 0, 300, 200), 20, 10, 8, {10, 5}, ltrb(0, 0, 20, 10),
         ltrb(0, 0, 160, 80)},
        {"odd width shows a half column", ltrb(0, 0, 301, 200), 1000, 800, 2, {500, 400}, ltrb(425, 350, 576, 450),
         ltrb(0, 0, 302, 200)},
        {"whole height when taller than the image", ltrb(0, 0, 300, 200), 1000, 30, 4, {500, 15},
         ltrb(463, 0, 538, 30), ltrb(0, 0, 300, 120)},
        {"whole width when wider than the image", ltrb(0, 0, 300, 200), 140, 800, 2, {70, 400},
         ltrb(0, 350, 140, 450), ltrb(0, 0, 280, 200)},
        {"magnified three times, rounded up", ltrb(0, 0, 100, 50), 1000, 800, 3, {500, 400},
         ltrb(484, 392, 518, 409), ltrb(0, 0, 102, 51)},
        {"client not at the origin", ltrb(5, 7, 305, 207), 1000, 800, 2, {500, 400}, ltrb(425, 350, 575, 450),
         ltrb(5, 7, 305, 207)},
        {"x1", ltrb(0, 0, 300, 200), 1000, 800, 1, {500, 400}, ltrb(350, 300, 650, 500), ltrb(0, 0, 300, 200)},
        {"x16 at the right edge", ltrb(0, 0, 300, 200), 1000, 800, 16, {999, 0}, ltrb(981, 0, 1000, 13),
         ltrb(0, 0, 304, 208)},
        {"empty client", ltrb(0, 0, 0, 0), 1000, 800, 2, {500, 400}, ltrb(500, 400, 500, 400), ltrb(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The rectangle goes in as the client area and comes back as the area the magnified
        // picture covers, so each case needs its own copy.
        QRect rcDest = c.rcClient;
        QRect rcSrc;
        ComputeZoomRects(rcDest, rcSrc, c.w, c.h, c.m, c.ptCenter);
        EXPECT_EQ(rcSrc, c.rcSrc);
        EXPECT_EQ(rcDest, c.rcDest);
    }
}

TEST(ZoomRects, StepsUpAndDown)
{
    // Eleven steps lead from 1 to 16, by ones up to 8 and by twos after that; the twelfth shows
    // that the factor stays at 16.
    std::vector<int> up{1};
    for (int i = 0; i < 12; ++i)
        up.push_back(StepZoomValue(up.back(), true));
    EXPECT_EQ(up, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 16}));

    // The same ladder downwards, where the twelfth step must stay at 1 and not reach 0.
    std::vector<int> down{16};
    for (int i = 0; i < 12; ++i)
        down.push_back(StepZoomValue(down.back(), false));
    EXPECT_EQ(down, (std::vector<int>{16, 14, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
}

TEST(ViewCursors, SizesAndHotSpots)
{
    const struct {
        int nId;
        QPoint ptHot;
    } cases[] = {{IDC_HAND_DRAG, {6, 6}}, {IDC_ZOOM_FOLLOW, {8, 9}}, {IDC_ZOOM_FIXED, {8, 9}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nId);
        const QCursor& cursor = LoadViewCursor(c.nId);
        // The shape is asserted first, since a cursor of a standard shape has no picture of its
        // own to examine below.
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), c.ptHot);
        // Drawn for the screen's scale, 32 of its own pixels square.
        const QPixmap picture = cursor.pixmap();
        EXPECT_EQ(picture.devicePixelRatio(), qGuiApp->devicePixelRatio());
        // Size in logical units: at a device pixel ratio of 2 the pixmap holds 64 x 64 pixels and
        // still measures 32 x 32.
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(32, 32));
        // A picture is drawn, black and white, not an empty one.
        const QImage image = picture.toImage();
        int nBlack = 0;
        int nWhite = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                // Fully opaque pixels alone are counted, because a transparent one has grey value
                // 0 and would pass for black. Greys from 64 to 192, such as softened edges, count
                // for neither colour.
                nBlack += qAlpha(rgb) == 255 && qGray(rgb) < 64;
                nWhite += qAlpha(rgb) == 255 && qGray(rgb) > 192;
            }
        EXPECT_GT(nBlack, 20);
        EXPECT_GT(nWhite, 20);
    }
}

}  // namespace
