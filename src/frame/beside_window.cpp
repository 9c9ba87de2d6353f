/*
 * Picks the client area's place after taking the expected frame off the free area, so edges
 * compare directly.
 */
#include "frame/beside_window.h"

#include <algorithm>

QRect BesideWindow(const QRect& rcMain, const QSize& sizeWanted, const QRect& rcFree, const QMargins& frame)
{
    const QRect rcRoom = rcFree - frame;
    // Bounding the height here keeps the clamp's upper limit below from falling under its lower
    // one.
    const QSize size = sizeWanted.boundedTo(rcRoom.size());
    int x = rcMain.right() + 1 + frame.left();
    if (x + size.width() - 1 > rcRoom.right()) {
        x = rcMain.left() - frame.right() - size.width();
        if (x < rcRoom.left())
            x = rcRoom.right() + 1 - size.width();
    }
    const int y = std::clamp(rcMain.top() + frame.top(), rcRoom.top(), rcRoom.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}
