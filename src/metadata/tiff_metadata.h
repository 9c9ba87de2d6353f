#pragma once
// What opening a TIFF file takes from its first IFD: the orientation, the ICC
// profile and the XMP packet. Read within the bytes given; a malformed field
// is left out, never an error.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TiffMetadata {
    int nOrientation = 1;       // 1..8 as EXIF numbers them
    std::vector<uint8_t> icc;   // tag 34675
    std::vector<uint8_t> xmp;   // tag 700
};

TiffMetadata ReadTiffMetadata(const uint8_t* pData, size_t nSize);
