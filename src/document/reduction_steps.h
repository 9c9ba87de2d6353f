#pragma once
// The reductions the image views show pictures at: the fixed steps of the
// menus, the step keys' order, and the fit to a pane.
#include "platform/win_types.h"

#include <QSize>

// Fitting a huge picture into a tiny pane stops here.
constexpr int kMaxReduction = 64;

// The divisor a reduction command chooses, 0 for the fit, -1 for any other command.
int ReductionOfCommand(UINT nID);
// The next of x1, 1/2, 1/3, 1/4, 1/6, 1/8, 1/16 from nReduction towards x1
// (bLess) or away from it; a fitted divisor between two steps goes to the
// nearer one in that direction. Unchanged at the ends.
int StepReduction(int nReduction, bool bLess);
// The smallest divisor at which a picture of sizePicture, divided as the
// views divide it, fits sizeClient whole; 1 when it fits at full size.
int FitReduction(const QSize& sizePicture, const QSize& sizeClient);
