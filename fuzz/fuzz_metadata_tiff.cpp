// The TIFF metadata reader: the first IFD's orientation, ICC profile and XMP.
#include "metadata/tiff_metadata.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const TiffMetadata meta = ReadTiffMetadata(pData, nSize);
    if (meta.nOrientation < 1 || meta.nOrientation > 8 || meta.icc.size() > nSize || meta.xmp.size() > nSize)
        std::abort();
    return 0;
}
