#include "image/dib_draw.h"

#include "image/dib.h"

#include <QPainter>

int SetStretchBltMode(QPainter& dc, int nMode)
{
    const int nOld = GetStretchBltMode(dc);
    dc.setRenderHint(QPainter::SmoothPixmapTransform, nMode == HALFTONE);
    return nOld;
}

int GetStretchBltMode(const QPainter& dc)
{
    return dc.testRenderHint(QPainter::SmoothPixmapTransform) ? HALFTONE : COLORONCOLOR;
}

bool CDib::Draw(QPainter&, int, int) const
{
    return false;
}

bool CDib::StretchDraw(QPainter&, const QRect&, const QRect&) const
{
    return false;
}
