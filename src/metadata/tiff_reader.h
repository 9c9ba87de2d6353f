#pragma once
// Reads the structure of a TIFF block (an EXIF block or the start of a TIFF
// file) strictly within the bytes given: every offset and count comes from
// outside and is checked before it is used.
#include <cstddef>
#include <cstdint>
#include <vector>

// TIFF field types as numbered in TIFF 6.0.
enum : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffUndefined = 7,
};

// Tags the metadata code reads or edits.
enum : uint16_t {
    kTagStripOffsets = 273,
    kTagOrientation = 274,
    kTagStripByteCounts = 279,
    kTagSubIfds = 330,
    kTagJpegThumbOffset = 513,
    kTagJpegThumbLength = 514,
    kTagXmp = 700,
    kTagExifIfd = 34665,
    kTagIccProfile = 34675,
    kTagGpsIfd = 34853,
    kTagPixelXDimension = 40962,
    kTagPixelYDimension = 40963,
    kTagInteropIfd = 40965,
};

struct TiffEntry {
    uint16_t nTag = 0;
    uint16_t nType = 0;
    uint32_t nCount = 0;
    size_t nEntryPos = 0;    // the 12-byte entry within the block
    size_t nValuePos = 0;    // the value bytes: inside the entry when they fit in 4
    uint64_t nValueSize = 0; // count times the type's size; 0 for types we do not know
    bool bValueInBlock = false;
};

struct TiffIfd {
    size_t nPos = 0;         // the entry count's offset
    std::vector<TiffEntry> entries;
    size_t nNextPos = 0;     // where the next IFD's offset is stored
    uint32_t nNext = 0;

    const TiffEntry* Find(uint16_t nTag) const;
    size_t GetEnd() const { return nNextPos + 4; }
};

class CTiffReader {
public:
    CTiffReader(const uint8_t* pData, size_t nSize);

    // The header names a byte order and 42.
    bool IsValid() const { return m_bValid; }
    bool IsBigEndian() const { return m_bBigEndian; }
    uint32_t GetFirstIfdOffset() const { return Get32(4); }

    // 0 when the bytes are not all within the block.
    uint16_t Get16(size_t nPos) const;
    uint32_t Get32(size_t nPos) const;
    // Writes in the block's byte order into a buffer laid out like the block.
    void Put16(uint8_t* pBlock, size_t nPos, uint16_t nValue) const;
    void Put32(uint8_t* pBlock, size_t nPos, uint32_t nValue) const;

    // The IFD at nOffset, when its table lies within the block. Entries whose
    // values reach past the block are kept with bValueInBlock false.
    bool ReadIfd(uint32_t nOffset, TiffIfd& ifd) const;
    // The first value of a SHORT or LONG entry.
    bool GetUInt(const TiffEntry& entry, uint32_t& nValue) const;
    // The value bytes of an entry, empty when they are not within the block.
    std::vector<uint8_t> GetBytes(const TiffEntry& entry) const;

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    bool m_bValid = false;
    bool m_bBigEndian = false;
};
