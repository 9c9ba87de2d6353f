// Photoshop's resources on their own: what saving keeps of them reads back as
// the same resources, holds only the kinds carried, and its IPTC record reads.
#include "metadata/photoshop_irb.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::vector<uint8_t> irb(pData, pData + nSize);
    const std::vector<uint8_t> edited = EditIrbForSaving(irb);
    if (EditIrbForSaving(edited) != edited)
        std::abort();
    for (const IrbResource& resource : ReadIrbResources(edited.data(), edited.size())) {
        if (resource.nId == kIrbIptc ? !IsIptcIim(resource.data)
                                     : resource.nId != kIrbIptcDigest && resource.nId != kIrbCopyrightFlag &&
                                           resource.nId != kIrbCopyrightUrl)
            std::abort();
    }
    return 0;
}
