#pragma once
// CDib::Draw and CDib::StretchDraw paint through a QPainter (dib_draw.cpp).
// Only what lies inside the painter's clip and device is read and converted,
// a band of rows at a time; source rectangles reaching past the picture are
// clipped (a destination pixel is drawn when the source pixel under its
// centre lies in the picture). Mirrored or empty rectangles are refused.
//
// Stretch modes live in the painter, as the caller's drawing state: HALFTONE
// averages every source pixel under a destination pixel when reducing,
// COLORONCOLOR samples the one under its centre; both replicate when enlarging.
#include <cstdint>

class QPainter;

enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

int SetStretchBltMode(QPainter& dc, int nMode);  // returns the previous mode

// nPixels of blue, green, red bytes as opaque 0xAARRGGBB words.
void BgrRowToRgb32(const uint8_t* pBgr, uint32_t* pOut, int nPixels);
int GetStretchBltMode(const QPainter& dc);
