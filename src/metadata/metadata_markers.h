#pragma once
// The APP markers that carry metadata into a saved JPEG stream, in the order
// they are written right after the stream's start: APP1 Exif, APP1 XMP, APP13
// with Photoshop's IPTC resources, then the ICC profile in numbered APP2 chunks.
#include "metadata/jpeg_metadata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class MetadataPolicy {
    KeepAll,   // EXIF (without its thumbnail), XMP, IPTC and the ICC profile
    StripGps,  // the same without any coordinate, altitude or GPS time
    StripAll,  // neither EXIF, XMP nor IPTC; the ICC profile stays
};

struct MetadataSaveOptions {
    MetadataPolicy nPolicy = MetadataPolicy::KeepAll;
    bool bTurned = false;  // the picture was turned upright by its orientation
    // The saved picture's size when it was resized, else 0: EXIF says it.
    int32_t nPixelWidth = 0;
    int32_t nPixelHeight = 0;
};

struct JpegMarker {
    int nCode = 0;               // 0xE1 for APP1, 0xE2 for APP2, 0xED for APP13
    std::vector<uint8_t> data;   // the payload, signature included, without the length
};

// A marker's length field counts itself: 65535 - 2 bytes of payload at most.
constexpr size_t kMaxMarkerPayload = 65533;
constexpr size_t kMaxIccChunk = kMaxMarkerPayload - kIccHeaderSize;  // 65519
constexpr size_t kMaxIccChunks = 255;

std::vector<JpegMarker> BuildMetadataMarkers(const JpegMetadata& meta, const MetadataSaveOptions& options);
