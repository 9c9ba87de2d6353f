/*
 * Decodes a TIFF header, its IFD tables and their values in the byte order named by the first two
 * bytes. The constructor settles that order and the validity ReadIfd insists on. ReadIfd then
 * records where each value lies and whether it fits the block, and GetUInt and GetBytes rely on
 * that flag, so an entry must be used with the reader that produced it.
 */
#include "metadata/tiff_reader.h"

namespace {

// Bytes per value of each TIFF 6.0 type; 0 for those it does not define.
uint64_t typeSize(uint16_t nType)
{
    static const uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return nType < sizeof sizes ? sizes[nType] : 0;
}

}  // namespace

// The first match wins. The pointer refers into entries and dies with that vector.
const TiffEntry* TiffIfd::Find(uint16_t nTag) const
{
    for (const TiffEntry& entry : entries)
        if (entry.nTag == nTag)
            return &entry;
    return nullptr;
}

// A null pointer is given size 0, so the bounds checks turn every read away.
CTiffReader::CTiffReader(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(pData ? nSize : 0)
{
    if (m_nSize < 8)
        return;
    if (m_pData[0] == 'I' && m_pData[1] == 'I')
        m_bBigEndian = false;
    else if (m_pData[0] == 'M' && m_pData[1] == 'M')
        m_bBigEndian = true;
    else
        return;
    // Get16 depends on the byte order, which therefore has to be set first.
    m_bValid = Get16(2) == 42;
}

uint16_t CTiffReader::Get16(size_t nPos) const
{
    // Subtracting after the first test avoids nPos + 2, which could wrap.
    if (nPos > m_nSize || m_nSize - nPos < 2)
        return 0;
    const uint8_t* p = m_pData + nPos;
    return m_bBigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t CTiffReader::Get32(size_t nPos) const
{
    if (nPos > m_nSize || m_nSize - nPos < 4)
        return 0;
    const uint8_t* p = m_pData + nPos;
    return m_bBigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                        : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Neither Put method checks bounds: the caller must pass a position known to lie within the
// buffer.
void CTiffReader::Put16(uint8_t* pBlock, size_t nPos, uint16_t nValue) const
{
    pBlock[nPos + (m_bBigEndian ? 0 : 1)] = uint8_t(nValue >> 8);
    pBlock[nPos + (m_bBigEndian ? 1 : 0)] = uint8_t(nValue);
}

void CTiffReader::Put32(uint8_t* pBlock, size_t nPos, uint32_t nValue) const
{
    // Goes from the lowest byte up: 0x11223344 puts 0x44 at nPos in little-endian order, at nPos +
    // 3 in big-endian.
    for (int i = 0; i < 4; ++i)
        pBlock[nPos + (m_bBigEndian ? 3 - i : i)] = uint8_t(nValue >> (8 * i));
}

bool CTiffReader::ReadIfd(uint32_t nOffset, TiffIfd& ifd) const
{
    ifd = TiffIfd();
    // The table must fit whole; a count of up to 65535 entries bounds the work.
    if (!m_bValid || nOffset < 8 || nOffset > m_nSize || m_nSize - nOffset < 2)
        return false;
    const size_t nCount = Get16(nOffset);
    // Count, 12-byte entries and next offset: 3 entries at offset 8 end at 8 + 2 + 36 + 4 = 50.
    const uint64_t nTableEnd = uint64_t(nOffset) + 2 + 12 * uint64_t(nCount) + 4;
    if (nTableEnd > m_nSize)
        return false;
    ifd.nPos = nOffset;
    ifd.entries.reserve(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        TiffEntry entry;
        entry.nEntryPos = nOffset + 2 + 12 * i;
        entry.nTag = Get16(entry.nEntryPos);
        entry.nType = Get16(entry.nEntryPos + 2);
        entry.nCount = Get32(entry.nEntryPos + 4);
        // 64-bit: a count near 2^32 times 8 must not wrap.
        entry.nValueSize = typeSize(entry.nType) * entry.nCount;
        // Two SHORTs take 4 bytes and stay inline; three take 6 and are reached by offset. An
        // unknown type has size 0 and is marked as having no value.
        if (entry.nValueSize <= 4) {
            entry.nValuePos = entry.nEntryPos + 8;
            entry.bValueInBlock = entry.nValueSize > 0;
        } else {
            entry.nValuePos = Get32(entry.nEntryPos + 8);
            entry.bValueInBlock = entry.nValuePos <= m_nSize && entry.nValueSize <= m_nSize - entry.nValuePos;
        }
        ifd.entries.push_back(entry);
    }
    ifd.nNextPos = size_t(nTableEnd - 4);
    ifd.nNext = Get32(ifd.nNextPos);
    return true;
}

bool CTiffReader::GetUInt(const TiffEntry& entry, uint32_t& nValue) const
{
    if (!entry.bValueInBlock || entry.nCount < 1)
        return false;
    if (entry.nType == kTiffShort)
        nValue = Get16(entry.nValuePos);
    else if (entry.nType == kTiffLong)
        nValue = Get32(entry.nValuePos);
    else
        return false;
    return true;
}

std::vector<uint8_t> CTiffReader::GetBytes(const TiffEntry& entry) const
{
    if (!entry.bValueInBlock)
        return {};
    const uint8_t* p = m_pData + entry.nValuePos;
    return std::vector<uint8_t>(p, p + entry.nValueSize);
}
