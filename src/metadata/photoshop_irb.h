#pragma once
// Photoshop's image resource blocks, as a JPEG carries them in APP13 after
// "Photoshop 3.0\0": each is "8BIM", a 16-bit id, a Pascal name padded to an
// even length, a 32-bit length and the data, padded to an even length. The
// IPTC-IIM record (captions, keywords, copyright) is resource 0x0404.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t kIrbIptc = 0x0404;
constexpr uint16_t kIrbCopyrightFlag = 0x040A;
constexpr uint16_t kIrbCopyrightUrl = 0x040B;
constexpr uint16_t kIrbIptcDigest = 0x0425;  // MD5 of the IPTC data, as its writer left it

struct IrbResource {
    uint16_t nId = 0;
    std::vector<uint8_t> name;  // the Pascal string's characters
    std::vector<uint8_t> data;
};

// The resources up to the first that does not fit the bytes given.
std::vector<IrbResource> ReadIrbResources(const uint8_t* pData, size_t nSize);
std::vector<uint8_t> WriteIrbResources(const std::vector<IrbResource>& resources);

// Whether the bytes read as IPTC-IIM datasets (0x1C, record, number, length,
// value) to their end; zeros may pad the last one.
bool IsIptcIim(const std::vector<uint8_t>& iptc);

// The resources saving carries: the IPTC record, when it reads as one, its
// digest, and the copyright flag and URL. The others go under every rule:
// thumbnails, JPEG quality, paths and slices describe the pixels as they were,
// and the copies of EXIF and XMP (0x0422, 0x0423, 0x0424) would bring back
// what their own editors remove. IPTC-IIM has no coordinates: its location
// names (city, country) are text and stay as the other text does. Empty when
// nothing is left.
std::vector<uint8_t> EditIrbForSaving(const std::vector<uint8_t>& irb);
