#pragma once
// The XMP packet that saving writes, edited as RDF through exempi: the
// property tree is read whatever form the writer chose (attributes, elements,
// structures in arrays) and written out again only when something changed.
#include <cstdint>
#include <string>
#include <vector>

struct XmpEditOptions {
    bool bResetOrientation = false;  // the picture was turned upright: tiff:Orientation becomes 1
    bool bStripLocation = false;     // every coordinate, altitude and GPS property goes
};

// The packet as given when nothing needs changing; under the location rule
// always written anew from what the library read. Empty when it must go: a
// location is to be removed but the packet does not parse, so nothing can be
// shown to be left in it. A packet that does not parse is otherwise kept.
std::vector<uint8_t> EditXmpForSaving(const std::vector<uint8_t>& xmp, const XmpEditOptions& options);

// Whether a property (its path as exempi gives it, such as
// "Iptc4xmpExt:LocationShown[1]/exif:GPSLatitude") holds a position: a name,
// in any namespace, that starts with "GPS" or names a latitude, longitude or
// altitude, regardless of case.
bool IsXmpLocationProperty(const std::string& strPath);

// The paths of the packet's location properties; empty also when it does not parse.
std::vector<std::string> XmpLocationProperties(const std::vector<uint8_t>& xmp);
