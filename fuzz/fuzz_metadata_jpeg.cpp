// The metadata path on a JPEG stream's bytes: the marker reader, the EXIF
// orientation, and the markers saving would write under every policy, which
// edits the EXIF block and the XMP packet and sorts Photoshop's resources.
// The same bytes also go in as each block, so mutations reach the IFD walker
// without a JPEG around them.
#include "metadata/exif_editor.h"
#include "metadata/jpeg_metadata.h"
#include "metadata/metadata_markers.h"
#include "metadata/orientation.h"

#include <cstdlib>

namespace {

void checkMarkers(const JpegMetadata& meta)
{
    for (const MetadataPolicy nPolicy : {MetadataPolicy::KeepAll, MetadataPolicy::StripGps})
        for (const JpegMarker& marker : BuildMetadataMarkers(meta, {nPolicy, true}))
            if (marker.data.size() > kMaxMarkerPayload)
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const JpegMetadata meta = ReadJpegMetadata(pData, nSize);
    ExifOrientation(meta.exif);
    checkMarkers(meta);

    JpegMetadata raw;
    raw.exif.assign(pData, pData + nSize);
    raw.xmp = raw.exif;
    raw.irb = raw.exif;
    const int nOrientation = ExifOrientation(raw.exif);
    if (nOrientation < 1 || nOrientation > 8)
        std::abort();
    // An edited block is read again: what we write must stay readable.
    const std::vector<uint8_t> edited = EditExifForSaving(raw.exif, {true, true});
    if (edited.size() > raw.exif.size() || (!edited.empty() && ExifOrientation(edited) != 1 && nOrientation != 1))
        std::abort();
    checkMarkers(raw);
    return 0;
}
