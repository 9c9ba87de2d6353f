#pragma once
// The EXIF block that saving writes, made from the source's block by editing
// it in place: every offset in it keeps its meaning, so maker notes (whose
// inner offsets no general writer can know) stay intact.
#include <cstdint>
#include <vector>

struct ExifEditOptions {
    bool bResetOrientation = false;  // the picture was turned upright: orientation becomes 1
    bool bStripGps = false;          // the GPS IFD goes, with its pointer
};

// The thumbnail (IFD1 and its pixels) always goes: the saved picture differs
// from the one it shows. Bytes of removed structures become zero, and the
// block ends after the last byte a kept structure reaches. Empty when the
// block has no readable first IFD or nothing remains in it.
std::vector<uint8_t> EditExifForSaving(const std::vector<uint8_t>& exif, const ExifEditOptions& options);
