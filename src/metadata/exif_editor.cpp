#include "metadata/exif_editor.h"

#include "metadata/orientation.h"
#include "metadata/tiff_reader.h"

#include <algorithm>
#include <cstring>

namespace {

struct ByteRange {
    size_t nBegin;
    size_t nEnd;
};

// How deep IFD pointers are followed: IFD0, Exif, Interop, with room to spare.
constexpr int kMaxIfdDepth = 4;
// IFDs read along the chain after IFD0, and offsets followed per pointer
// entry (SubIFDs list several): cameras write one or two of either.
constexpr int kMaxChainIfds = 8;
constexpr uint32_t kMaxPointerValues = 8;
// The check that no GPS pointer is left looks further than the edit does: a
// block it cannot see through whole is not saved under the GPS rule.
constexpr int kMaxCheckDepth = 16;
constexpr size_t kMaxCheckIfds = 64;

bool contains(const std::vector<uint32_t>& offsets, uint32_t nOffset)
{
    return std::find(offsets.begin(), offsets.end(), nOffset) != offsets.end();
}

bool isIfdPointer(const TiffEntry& entry)
{
    return entry.nTag == kTagExifIfd || entry.nTag == kTagInteropIfd || entry.nTag == kTagGpsIfd ||
           entry.nTag == kTagSubIfds;
}

// The offsets a pointer entry holds, each value counting as readers take them.
std::vector<uint32_t> pointedIfds(const CTiffReader& reader, const TiffEntry& entry)
{
    std::vector<uint32_t> offsets;
    if (!entry.bValueInBlock || (entry.nType != kTiffShort && entry.nType != kTiffLong))
        return offsets;
    const size_t nSize = entry.nType == kTiffShort ? 2 : 4;
    for (uint32_t i = 0; i < std::min(entry.nCount, kMaxPointerValues); ++i) {
        const size_t nPos = entry.nValuePos + nSize * i;
        offsets.push_back(nSize == 2 ? reader.Get16(nPos) : reader.Get32(nPos));
    }
    return offsets;
}

// The IFDs an IFD's entries point to; GPS IFDs only when asked.
std::vector<uint32_t> childIfds(const CTiffReader& reader, const TiffIfd& ifd, bool bGps)
{
    std::vector<uint32_t> children;
    for (const TiffEntry& entry : ifd.entries) {
        if (isIfdPointer(entry) && (bGps || entry.nTag != kTagGpsIfd)) {
            const std::vector<uint32_t> offsets = pointedIfds(reader, entry);
            children.insert(children.end(), offsets.begin(), offsets.end());
        }
    }
    return children;
}

// Sorted, with overlapping and touching ranges joined.
std::vector<ByteRange> merged(std::vector<ByteRange> ranges)
{
    // Ordering by start means each range need only be compared with the last one written out.
    std::sort(ranges.begin(), ranges.end(), [](const ByteRange& a, const ByteRange& b) { return a.nBegin < b.nBegin; });
    std::vector<ByteRange> out;
    for (const ByteRange& r : ranges) {
        if (r.nBegin >= r.nEnd)
            continue;
        // For example 10..20, 15..30 and 30..40 become the single range 10..40.
        if (!out.empty() && r.nBegin <= out.back().nEnd)
            out.back().nEnd = std::max(out.back().nEnd, r.nEnd);
        else
            out.push_back(r);
    }
    return out;
}

class CIfdWalker {
public:
    CIfdWalker(const CTiffReader& reader, bool bFollowGps) : m_reader(reader), m_bFollowGps(bFollowGps) {}

    // The IFD's table and values, and those of the IFDs it points to.
    void AddTree(uint32_t nOffset, int nDepth = 0)
    {
        TiffIfd ifd;
        if (nDepth > kMaxIfdDepth || contains(m_visited, nOffset) || !m_reader.ReadIfd(nOffset, ifd))
            return;
        m_visited.push_back(nOffset);
        AddTable(ifd);
        for (const uint32_t nChild : childIfds(m_reader, ifd, m_bFollowGps))
            AddTree(nChild, nDepth + 1);
        m_ifds.push_back(std::move(ifd));
    }

    void AddTable(const TiffIfd& ifd)
    {
        m_ranges.push_back({ifd.nPos, ifd.GetEnd()});
        // Values of up to 4 bytes sit inside the entry, so the table's own range already covers
        // them.
        for (const TiffEntry& entry : ifd.entries)
            if (entry.bValueInBlock && entry.nValueSize > 4)
                m_ranges.push_back({entry.nValuePos, entry.nValuePos + size_t(entry.nValueSize)});
    }

    void Add(ByteRange range) { m_ranges.push_back(range); }
    std::vector<ByteRange> GetRanges() const { return merged(m_ranges); }
    // Each IFD AddTree read, once.
    const std::vector<TiffIfd>& GetIfds() const { return m_ifds; }

private:
    const CTiffReader& m_reader;
    bool m_bFollowGps;
    std::vector<uint32_t> m_visited;
    std::vector<TiffIfd> m_ifds;
    std::vector<ByteRange> m_ranges;
};

// A preview's pixels: a JPEG stream or a single strip, when within the block.
void addPicture(const CTiffReader& reader, const TiffIfd& ifd, size_t nSize, CIfdWalker& removed)
{
    const uint16_t pairs[2][2] = {{kTagJpegThumbOffset, kTagJpegThumbLength}, {kTagStripOffsets, kTagStripByteCounts}};
    for (const auto& pair : pairs) {
        const TiffEntry* pOffset = ifd.Find(pair[0]);
        const TiffEntry* pLength = ifd.Find(pair[1]);
        uint32_t nOffset = 0, nLength = 0;
        if (pOffset && pLength && reader.GetUInt(*pOffset, nOffset) && reader.GetUInt(*pLength, nLength) &&
            nOffset <= nSize)
            removed.Add({nOffset, nOffset + std::min<size_t>(nLength, nSize - nOffset)});
    }
}

bool holdsPicture(const TiffIfd& ifd)
{
    return ifd.Find(kTagJpegThumbOffset) || ifd.Find(kTagStripOffsets);
}

// The removed ranges less every byte a kept range covers; both lists merged.
// Each removed range takes its word-alignment byte along, as TIFF writers pad
// values to even offsets.
std::vector<ByteRange> freedRanges(const std::vector<ByteRange>& removed, const std::vector<ByteRange>& kept,
                                   size_t nSize)
{
    std::vector<ByteRange> freed;
    size_t k = 0;
    for (const ByteRange& r : removed) {
        const size_t nEnd = std::min(nSize, r.nEnd + (r.nEnd & 1));
        size_t nPos = r.nBegin;
        while (nPos < nEnd) {
            while (k < kept.size() && kept[k].nEnd <= nPos)
                ++k;
            if (k < kept.size() && kept[k].nBegin <= nPos) {
                nPos = kept[k].nEnd;
                continue;
            }
            const size_t nStop = k < kept.size() ? std::min(nEnd, kept[k].nBegin) : nEnd;
            freed.push_back({nPos, nStop});
            nPos = nStop;
        }
    }
    return merged(freed);
}

// Takes the IFD's GPS entries out: later entries move up (their values stay
// where they are), the next IFD's offset follows them and the freed bytes
// become zero. False when no entry remains.
bool removeGpsEntries(const CTiffReader& reader, const TiffIfd& ifd, std::vector<uint8_t>& out)
{
    size_t nWrite = ifd.nPos + 2;
    for (const TiffEntry& entry : ifd.entries) {
        if (entry.nTag == kTagGpsIfd)
            continue;
        std::memmove(out.data() + nWrite, out.data() + entry.nEntryPos, 12);
        nWrite += 12;
    }
    const size_t nCount = (nWrite - ifd.nPos - 2) / 12;
    if (nCount == ifd.entries.size())
        return true;
    std::memmove(out.data() + nWrite, out.data() + ifd.nNextPos, 4);
    std::memset(out.data() + nWrite + 4, 0, ifd.GetEnd() - nWrite - 4);
    reader.Put16(out.data(), ifd.nPos, uint16_t(nCount));
    return nCount > 0;
}

bool readExifIfd(const CTiffReader& reader, const TiffIfd& ifd0, TiffIfd& exifIfd)
{
    const TiffEntry* pExif = ifd0.Find(kTagExifIfd);
    uint32_t nExif = 0;
    return pExif && reader.GetUInt(*pExif, nExif) && reader.ReadIfd(nExif, exifIfd);
}

// The picture is a quarter turn from the stored one: the Exif IFD's pixel
// dimensions trade places, each entry's type and value going with it.
void swapPixelDimensions(const CTiffReader& reader, const TiffIfd& ifd0, std::vector<uint8_t>& out)
{
    TiffIfd exifIfd;
    if (!readExifIfd(reader, ifd0, exifIfd))
        return;
    const TiffEntry* pX = exifIfd.Find(kTagPixelXDimension);
    const TiffEntry* pY = exifIfd.Find(kTagPixelYDimension);
    if (pX && pY) {
        uint8_t* pXBytes = out.data() + pX->nEntryPos + 2;
        std::swap_ranges(pXBytes, pXBytes + 10, out.data() + pY->nEntryPos + 2);
    } else if (pX || pY) {
        // The two tags are neighbours: retagging the one keeps the IFD sorted.
        reader.Put16(out.data(), (pX ? pX : pY)->nEntryPos, pX ? kTagPixelYDimension : kTagPixelXDimension);
    }
}

// The picture was resized: the Exif IFD's pixel dimensions say its new size,
// written into the entries where they are (a SHORT or a LONG each).
void setPixelDimensions(const CTiffReader& reader, const TiffIfd& ifd0, int32_t nWidth, int32_t nHeight,
                        std::vector<uint8_t>& out)
{
    TiffIfd exifIfd;
    if (!readExifIfd(reader, ifd0, exifIfd))
        return;
    auto put = [&](uint16_t nTag, int32_t nValue) {
        const TiffEntry* p = exifIfd.Find(nTag);
        if (!p || p->nCount != 1)
            return;
        if (p->nType == kTiffShort && nValue <= 0xFFFF)
            reader.Put16(out.data(), p->nValuePos, uint16_t(nValue));
        else if (p->nType == kTiffLong)
            reader.Put32(out.data(), p->nValuePos, uint32_t(nValue));
    };
    put(kTagPixelXDimension, nWidth);
    put(kTagPixelYDimension, nHeight);
}

// Whether any IFD a reader can reach from IFD0 still names a GPS IFD, or the
// structure goes further than the check looks.
bool mayReachGps(const std::vector<uint8_t>& block)
{
    const CTiffReader reader(block.data(), block.size());
    std::vector<uint32_t> visited;
    std::vector<std::pair<uint32_t, int>> pending{{reader.GetFirstIfdOffset(), 0}};
    while (!pending.empty()) {
        const auto [nOffset, nDepth] = pending.back();
        pending.pop_back();
        TiffIfd ifd;
        if (nOffset == 0 || contains(visited, nOffset) || !reader.ReadIfd(nOffset, ifd))
            continue;
        if (nDepth > kMaxCheckDepth || visited.size() == kMaxCheckIfds || ifd.Find(kTagGpsIfd) ||
            std::any_of(ifd.entries.begin(), ifd.entries.end(),
                        [](const TiffEntry& e) { return isIfdPointer(e) && e.nCount > kMaxPointerValues; }))
            return true;
        visited.push_back(nOffset);
        pending.emplace_back(ifd.nNext, nDepth + 1);
        for (const uint32_t nChild : childIfds(reader, ifd, true))
            pending.emplace_back(nChild, nDepth + 1);
    }
    return false;
}

}  // namespace

std::vector<uint8_t> EditExifForSaving(const std::vector<uint8_t>& exif, const ExifEditOptions& options)
{
    const CTiffReader reader(exif.data(), exif.size());
    TiffIfd ifd0;
    if (!reader.ReadIfd(reader.GetFirstIfdOffset(), ifd0) || ifd0.entries.empty())
        return {};

    CIfdWalker kept(reader, !options.bStripGps);
    kept.Add({0, 8});
    kept.AddTree(uint32_t(ifd0.nPos));
    // IFD1 is the thumbnail's by definition; later IFDs in the chain are kept
    // unless they too hold a picture, which no longer matches the saved one.
    CIfdWalker removed(reader, true);
    std::vector<size_t> chain{ifd0.nPos}, chainNextPos{ifd0.nNextPos};
    std::vector<uint32_t> seen{uint32_t(ifd0.nPos)};
    TiffIfd ifd;
    for (uint32_t nNext = ifd0.nNext; seen.size() <= kMaxChainIfds && !contains(seen, nNext) &&
                                      reader.ReadIfd(nNext, ifd);
         nNext = ifd.nNext) {
        seen.push_back(nNext);
        if (seen.size() == 2 || holdsPicture(ifd)) {
            removed.AddTree(nNext);
            addPicture(reader, ifd, exif.size(), removed);
        } else {
            kept.AddTree(nNext);
            chain.push_back(ifd.nPos);
            chainNextPos.push_back(ifd.nNextPos);
        }
    }
    if (options.bStripGps)
        for (const TiffIfd& keptIfd : kept.GetIfds())
            for (const TiffEntry& entry : keptIfd.entries)
                if (entry.nTag == kTagGpsIfd)
                    for (const uint32_t nGps : pointedIfds(reader, entry))
                        removed.AddTree(nGps);

    const std::vector<ByteRange> freed = freedRanges(removed.GetRanges(), kept.GetRanges(), exif.size());
    std::vector<uint8_t> out = exif;
    for (const ByteRange& r : freed)
        std::memset(out.data() + r.nBegin, 0, r.nEnd - r.nBegin);
    for (size_t i = 0; i < chain.size(); ++i)
        reader.Put32(out.data(), chainNextPos[i], i + 1 < chain.size() ? uint32_t(chain[i + 1]) : 0);

    const TiffEntry* pOrientation = ifd0.Find(kTagOrientation);
    const bool bResized = options.nPixelWidth > 0 && options.nPixelHeight > 0;
    if (options.bResetOrientation && pOrientation && pOrientation->nType == kTiffShort && pOrientation->nCount == 1) {
        // A resized picture's dimensions are written below, upright already.
        if (!bResized && OrientationTransposes(OrientationOf(reader, ifd0)))
            swapPixelDimensions(reader, ifd0, out);
        reader.Put16(out.data(), pOrientation->nValuePos, 1);
    }
    if (bResized)
        setPixelDimensions(reader, ifd0, options.nPixelWidth, options.nPixelHeight, out);

    // Entries move last: the edits above wrote into them where they were.
    if (options.bStripGps) {
        for (const TiffIfd& keptIfd : kept.GetIfds())
            if (!removeGpsEntries(reader, keptIfd, out) && keptIfd.nPos == ifd0.nPos)
                return {};
    }
    // Only what was freed on purpose shortens the block: bytes no structure
    // names (a maker note's data past its count) stay where they were.
    if (!freed.empty() && freed.back().nEnd == out.size())
        out.resize(freed.back().nBegin);
    if (options.bStripGps && mayReachGps(out))
        return {};
    return out;
}
