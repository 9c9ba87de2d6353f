#include "metadata/metadata_markers.h"

#include "metadata/exif_editor.h"
#include "metadata/photoshop_irb.h"
#include "metadata/xmp_packet.h"

#include <algorithm>

namespace {

// A payload that does not fit one marker is left out: EXIF cannot be split,
// and extended XMP would need the packet rewritten.
void addBlock(std::vector<JpegMarker>& markers, int nCode, const char* pszSignature, size_t nSignature,
              const std::vector<uint8_t>& block)
{
    if (block.empty() || block.size() > kMaxMarkerPayload - nSignature)
        return;
    JpegMarker marker{nCode, {}};
    marker.data.reserve(nSignature + block.size());
    marker.data.insert(marker.data.end(), pszSignature, pszSignature + nSignature);
    marker.data.insert(marker.data.end(), block.begin(), block.end());
    markers.push_back(std::move(marker));
}

void addIcc(std::vector<JpegMarker>& markers, const std::vector<uint8_t>& icc)
{
    const size_t nChunks = (icc.size() + kMaxIccChunk - 1) / kMaxIccChunk;
    if (nChunks == 0 || nChunks > kMaxIccChunks)
        return;
    for (size_t i = 0; i < nChunks; ++i) {
        const size_t nBegin = i * kMaxIccChunk;
        const size_t nEnd = std::min(icc.size(), nBegin + kMaxIccChunk);
        JpegMarker marker{kMarkerApp2, {}};
        marker.data.reserve(kIccHeaderSize + nEnd - nBegin);
        marker.data.insert(marker.data.end(), kIccSignature, kIccSignature + sizeof kIccSignature);
        marker.data.push_back(uint8_t(i + 1));
        marker.data.push_back(uint8_t(nChunks));
        marker.data.insert(marker.data.end(), icc.begin() + ptrdiff_t(nBegin), icc.begin() + ptrdiff_t(nEnd));
        markers.push_back(std::move(marker));
    }
}

}  // namespace

std::vector<JpegMarker> BuildMetadataMarkers(const JpegMetadata& meta, const MetadataSaveOptions& options)
{
    std::vector<JpegMarker> markers;
    // The profile says what the pixels' numbers mean: without it every other
    // program would show other colours. It stays whatever else goes.
    if (options.nPolicy == MetadataPolicy::StripAll) {
        addIcc(markers, meta.icc);
        return markers;
    }
    const bool bStripGps = options.nPolicy == MetadataPolicy::StripGps;
    if (!meta.exif.empty())
        addBlock(markers, kMarkerApp1, kExifSignature, kExifSignatureSize,
                 EditExifForSaving(meta.exif, {options.bTurned, bStripGps, options.nPixelWidth, options.nPixelHeight}));
    addBlock(markers, kMarkerApp1, kXmpSignature, kXmpSignatureSize,
             EditXmpForSaving(meta.xmp, {options.bTurned, bStripGps}));
    // Resources of one block only: not every reader joins them.
    addBlock(markers, kMarkerApp13, kPhotoshopSignature, kPhotoshopSignatureSize, EditIrbForSaving(meta.irb));
    addIcc(markers, meta.icc);
    return markers;
}
