/*
 * Looks up luminance sampling factors in a fixed table, by pair or by index, and separately judges
 * which pairs can be encoded.
 */
#include "codec/jpeg_params.h"

// Row order matters: kStandardSamplingMode finds 2x2 by index 3.
const SamplingMode kSamplingModes[kSamplingModeCount] = {
    {"4:4:4", 1, 1},
    {"4:2:2 (2x1)", 2, 1},
    {"4:2:2 (1x2)", 1, 2},
    {"4:1:1 (2x2)", 2, 2},
    {"4:1:1 (4x1)", 4, 1},
    {"4:1:1 (1x4)", 1, 4},
    {"6:1:1 (3x2)", 3, 2},
    {"6:1:1 (2x3)", 2, 3},
    {"8:1:1 (4x2)", 4, 2},
    {"8:1:1 (2x4)", 2, 4},
};

int FindSamplingMode(int32_t nHorizontal, int32_t nVertical)
{
    for (int i = 0; i < kSamplingModeCount; ++i) {
        if (kSamplingModes[i].wHorizontal == nHorizontal && kSamplingModes[i].wVertical == nVertical)
            return i;
    }
    // 3x1 ends here too, though IsSamplingPossible accepts it.
    return -1;
}

const SamplingMode* GetSamplingMode(int nIndex)
{
    // Row 0 names nothing: "4:4:4" is the absence of down-sampling.
    if (nIndex < 1 || nIndex >= kSamplingModeCount)
        return nullptr;
    return &kSamplingModes[nIndex];
}

bool IsSamplingPossible(int32_t nHorizontal, int32_t nVertical)
{
    // The range tests run first, so the product cannot overflow; 4x2 gives 8 and passes, 3x3 gives
    // 9 and fails.
    return nHorizontal >= 1 && nHorizontal <= 4 && nVertical >= 1 && nVertical <= 4 && nHorizontal * nVertical <= 8;
}
