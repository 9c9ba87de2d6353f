#pragma once
// Careful textual edits of an XMP packet: no XML parser, so only the plain
// forms that writers use are touched, and anything else is left as it is.
#include <cstdint>
#include <vector>

// Sets tiff:Orientation to 1, written as an attribute (tiff:Orientation="6")
// or an element (<tiff:Orientation>6</tiff:Orientation>). False, and the
// packet unchanged, when no such value is found.
bool SetXmpOrientationUpright(std::vector<uint8_t>& xmp);

// Whether the packet names a GPS position (exif:GPSLatitude or GPSLongitude
// in any form).
bool XmpHasGpsPosition(const std::vector<uint8_t>& xmp);
