/*
 * Turns a description of IFDs, fields and blobs into the bytes of a TIFF block, and wraps marker
 * payloads into a small JPEG stream. Fields name other IFDs and blobs by index; BuildTiff works
 * out their offsets from the sizes of all that comes before, so the size helpers must agree
 * exactly with what it writes. On top of that stand a sample camera block and variants of it with
 * unusual links between IFDs. ExifPixelSize goes the other way and reads the dimensions back from
 * finished markers.
 */
#include "tiff_builder.h"

#include "metadata/metadata_markers.h"
#include "metadata/tiff_reader.h"

#include <cstring>

namespace {

// The size in bytes before padding. Links to an IFD or blob are 4-byte offsets whatever the other
// members hold. BuildTiff must produce values of just this size, or the offsets of all later IFDs
// slip.
uint32_t fieldValueSize(const TiffField& f)
{
    if (f.nIfd >= 0 || f.nBlob >= 0)
        return 4;
    if (f.nType == 3)
        return uint32_t(2 * f.numbers.size());
    if (f.nType == 4)
        return uint32_t(4 * f.numbers.size());
    return uint32_t(f.bytes.size());
}

// TIFF counts values, not bytes: two SHORTs count 2 but take 4 bytes. Types other than 3 and 4 are
// counted in bytes, which suits one-byte types such as 1, 2 and 7.
uint32_t fieldCount(const TiffField& f)
{
    if (f.nIfd >= 0 || f.nBlob >= 0)
        return 1;
    return (f.nType == 3 || f.nType == 4) ? uint32_t(f.numbers.size()) : uint32_t(f.bytes.size());
}

// Rounds up to an even number, 9 to 10, since TIFF wants values and IFDs to start on even offsets.
uint32_t even(uint32_t n)
{
    return n + (n & 1);
}

// Each IFD's table plus its out-of-line values.
uint32_t ifdSize(const std::vector<TiffField>& fields)
{
    // Entry count, 12 bytes for each entry and the next-IFD offset; values over 4 bytes come on
    // top. An IFD with one 9-byte value takes 2 + 12 + 4 + 10 = 28.
    uint32_t n = 2 + 12 * uint32_t(fields.size()) + 4;
    for (const TiffField& f : fields)
        if (fieldValueSize(f) > 4)
            n += even(fieldValueSize(f));
    return n;
}

// Appends numbers in the byte order chosen at construction, so BuildTiff needs no case of its own
// for it beyond the two header letters.
class CWriter {
public:
    explicit CWriter(bool bBigEndian) : m_bBig(bBigEndian) {}
    void Put16(Bytes& b, uint32_t v) const
    {
        // Bits above the low 16 are dropped. The number 42 becomes 00 2A in big-endian order and
        // 2A 00 in little-endian.
        m_bBig ? b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}) : b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    }
    void Put32(Bytes& b, uint32_t v) const
    {
        if (m_bBig)
            b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        else
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }

private:
    bool m_bBig;
};

}  // namespace

// Type 3 is SHORT. The two -1 say that the field links to neither an IFD nor a blob; the size
// helpers test those links before the type.
TiffField ShortField(uint16_t nTag, uint32_t nValue)
{
    return {nTag, 3, {nValue}, {}, -1, -1};
}

TiffField LongField(uint16_t nTag, uint32_t nValue)
{
    return {nTag, 4, {nValue}, {}, -1, -1};
}

TiffField BytesField(uint16_t nTag, uint16_t nType, const Bytes& bytes)
{
    return {nTag, nType, {}, bytes, -1, -1};
}

// Takes an index into the layout's IFDs, not an offset. BuildTiff resolves it, so a field may
// point to an IFD that is added later.
TiffField PointerField(uint16_t nTag, int nIfd)
{
    return {nTag, 4, {}, {}, nIfd, -1};
}

TiffField BlobField(uint16_t nTag, int nBlob)
{
    return {nTag, 4, {}, {}, -1, nBlob};
}

// IFDs lie one after another behind the 8-byte header. The index one past the last is allowed and
// gives the end of them all, where the blobs begin.
uint32_t TiffIfdOffset(const TiffLayout& layout, int nIfd)
{
    uint32_t nOffset = 8;
    for (int i = 0; i < nIfd; ++i)
        nOffset += ifdSize(layout.ifds[size_t(i)]);
    return nOffset;
}

Bytes BuildTiff(const TiffLayout& layout)
{
    const CWriter w(layout.bBigEndian);
    std::vector<uint32_t> blobOffsets;
    // Blob offsets are worked out before anything is written, because entries in the IFDs refer to
    // them.
    uint32_t nBlob = TiffIfdOffset(layout, int(layout.ifds.size()));
    for (const Bytes& blob : layout.blobs) {
        blobOffsets.push_back(nBlob);
        nBlob += even(uint32_t(blob.size()));
    }
    Bytes b = layout.bBigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
    w.Put16(b, 42);
    w.Put32(b, 8);
    for (size_t i = 0; i < layout.ifds.size(); ++i) {
        const std::vector<TiffField>& fields = layout.ifds[i];
        // Out-of-line values start right behind this IFD's own table: with one field in IFD0 at 8
        // + 2 + 12 + 4 = 26.
        uint32_t nValues = TiffIfdOffset(layout, int(i)) + 2 + 12 * uint32_t(fields.size()) + 4;
        Bytes values;
        w.Put16(b, uint32_t(fields.size()));
        for (const TiffField& f : fields) {
            Bytes value;
            if (f.nIfd >= 0)
                w.Put32(value, TiffIfdOffset(layout, f.nIfd));
            else if (f.nBlob >= 0)
                w.Put32(value, blobOffsets[size_t(f.nBlob)]);
            else if (f.nType == 3 || f.nType == 4)
                for (uint32_t n : f.numbers)
                    f.nType == 3 ? w.Put16(value, n) : w.Put32(value, n);
            else
                value = f.bytes;
            w.Put16(b, f.nTag);
            w.Put16(b, f.nType);
            w.Put32(b, fieldCount(f));
            // Up to 4 bytes are stored in the entry itself, at its left end. SHORT 6 is 06 00 00
            // 00 in little-endian order and 00 06 00 00 in big-endian.
            if (value.size() <= 4) {
                value.resize(4, 0);
                b.insert(b.end(), value.begin(), value.end());
            } else {
                w.Put32(b, nValues);
                // Padded after the count was written, so the entry still states the true length
                // while the next value starts on an even offset.
                value.resize(even(uint32_t(value.size())), 0);
                values.insert(values.end(), value.begin(), value.end());
                nValues += uint32_t(value.size());
            }
        }
        // Only IFD0 and the one it names as next can have a successor. IFDs reached through
        // pointer fields end with 0, as does the end of the chain.
        int nNext = -1;
        if (i == 0)
            nNext = layout.nIfd0Next;
        else if (layout.nIfd0Next >= 0 && int(i) == layout.nIfd0Next)
            nNext = layout.nIfd1Next;
        w.Put32(b, nNext >= 0 ? TiffIfdOffset(layout, nNext) : 0);
        b.insert(b.end(), values.begin(), values.end());
    }
    for (const Bytes& blob : layout.blobs) {
        b.insert(b.end(), blob.begin(), blob.end());
        // Everything before the blob has an even size, so rounding the whole block pads just this
        // blob and matches blobOffsets.
        b.resize(even(uint32_t(b.size())), 0);
    }
    return b;
}

Bytes CameraMakerNote()
{
    // An inner offset that only stays right when nothing moves.
    Bytes note = {'M', 'a', 'k', 'e', 'r', 0, 0, 1, 0x12, 0x34, 0x56, 0x78};
    for (int i = 0; i < 40; ++i)
        note.push_back(uint8_t(i * 7 + 3));
    return note;
}

// Starts and ends like a JPEG, with patterned bytes between: 4 + 300 + 2 = 306 in all.
Bytes CameraThumbnail()
{
    Bytes thumb = {0xFF, 0xD8, 0xFF, 0xDB};
    for (int i = 0; i < 300; ++i)
        thumb.push_back(uint8_t(0xA5 ^ i));
    thumb.insert(thumb.end(), {0xFF, 0xD9});
    return thumb;
}

// The variants below edit this layout by position: the Exif and GPS pointers are entries 3 and 4
// of IFD0, GPS being the last, and the maker note is entry 1 of the Exif IFD. Tags ascend in each
// IFD, as TIFF demands, so a new field belongs at its sorted place.
TiffLayout MakeCameraExif(int nOrientation, bool bBigEndian)
{
    TiffLayout layout;
    layout.bBigEndian = bBigEndian;
    const Bytes make = {'A', 'c', 'm', 'e', ' ', 'C', 'a', 'm', 0};
    const Bytes exifVersion = {'0', '2', '3', '2'};
    const Bytes north = {'N', 0};
    const Bytes east = {'E', 0};
    // ifds: 0 IFD0, 1 Exif, 2 GPS, 3 IFD1
    layout.ifds = {
        {BytesField(271, 2, make), ShortField(274, uint32_t(nOrientation)), ShortField(296, 2),
         PointerField(34665, 1), PointerField(34853, 2)},
        {BytesField(36864, 7, exifVersion), BytesField(37500, 7, CameraMakerNote()), ShortField(40962, 64),
         LongField(40963, 48)},
        {BytesField(0, 1, {2, 3, 0, 0}), BytesField(1, 2, north), LongField(2, 48), BytesField(3, 2, east),
         LongField(4, 11)},
        {ShortField(259, 6), BlobField(513, 0), LongField(514, uint32_t(CameraThumbnail().size()))},
    };
    layout.nIfd0Next = 3;
    layout.blobs = {CameraThumbnail()};
    return layout;
}

Bytes CameraOwner()
{
    return {'A', '.', ' ', 'O', 'w', 'n', 'e', 'r', 0};
}

// Each variant edits its own copy of the camera layout and is built at once, so none affects
// another.
std::vector<NamedExif> MakeCameraExifVariants(int nOrientation, bool bBigEndian)
{
    // ifds as MakeCameraExif's: 0 IFD0, 1 Exif, 2 GPS, 3 IFD1; 4 added here.
    const TiffLayout camera = MakeCameraExif(nOrientation, bBigEndian);
    const std::vector<TiffField> otherGps = {BytesField(1, 2, {'S', 0}), LongField(2, 35), BytesField(3, 2, {'W', 0}),
                                             LongField(4, 139)};
    std::vector<NamedExif> variants;

    TiffLayout twice = camera;
    // A second GPS pointer under the same tag, leading to different coordinates; both IFDs can be
    // reached from IFD0.
    twice.ifds[0].push_back(PointerField(34853, 4));
    twice.ifds.push_back(otherGps);
    variants.push_back({"GPS named twice in IFD0", BuildTiff(twice)});

    TiffLayout fromExif = camera;
    // Takes away the GPS pointer, which has to be IFD0's last field for this. It goes to the front
    // of the Exif IFD because 34853 is below that IFD's first tag, 36864.
    fromExif.ifds[0].pop_back();
    fromExif.ifds[1].insert(fromExif.ifds[1].begin(), PointerField(34853, 2));
    variants.push_back({"GPS from the Exif IFD", BuildTiff(fromExif)});

    TiffLayout fromInterop = camera;
    fromInterop.ifds[0].pop_back();
    // Tag 40965 sorts behind 40963, so it can simply be appended. GPS is then two links away from
    // the Exif IFD's parent.
    fromInterop.ifds[1].push_back(PointerField(40965, 4));
    fromInterop.ifds.push_back({BytesField(1, 2, {'R', '9', '8', 0}), PointerField(34853, 2)});
    variants.push_back({"GPS from the Interop IFD", BuildTiff(fromInterop)});

    // The Exif IFD's values last before IFD1, the maker note last among them;
    // its count then claims 12 bytes fewer than it holds.
    TiffLayout noteLast = camera;
    // Swapping puts GPS before Exif in the file, so both pointers in IFD0 need the other index.
    std::swap(noteLast.ifds[1], noteLast.ifds[2]);
    noteLast.ifds[0][3] = PointerField(34665, 2);
    noteLast.ifds[0][4] = PointerField(34853, 1);
    Bytes noteLastBytes = BuildTiff(noteLast);
    // Skips the entry count and the first entry to reach the maker note's. The count sits in its
    // bytes 4 to 7, the lowest at 4 in little-endian order and at 7 in big-endian. It drops from
    // 52 to 40 while the note's bytes stay in place.
    const size_t nNoteEntry = TiffIfdOffset(noteLast, 2) + 2 + 12;
    const size_t nCountPos = nNoteEntry + (bBigEndian ? 7 : 4);
    noteLastBytes[nCountPos] = uint8_t(noteLastBytes[nCountPos] - 12);
    variants.push_back({"maker note past its count", noteLastBytes});

    TiffLayout third = camera;
    // Lengthens the chain to IFD0, IFD1 and IFD 4. The new one points to the same GPS IFD as IFD0
    // does.
    third.nIfd1Next = 4;
    third.ifds.push_back({BytesField(315, 2, CameraOwner()), PointerField(34853, 2)});
    variants.push_back({"a third IFD", BuildTiff(third)});
    return variants;
}

// The length field counts its own two bytes, so a payload may have at most 65533 bytes; the cast
// would wrap a longer one.
Bytes MakeJpegHead(const std::vector<std::pair<int, Bytes>>& segments)
{
    Bytes b = {0xFF, 0xD8};
    for (const auto& [nCode, payload] : segments) {
        const size_t nLength = payload.size() + 2;
        b.insert(b.end(), {0xFF, uint8_t(nCode), uint8_t(nLength >> 8), uint8_t(nLength)});
        b.insert(b.end(), payload.begin(), payload.end());
    }
    // A start of scan whose length 8 covers the header, two bytes of scan data and the end marker.
    // With no frame header the stream serves for reading metadata, not for decoding.
    b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0x12, 0x34, 0xFF, 0xD9});
    return b;
}

// Gives the size from the first EXIF marker that holds both dimensions, or an invalid QSize if
// there is none.
QSize ExifPixelSize(const std::vector<JpegMarker>& markers)
{
    for (const JpegMarker& marker : markers) {
        // XMP uses the marker 0xE1 too, so the signature decides. The size is tested first to keep
        // memcmp within the data.
        if (marker.nCode != 0xE1 || marker.data.size() < 6 || std::memcmp(marker.data.data(), "Exif\0\0", 6) != 0)
            continue;
        // Offsets in TIFF count from its own header, so the reader must start behind the six
        // signature bytes.
        const CTiffReader reader(marker.data.data() + 6, marker.data.size() - 6);
        TiffIfd ifd0, exifIfd;
        uint32_t nExif = 0, nWidth = 0, nHeight = 0;
        const TiffEntry* pExif = reader.ReadIfd(reader.GetFirstIfdOffset(), ifd0) ? ifd0.Find(kTagExifIfd) : nullptr;
        // The order matters: each step runs only if the one before succeeded, so no missing entry
        // is dereferenced.
        if (pExif && reader.GetUInt(*pExif, nExif) && reader.ReadIfd(nExif, exifIfd) &&
            exifIfd.Find(kTagPixelXDimension) && exifIfd.Find(kTagPixelYDimension) &&
            reader.GetUInt(*exifIfd.Find(kTagPixelXDimension), nWidth) &&
            reader.GetUInt(*exifIfd.Find(kTagPixelYDimension), nHeight))
            return QSize(int(nWidth), int(nHeight));
    }
    return {};
}
