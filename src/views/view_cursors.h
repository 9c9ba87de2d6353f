#pragma once
// The views' own cursors, 32 x 32 black and white pictures drawn here.
#include <QCursor>

enum : int {
    IDC_HAND_DRAG = 131,    // a hand with spread fingers, hot spot 6, 6
    IDC_ZOOM_FOLLOW = 132,  // a thin cross, hot spot 8, 9
    IDC_ZOOM_FIXED = 133,   // a padlock, hot spot 8, 9
};

// The cursor of that number; the arrow for any other. Made once, on the
// user-interface thread.
const QCursor& LoadViewCursor(int nId);
