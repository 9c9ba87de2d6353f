// An ICC profile as a JPEG carries it: made into a transform to sRGB, which
// then converts a few pixels of every kind of colour, rows apart; and the
// same bytes taken as a gray and as a CMYK picture's profile.
#include "colour/colour_transform.h"
#include "colour/gray_conversion.h"
#include "colour/ink_transform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const CColourTransform transform(pData, nSize);
    uint8_t pixels[2][7 * 4 + 4];  // two rows of seven pixels and some padding
    for (size_t i = 0; i < sizeof pixels; ++i)
        reinterpret_cast<uint8_t*>(pixels)[i] = uint8_t(i * 37);
    transform.ApplyToRows(&pixels[0][0], 7, 2, sizeof pixels[0]);
    ConvertGrayToSrgb(std::vector<uint8_t>(pData, pData + nSize), &pixels[0][0], 9, 2, sizeof pixels[0]);
    const CInkTransform ink(pData, nSize, nSize % 2 != 0, true);
    uint8_t rgb[7 * 3];
    ink.ConvertRow(&pixels[0][0], rgb, 7);
    return 0;
}
