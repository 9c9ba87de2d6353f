// The metadata path on a JPEG stream's bytes: the marker reader, the EXIF
// orientation, and the markers saving would write under every policy, which
// edits the EXIF block and the XMP packet and sorts Photoshop's resources.
// The same bytes also go in as each block, so mutations reach the IFD walker
// without a JPEG around them.
#include "metadata/exif_editor.h"
#include "metadata/jpeg_metadata.h"
#include "metadata/metadata_markers.h"
#include "metadata/orientation.h"
#include "metadata/tiff_reader.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether a reader following every IFD link (the chain, Exif, Interop,
// SubIFDs, every SHORT or LONG value) finds a GPS pointer: the editor
// promises none under the GPS rule.
bool namesGps(const std::vector<uint8_t>& exif)
{
    const CTiffReader reader(exif.data(), exif.size());
    std::vector<uint32_t> pending{reader.GetFirstIfdOffset()}, visited;
    while (!pending.empty() && visited.size() < 256) {
        const uint32_t nOffset = pending.back();
        pending.pop_back();
        TiffIfd ifd;
        if (std::find(visited.begin(), visited.end(), nOffset) != visited.end() || !reader.ReadIfd(nOffset, ifd))
            continue;
        visited.push_back(nOffset);
        pending.push_back(ifd.nNext);
        for (const TiffEntry& entry : ifd.entries) {
            if (entry.nTag == kTagGpsIfd)
                return true;
            if ((entry.nTag != kTagExifIfd && entry.nTag != kTagInteropIfd && entry.nTag != kTagSubIfds) ||
                (entry.nType != kTiffShort && entry.nType != kTiffLong))
                continue;
            for (uint32_t i = 0; entry.bValueInBlock && i < entry.nCount && i < 64; ++i)
                pending.push_back(entry.nType == kTiffShort ? reader.Get16(entry.nValuePos + 2 * size_t(i))
                                                            : reader.Get32(entry.nValuePos + 4 * size_t(i)));
        }
    }
    return false;
}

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
    if (edited.size() > raw.exif.size() || (!edited.empty() && ExifOrientation(edited) != 1 && nOrientation != 1) ||
        namesGps(edited))
        std::abort();
    checkMarkers(raw);
    return 0;
}
