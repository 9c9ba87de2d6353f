#pragma once
// Stretch modes live in the painter, as the caller's drawing state: HALFTONE
// smooths (area averaging when reducing), COLORONCOLOR replicates pixels.
class QPainter;

enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

int SetStretchBltMode(QPainter& dc, int nMode);  // returns the previous mode
int GetStretchBltMode(const QPainter& dc);
