#pragma once
// The EXIF orientation (TIFF tag 274) and turning a picture upright by it.
// The value says how the stored rows lie on the upright picture: 1 as stored,
// 2 mirrored left to right, 3 turned 180 degrees, 4 mirrored top to bottom,
// 5 transposed, 6 needing a quarter turn clockwise, 7 transversed, 8 needing
// a quarter turn counter-clockwise.
#include <cstdint>
#include <vector>

class CDib;
class CTiffReader;
struct TiffIfd;

// 1..8 from the first IFD of an EXIF block; 1 when absent or malformed.
int ExifOrientation(const std::vector<uint8_t>& exif);
// The same from an IFD already read.
int OrientationOf(const CTiffReader& reader, const TiffIfd& ifd);

// Whether the orientation swaps width and height.
inline bool OrientationTransposes(int nOrientation) { return nOrientation >= 5 && nOrientation <= 8; }

// Turns and mirrors a 24-bit picture upright. Values other than 2..8 leave it
// as it is. False, and the picture unchanged, when it is not 24-bit or memory
// runs out.
bool ApplyOrientation(CDib& dib, int nOrientation);
