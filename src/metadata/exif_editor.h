#pragma once
// The EXIF block that saving writes, made from the source's block by editing
// it in place: every offset in it keeps its meaning, so maker notes (whose
// inner offsets no general writer can know) stay intact.
#include <cstdint>
#include <vector>

struct ExifEditOptions {
    bool bResetOrientation = false;  // the picture was turned upright: orientation becomes 1
    bool bStripGps = false;          // every GPS IFD goes, with every pointer to one
    // The saved picture's size when it is not the source's (it was resized):
    // the Exif IFD's pixel dimensions become it. 0 leaves them.
    int32_t nPixelWidth = 0;
    int32_t nPixelHeight = 0;
};

// The thumbnail (IFD1 and its pixels) always goes: the saved picture differs
// from the one it shows. Later IFDs of the chain stay, linked from IFD0,
// unless they hold a picture too. A picture turned a quarter has the Exif
// IFD's pixel dimensions swapped. Bytes of removed structures become zero,
// and the block is shortened only by removed structures at its end. Empty
// when the block has no readable first IFD or nothing remains in it, and,
// when GPS is stripped, when the edited block might still lead to a GPS IFD.
std::vector<uint8_t> EditExifForSaving(const std::vector<uint8_t>& exif, const ExifEditOptions& options);
