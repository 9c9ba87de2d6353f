#pragma once
// The colour stage of the butteraugli distance: 8-bit sRGB to linear light,
// linear light to the opsin-dynamics X, Y, B planes, and the pull of both
// pictures towards their average where brightness jumps.
#include "metrics/float_planes.h"

#include <array>

class CDib;

namespace butteraugli {

using Planes = std::array<CFloatPlane, 3>;

// Rows of the picture as linear R, G, B, 0 to 255.
bool linearPlanes(CWorkers& workers, const CDib& dib, const CRowRange& rows, Planes& rgb);

// Rows of rgb become X, Y, B: each pixel's absorbance scaled by the gamma
// slope of its surroundings, blurred by kernel. rgb holds the rows the blur reads.
bool opsinDynamics(CWorkers& workers, const CBlurKernel& kernel, int nHeight, const CRowRange& rows, Planes& rgb,
                   CFloatPlane& tmp, Planes& blurred);

// Where brightness jumps between neighbours, both pictures' rows are pulled
// towards their average: such changes hide differences. The planes hold the
// rows next to rows as well.
bool maskHighIntensityChange(CWorkers& workers, int nHeight, const CRowRange& rows, Planes& xyb0, Planes& xyb1,
                             CFloatPlane& averageY);

}  // namespace butteraugli
