#pragma once
// The metadata of a PNG file, in the form a JPEG carries it: the ICC profile
// of iCCP, the EXIF block of eXIf and the XMP packet of the iTXt chunk named
// XML:com.adobe.xmp. Chunks are read within the bytes given and only when
// their CRC holds; anything malformed is left out, never an error.
#include "metadata/jpeg_metadata.h"

#include <cstddef>
#include <cstdint>

JpegMetadata ReadPngMetadata(const uint8_t* pData, size_t nSize);
