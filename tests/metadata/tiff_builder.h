#pragma once
// A small TIFF writer for the metadata tests and the fuzz seeds: IFDs of
// SHORT, LONG and byte fields, pointers between IFDs and to blobs of bytes,
// in either byte order, so tests can build EXIF blocks and TIFF headers of
// any shape, malformed ones included (by patching the result).
#include <QSize>

#include <cstdint>
#include <vector>

struct JpegMarker;

using Bytes = std::vector<uint8_t>;

struct TiffField {
    uint16_t nTag = 0;
    uint16_t nType = 0;              // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 7 UNDEFINED
    std::vector<uint32_t> numbers;   // SHORT or LONG values
    Bytes bytes;                     // BYTE, ASCII or UNDEFINED values
    int nIfd = -1;                   // a LONG holding the offset of ifds[nIfd]
    int nBlob = -1;                  // a LONG holding the offset of blobs[nBlob]
};

struct TiffLayout {
    bool bBigEndian = false;
    std::vector<std::vector<TiffField>> ifds;  // ifds[0] is IFD0; each followed by its values
    int nIfd0Next = -1;                        // the IFD chained after IFD0 (IFD1)
    int nIfd1Next = -1;                        // the IFD chained after IFD1 (IFD2)
    std::vector<Bytes> blobs;                  // after all IFDs, in order
};

TiffField ShortField(uint16_t nTag, uint32_t nValue);
TiffField LongField(uint16_t nTag, uint32_t nValue);
TiffField BytesField(uint16_t nTag, uint16_t nType, const Bytes& bytes);
TiffField PointerField(uint16_t nTag, int nIfd);
TiffField BlobField(uint16_t nTag, int nBlob);

Bytes BuildTiff(const TiffLayout& layout);
// Where ifds[nIfd] starts in what BuildTiff makes.
uint32_t TiffIfdOffset(const TiffLayout& layout, int nIfd);

// A camera's EXIF block: IFD0 (make, orientation, Exif and GPS pointers), an
// Exif IFD with a maker note and the stored picture's pixel dimensions (64 as
// a SHORT, 48 as a LONG), a GPS IFD with a position, and IFD1 with a JPEG
// thumbnail as the last blob.
TiffLayout MakeCameraExif(int nOrientation, bool bBigEndian);
Bytes CameraMakerNote();
Bytes CameraThumbnail();

// The camera's block laid out as other cameras do it, each still with a GPS
// position, the maker note and the thumbnail: GPS named twice in IFD0, from
// the Exif IFD, from the Interop IFD, a maker note whose data runs past its
// declared count up to the thumbnail's IFD, and a third IFD (an owner's name,
// GPS named there too).
struct NamedExif {
    const char* pszName;
    Bytes exif;
};
std::vector<NamedExif> MakeCameraExifVariants(int nOrientation, bool bBigEndian);
// What the third IFD of that variant holds.
Bytes CameraOwner();

// A JPEG stream's head: SOI, the given segments (marker code, payload), SOS
// and a few bytes of scan, EOI.
Bytes MakeJpegHead(const std::vector<std::pair<int, Bytes>>& segments);

// The Exif IFD's pixel dimensions in the EXIF marker among markers; (0, 0)
// when there are none.
QSize ExifPixelSize(const std::vector<JpegMarker>& markers);
