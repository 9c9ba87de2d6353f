#include "views/zoom_rects.h"

namespace {

// One axis: the first image pixel shown and their count, for a view of
// nView pixels over an image of nImage pixels.
void zoomAxis(int nView, int nImage, int nFactor, int nCenter, int& nFirst, int& nCount)
{
    nCount = (nFactor + nView - 1) / nFactor;
    if (nCount > nImage) {
        nFirst = 0;
        nCount = nImage;
        return;
    }
    nFirst = nCenter - nView / (2 * nFactor);
    if (nFirst < 0)
        nFirst = 0;
    else if (nFirst + nCount > nImage)
        nFirst = nImage - nCount;
}

}  // namespace

void ComputeZoomRects(QRect& rcDest, QRect& rcSrc, int nWidth, int nHeight, int nFactor, const QPoint& ptCenter)
{
    if (nFactor < kMinZoomFactor)
        nFactor = kMinZoomFactor;
    int sx, f, sy, e;
    zoomAxis(rcDest.width(), nWidth, nFactor, ptCenter.x(), sx, f);
    zoomAxis(rcDest.height(), nHeight, nFactor, ptCenter.y(), sy, e);
    rcSrc = QRect(sx, sy, f, e);
    rcDest = QRect(rcDest.left(), rcDest.top(), f * nFactor, e * nFactor);
}

int StepZoomValue(int nFactor, bool bUp)
{
    if (bUp)
        return nFactor >= kMaxZoomFactor ? nFactor : nFactor + (1 << (nFactor / 8));
    return nFactor <= kMinZoomFactor ? nFactor : nFactor - (1 << ((nFactor - 1) / 8));
}
