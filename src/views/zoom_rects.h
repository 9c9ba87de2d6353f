#pragma once
// The geometry both zoom views paint with, and the magnification steps.
#include <QPoint>
#include <QRect>

// rcClient in, the area the magnified pixels cover out (it may pass the
// client's right and bottom edges by less than nFactor pixels, since partly
// visible image pixels are drawn whole); the image pixels shown, in rcSrc.
// The centre pixel lands in the middle unless an image edge would leave a gap;
// an image smaller than the view sits in the top left corner.
void ComputeZoomRects(QRect& rcDest, QRect& rcSrc, int nWidth, int nHeight, int nFactor, const QPoint& ptCenter);

// The factor one step up or down: 1, 2, ... 8, 10, 12, 14, 16; unchanged at the limits.
int StepZoomValue(int nFactor, bool bUp);

constexpr int kMinZoomFactor = 1;
constexpr int kMaxZoomFactor = 16;
