#pragma once
// The metadata of a WebP file, in the form a JPEG carries it: the ICCP, EXIF
// and "XMP " chunks of the extended format, each taken only when the VP8X
// chunk's flags announce it. Read within the bytes given (and the RIFF size);
// anything malformed is left out, never an error.
#include "metadata/jpeg_metadata.h"

#include <cstddef>
#include <cstdint>

JpegMetadata ReadWebpMetadata(const uint8_t* pData, size_t nSize);
