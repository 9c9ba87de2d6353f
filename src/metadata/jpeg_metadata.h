#pragma once
// The metadata blocks of a JPEG file that saving carries over, and the reader
// that finds them. The reader walks the markers up to the first scan and never
// past the bytes given; anything malformed only makes it return less, so the
// picture still opens.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

struct JpegMetadata {
    std::vector<uint8_t> exif;  // APP1 after "Exif\0\0": starts with the TIFF header
    std::vector<uint8_t> xmp;   // APP1 after the XMP namespace and its zero
    std::vector<uint8_t> icc;   // the whole profile, from its APP2 chunks in order
    std::vector<uint8_t> irb;   // Photoshop's resources (IPTC among them), its APP13 blocks joined

    bool IsEmpty() const { return exif.empty() && xmp.empty() && icc.empty() && irb.empty(); }
};

// The markers that carry them.
constexpr int kMarkerApp1 = 0xE1;
constexpr int kMarkerApp2 = 0xE2;
constexpr int kMarkerApp13 = 0xED;

// Segment signatures, with their terminating zero.
inline constexpr char kExifSignature[] = "Exif\0";                         // 6 bytes with the array's zero
inline constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // 29 bytes with the zero
inline constexpr char kIccSignature[] = "ICC_PROFILE";                   // 12 bytes, then seq and count
inline constexpr char kPhotoshopSignature[] = "Photoshop 3.0";           // 14 bytes with the zero
inline constexpr size_t kExifSignatureSize = sizeof kExifSignature;
inline constexpr size_t kXmpSignatureSize = sizeof kXmpSignature;
inline constexpr size_t kIccHeaderSize = sizeof kIccSignature + 2;
inline constexpr size_t kPhotoshopSignatureSize = sizeof kPhotoshopSignature;

JpegMetadata ReadJpegMetadata(const uint8_t* pData, size_t nSize);
// An unreadable file gives empty metadata.
JpegMetadata ReadJpegMetadataFile(const QString& strPath);
