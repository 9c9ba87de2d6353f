#pragma once
// Where a window that leaves the main one opens: beside it, on its screen.
#include <QMargins>
#include <QRect>

// The client area for a window of sizeWanted beside rcMain (the main
// window's frame): to its right, else to its left, else at the right edge of
// rcFree (the screen's free area), inside rcFree in each case. frame holds
// what the window manager is expected to add around the new window.
QRect BesideWindow(const QRect& rcMain, const QSize& sizeWanted, const QRect& rcFree, const QMargins& frame);
