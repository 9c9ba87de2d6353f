#include "image/dib_reader.h"

bool ReadPackedDib(const uint8_t*, size_t, const uint8_t*, size_t, DibParts&)
{
    return false;
}

bool ReadBmpFile(const uint8_t*, size_t, DibParts&)
{
    return false;
}
