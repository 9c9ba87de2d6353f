/*
 * Maps menu commands to divisors, steps through the fixed divisors and finds the one that fits a
 * pane. The searches return their first match, so kSteps must stay in ascending order.
 */
#include "document/reduction_steps.h"

#include "resources/command_ids.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kSteps[] = {1, 2, 3, 4, 6, 8, 16};

}  // namespace

int ReductionOfCommand(UINT nID)
{
    switch (nID) {
    case ID_VIEW_REDUCE_1: return 1;
    case ID_VIEW_REDUCE_2: return 2;
    case ID_VIEW_REDUCE_3: return 3;
    case ID_VIEW_REDUCE_4: return 4;
    case ID_VIEW_REDUCE_6: return 6;
    case ID_VIEW_REDUCE_8: return 8;
    case ID_VIEW_REDUCE_16: return 16;
    case ID_VIEW_REDUCE_FIT: return 0;
    default: return -1;
    }
}

int StepReduction(int nReduction, bool bLess)
{
    if (bLess) {
        // From the largest down, the first smaller step is the nearest: a fitted 5 goes to 4 here,
        // and to 6 in the loop below.
        for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
            if (*it < nReduction)
                return *it;
        return nReduction;
    }
    for (int n : kSteps)
        if (n > nReduction)
            return n;
    return nReduction;
}

int FitReduction(const QSize& sizePicture, const QSize& sizeClient)
{
    if (sizeClient.width() <= 0 || sizeClient.height() <= 0)
        return 1;
    // Integer division drops the remainder: 1001 pixels at n = 2 count as 500 and fit a 500-pixel
    // pane.
    for (int n = 1; n < kMaxReduction; ++n)
        if (sizePicture.width() / n <= sizeClient.width() && sizePicture.height() / n <= sizeClient.height())
            return n;
    return kMaxReduction;
}
