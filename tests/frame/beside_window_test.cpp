/*
 * A table test of BesideWindow: each case places a client area of the wanted size next to a main
 * window and compares it with an exact rectangle, then checks that this rectangle, grown by its
 * frame margins, still lies inside the free area.
 */
#include "frame/beside_window.h"

#include <gtest/gtest.h>

namespace {

TEST(BesideWindow, RightThenLeftThenTheScreensEdgeAlwaysInside)
{
    // 1366x768 with a 30-pixel panel; the window manager adds 4 pixels and a 24-pixel title.
    const QRect rcFree(0, 0, 1366, 738);
    const QMargins frame(4, 24, 4, 4);
    const struct {
        const char* pszName;
        QRect rcMain;
        QSize size;
        // The client area without its frame: 40 + 800 + 4 = 844 at the right, 500 - 4 - 400 = 96
        // at the left, 1366 - 4 - 400 = 962 at the edge.
        QRect rcExpected;
    } cases[] = {
        {"room at the right", QRect(40, 40, 800, 560), QSize(400, 500), QRect(844, 64, 400, 500)},
        {"room at the left only", QRect(500, 40, 820, 560), QSize(400, 500), QRect(96, 64, 400, 500)},
        {"room on neither side", QRect(100, 0, 1200, 700), QSize(400, 500), QRect(962, 24, 400, 500)},
        {"taller than the screen", QRect(40, 40, 800, 560), QSize(400, 2000), QRect(844, 24, 400, 710)},
        {"main window partly below the screen", QRect(40, 600, 800, 560), QSize(400, 500), QRect(844, 234, 400, 500)},
        {"wider than the screen", QRect(40, 40, 800, 560), QSize(3000, 300), QRect(4, 64, 1358, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QRect rc = BesideWindow(c.rcMain, c.size, rcFree, frame);
        EXPECT_EQ(rc, c.rcExpected);
        EXPECT_TRUE(rcFree.contains(rc + frame));
    }
}

}  // namespace
