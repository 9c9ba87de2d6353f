#pragma once
// The metadata of a GIF file, in the form a JPEG carries it: the ICC profile
// of the "ICCRGBG1" "012" application extension (its sub-blocks joined) and
// the XMP packet of the "XMP Data" "XMP" one (the packet's raw bytes before
// the trailer that lets a reader skip it as sub-blocks). Read within the
// bytes given; anything malformed is left out, never an error.
#include "metadata/jpeg_metadata.h"

#include <cstddef>
#include <cstdint>

JpegMetadata ReadGifMetadata(const uint8_t* pData, size_t nSize);
