#pragma once
#include "codec/jpeg_params.h"

#include <cstddef>
#include <cstdint>

// The round trip written straight against the JPEG library, as the yardstick:
// BGR rows from a bottom-up buffer into a growing memory buffer, and back into
// a freshly allocated bottom-up buffer. Returns the stream's length.
size_t RawRoundTrip(const uint8_t* pBits, int nWidth, int nHeight, const JpegEncoding& encoding);
