/*
 * Parses a Photoshop resource list, filters it and writes it back for saving. EditIrbForSaving
 * drives this: ReadIrbResources splits the bytes into resources that own their data, IsIptcIim
 * checks the IPTC candidate, and WriteIrbResources serialises what was kept.
 */
#include "metadata/photoshop_irb.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kIrbType[] = "8BIM";

uint32_t readBe(const uint8_t* p, int nBytes)
{
    uint32_t v = 0;
    for (int i = 0; i < nBytes; ++i)
        v = v << 8 | p[i];
    return v;
}

void putBe(std::vector<uint8_t>& out, uint32_t v, int nBytes)
{
    for (int i = nBytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<IrbResource> ReadIrbResources(const uint8_t* pData, size_t nSize)
{
    std::vector<IrbResource> resources;
    // Never passes nSize, so the unsigned subtractions below cannot wrap.
    size_t nPos = 0;
    // Type, id and the name's length byte.
    while (nSize - nPos >= 7 && std::memcmp(pData + nPos, kIrbType, 4) == 0) {
        IrbResource resource;
        resource.nId = uint16_t(readBe(pData + nPos + 4, 2));
        const size_t nName = pData[nPos + 6];
        // Length byte and name together, rounded up to even: an empty name takes 2 bytes, 3
        // characters take 4, and 4 take 6.
        const size_t nNameField = (1 + nName + 1) & ~size_t(1);
        if (nSize - nPos - 6 < nNameField + 4)
            break;
        resource.name.assign(pData + nPos + 7, pData + nPos + 7 + nName);
        nPos += 6 + nNameField;
        const size_t nData = readBe(pData + nPos, 4);
        nPos += 4;
        // A resource that overruns the input is dropped, but those before it are still returned.
        if (nData > nSize - nPos)
            break;
        resource.data.assign(pData + nPos, pData + nPos + nData);
        // The last block's padding byte may be missing.
        nPos += std::min(nSize - nPos, (nData + 1) & ~size_t(1));
        resources.push_back(std::move(resource));
    }
    return resources;
}

std::vector<uint8_t> WriteIrbResources(const std::vector<IrbResource>& resources)
{
    std::vector<uint8_t> out;
    for (const IrbResource& resource : resources) {
        // The length must fit one byte, so a longer name is cut.
        const size_t nName = std::min<size_t>(resource.name.size(), 255);
        out.insert(out.end(), kIrbType, kIrbType + 4);
        putBe(out, resource.nId, 2);
        out.push_back(uint8_t(nName));
        out.insert(out.end(), resource.name.begin(), resource.name.begin() + ptrdiff_t(nName));
        // With the length byte, an even name makes an odd field, hence the padding.
        if (nName % 2 == 0)
            out.push_back(0);
        // The stored size leaves out the padding byte that odd data gets.
        putBe(out, uint32_t(resource.data.size()), 4);
        out.insert(out.end(), resource.data.begin(), resource.data.end());
        if (resource.data.size() % 2)
            out.push_back(0);
    }
    return out;
}

bool IsIptcIim(const std::vector<uint8_t>& iptc)
{
    size_t nPos = 0;
    while (nPos < iptc.size() && iptc[nPos] == 0x1C) {
        if (iptc.size() - nPos < 5)
            return false;
        size_t nLength = readBe(&iptc[nPos + 3], 2);
        nPos += 5;
        // The extended form: the low bits count the bytes of the real length.
        if (nLength & 0x8000) {
            // For example, 0x8004 says that the next four bytes hold the length; more than four
            // would not fit readBe's 32-bit result.
            const size_t nBytes = nLength & 0x7FFF;
            if (nBytes == 0 || nBytes > 4 || iptc.size() - nPos < nBytes)
                return false;
            nLength = readBe(&iptc[nPos], int(nBytes));
            nPos += nBytes;
        }
        if (nLength > iptc.size() - nPos)
            return false;
        nPos += nLength;
    }
    // No dataset was found, so empty or all-zero data does not count as IPTC.
    if (nPos == 0)
        return false;
    // Only zero padding may follow the last dataset.
    for (; nPos < iptc.size(); ++nPos)
        if (iptc[nPos] != 0)
            return false;
    return true;
}

std::vector<uint8_t> EditIrbForSaving(const std::vector<uint8_t>& irb)
{
    std::vector<IrbResource> kept;
    // The digest can come before the IPTC resource in the list, so whether it stays is settled
    // after the loop.
    bool bIptc = false;
    for (IrbResource& resource : ReadIrbResources(irb.data(), irb.size())) {
        // Only the first well-formed IPTC resource is kept; further or malformed ones are dropped.
        if (resource.nId == kIrbIptc && !bIptc && IsIptcIim(resource.data)) {
            bIptc = true;
            kept.push_back(std::move(resource));
        } else if (resource.nId == kIrbIptcDigest || resource.nId == kIrbCopyrightFlag ||
                   resource.nId == kIrbCopyrightUrl) {
            kept.push_back(std::move(resource));
        }
    }
    // The digest speaks of the IPTC record only.
    if (!bIptc)
        std::erase_if(kept, [](const IrbResource& r) { return r.nId == kIrbIptcDigest; });
    // Gives an empty vector when nothing was kept, and BuildMetadataMarkers then adds no APP13
    // marker.
    return WriteIrbResources(kept);
}
