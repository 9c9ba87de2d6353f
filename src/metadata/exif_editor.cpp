/*
 * Edits a copy of an EXIF block without relocating any out-of-line value, so stored offsets stay
 * right. One walker gathers the byte ranges reachable from the first IFD, a second those of the
 * thumbnail and, on request, the GPS IFD; bytes that only the second reaches are zeroed. Single
 * fields are then patched, the GPS entry is closed up within its table, and the copy is cut after
 * the last kept byte. Parsing always looks at the untouched source, while writes go to the copy.
 */
#include "metadata/exif_editor.h"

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

// Gathers ranges as IFDs are walked. It holds the reader by reference, so the reader must outlive
// it.
class CIfdWalker {
public:
    CIfdWalker(const CTiffReader& reader, bool bSkipGps) : m_reader(reader), m_bSkipGps(bSkipGps) {}

    // The IFD's table and values, and those of the IFDs it points to.
    void AddTree(uint32_t nOffset, int nDepth = 0)
    {
        TiffIfd ifd;
        // Offsets come from the block and may form a loop; the visited list ends it, and the depth
        // limit bounds the recursion.
        if (nDepth > kMaxIfdDepth || std::find(m_visited.begin(), m_visited.end(), nOffset) != m_visited.end() ||
            !m_reader.ReadIfd(nOffset, ifd))
            return;
        m_visited.push_back(nOffset);
        AddTable(ifd);
        for (const TiffEntry& entry : ifd.entries) {
            uint32_t nChild = 0;
            const bool bPointer = entry.nTag == kTagExifIfd || entry.nTag == kTagInteropIfd ||
                                  (entry.nTag == kTagGpsIfd && !m_bSkipGps);
            if (bPointer && m_reader.GetUInt(entry, nChild))
                AddTree(nChild, nDepth + 1);
        }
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

private:
    const CTiffReader& m_reader;
    bool m_bSkipGps;
    std::vector<uint32_t> m_visited;
    std::vector<ByteRange> m_ranges;
};

// The thumbnail's pixels: a JPEG stream or a single strip, when within the block.
void addThumbnail(const CTiffReader& reader, const TiffIfd& ifd1, size_t nSize, CIfdWalker& removed)
{
    const uint16_t pairs[2][2] = {{kTagJpegThumbOffset, kTagJpegThumbLength}, {kTagStripOffsets, kTagStripByteCounts}};
    for (const auto& pair : pairs) {
        const TiffEntry* pOffset = ifd1.Find(pair[0]);
        const TiffEntry* pLength = ifd1.Find(pair[1]);
        uint32_t nOffset = 0, nLength = 0;
        // The length is clipped to the block: offset 900 and length 500 in 1000 bytes give
        // 900..1000.
        if (pOffset && pLength && reader.GetUInt(*pOffset, nOffset) && reader.GetUInt(*pLength, nLength) &&
            nOffset <= nSize)
            removed.Add({nOffset, nOffset + std::min<size_t>(nLength, nSize - nOffset)});
    }
}

// Zeroes the bytes of the removed ranges that no kept range covers; both lists merged.
void zeroRemoved(std::vector<uint8_t>& block, const std::vector<ByteRange>& removed, const std::vector<ByteRange>& kept)
{
    // Both lists are sorted and disjoint, so k only moves forward across all removed ranges.
    size_t k = 0;
    for (const ByteRange& r : removed) {
        size_t nPos = r.nBegin;
        while (nPos < r.nEnd) {
            while (k < kept.size() && kept[k].nEnd <= nPos)
                ++k;
            // Jumping to the kept range's end may pass r.nEnd, which simply ends this removed
            // range.
            if (k < kept.size() && kept[k].nBegin <= nPos) {
                nPos = kept[k].nEnd;
                continue;
            }
            // With 100..200 removed and 120..150 kept, this clears 100..120, then 150..200.
            const size_t nStop = k < kept.size() ? std::min(r.nEnd, kept[k].nBegin) : r.nEnd;
            std::memset(block.data() + nPos, 0, nStop - nPos);
            nPos = nStop;
        }
    }
}

}  // namespace

std::vector<uint8_t> EditExifForSaving(const std::vector<uint8_t>& exif, const ExifEditOptions& options)
{
    const CTiffReader reader(exif.data(), exif.size());
    TiffIfd ifd0;
    if (!reader.ReadIfd(reader.GetFirstIfdOffset(), ifd0) || ifd0.entries.empty())
        return {};

    CIfdWalker kept(reader, options.bStripGps);
    // The 8 header bytes hold the byte order, the 42 and the first IFD's offset.
    kept.Add({0, 8});
    kept.AddTree(uint32_t(ifd0.nPos));
    CIfdWalker removed(reader, false);
    TiffIfd ifd1;
    if (ifd0.nNext != 0 && reader.ReadIfd(ifd0.nNext, ifd1)) {
        // Only the table and its values are added; pointers inside IFD1 are not followed.
        removed.AddTable(ifd1);
        addThumbnail(reader, ifd1, exif.size(), removed);
    }
    const TiffEntry* pGps = ifd0.Find(kTagGpsIfd);
    uint32_t nGps = 0;
    if (options.bStripGps && pGps && reader.GetUInt(*pGps, nGps))
        removed.AddTree(nGps);

    const std::vector<ByteRange> keptRanges = kept.GetRanges();
    std::vector<uint8_t> out = exif;
    zeroRemoved(out, removed.GetRanges(), keptRanges);
    // Unlinks IFD1, whose table may now be zeros. The field lies within the block because ReadIfd
    // accepted the whole table.
    reader.Put32(out.data(), ifd0.nNextPos, 0);

    const TiffEntry* pOrientation = ifd0.Find(kTagOrientation);
    // Must come before the entries shift below, as nValuePos is the entry's original place.
    if (options.bResetOrientation && pOrientation && pOrientation->nType == kTiffShort && pOrientation->nCount == 1)
        reader.Put16(out.data(), pOrientation->nValuePos, 1);

    if (options.bStripGps && pGps) {
        // Later entries move up one place (their values stay where they are),
        // the count drops by one and the freed 12 bytes become zero.
        const size_t nIndex = size_t(pGps - ifd0.entries.data());
        const size_t nCount = ifd0.entries.size();
        uint8_t* pEntry = out.data() + pGps->nEntryPos;
        // With 10 entries and the GPS one at index 3, the 6 after it move, 72 bytes.
        std::memmove(pEntry, pEntry + 12, 12 * (nCount - 1 - nIndex));
        reader.Put16(out.data(), ifd0.nPos, uint16_t(nCount - 1));
        // The next-IFD field follows the shortened table, so it moves back 12 bytes as well.
        const size_t nNewNext = ifd0.nNextPos - 12;
        reader.Put32(out.data(), nNewNext, 0);
        std::memset(out.data() + nNewNext + 4, 0, 12);
        // The GPS pointer was the only entry, so no metadata is left to save.
        if (nCount == 1)
            return {};
    }
    // There is at least one kept range, since the header's was added unconditionally.
    out.resize(keptRanges.back().nEnd);
    return out;
}
