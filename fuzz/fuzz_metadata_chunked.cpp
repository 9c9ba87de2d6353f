// The PNG, WebP and GIF metadata readers, a target each: VLM_FUZZ_READER
// names the one built.
#include "colour/colour_transform.h"
#include "metadata/gif_metadata.h"
#include "metadata/metadata_markers.h"
#include "metadata/png_metadata.h"
#include "metadata/webp_metadata.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const JpegMetadata meta = VLM_FUZZ_READER(pData, nSize);
    // Only what PNG inflates may outgrow the input, and never past its cap.
    if (meta.icc.size() > std::max(nSize, CColourTransform::kMaxProfileSize) || meta.exif.size() > nSize ||
        meta.xmp.size() > std::max(nSize, kMaxMarkerPayload))
        std::abort();
    return 0;
}
