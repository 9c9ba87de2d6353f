#pragma once
// The program's pictures, keyed by their numbers and drawn here in code:
// the toolbar bitmaps, the tab icons and the application icon.
#include "platform/win_types.h"

#include <QIcon>
#include <QImage>
#include <QList>

class QPainter;

enum : UINT {
    IDI_MAINFRAME = 128,    // application icon
    IDB_TOOLBAR_16 = 128,   // the toolbar's eight buttons in 16 colours
    IDB_TAB_ICONS = 170,    // file, clipboard, scanner
    IDB_TOOLBAR_256 = 180,  // the toolbar's eight buttons in full colour
    IDB_TOOLBAR_EXTRA = 241, // our own buttons: difference view, size curve, optimised coding, batch
};

constexpr int kButtonImageSize = 16;

// Bitmap nId: a strip of 16 x 16 pictures side by side, transparent where
// nothing is drawn (no magenta key colour); a null image when there is none.
// Drawn anew at rScale device pixels a pixel for scaled screens (the
// 16-colour toolbar only at 1).
QImage LoadBitmapResource(UINT nId, qreal rScale = 1);
// The pictures of bitmap nId as icons, each drawn for 1, 1.25, 1.5 and 2
// device pixels a pixel.
QList<QIcon> LoadIconStrip(UINT nId);

// The application icon on an nSize-pixel square from the painter's origin,
// as vectors: also what the installed icons are made from.
void PaintAppIcon(QPainter& p, int nSize);

// Icon nId in 16, 24, 32, 48, 64, 128 and 256 pixels; a null icon when none.
QIcon LoadIconResource(UINT nId);
