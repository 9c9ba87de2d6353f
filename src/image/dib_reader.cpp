#include "image/dib_reader.h"

#include "image/mask_channel.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kCoreHeaderSize = 12;
// OS/2 2.x headers are 16 to 64 bytes; fields they leave out are zero.
constexpr DWORD kMinOs2HeaderSize = 16;
constexpr DWORD kMaxOs2HeaderSize = 64;
constexpr DWORD kInfoHeaderSize = 40;
// From the V2 header on, the masks are part of the header itself; from V3 on
// the alpha mask as well.
constexpr DWORD kMasksInHeaderSize = 52;
constexpr DWORD kAlphaInHeaderSize = 56;
// OS/2 2.x compressions that share numbers with BI_BITFIELDS and BI_JPEG.
constexpr DWORD kOs2Huffman = 3;
constexpr DWORD kOs2Rle24 = 4;
// A longer header is no header we know; it also bounds what a file read takes in.
constexpr DWORD kMaxHeaderSize = 0x10000;
constexpr uint64_t kMaxInfoRegion = kMaxHeaderSize + 12 + 256 * 4;

uint16_t get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bytes in memory or in an open file, read only within nSize.
class ByteSource {
public:
    ByteSource(const uint8_t* pData, uint64_t nSize) : m_pData(pData), m_pFile(nullptr), m_nBase(0), m_nSize(nSize) {}
    ByteSource(QFile& file, uint64_t nSize) : m_pData(nullptr), m_pFile(&file), m_nBase(0), m_nSize(nSize) {}

    uint64_t Size() const { return m_nSize; }

    ByteSource Tail(uint64_t nOffset) const
    {
        ByteSource tail = *this;
        nOffset = std::min(nOffset, m_nSize);
        if (m_pData)
            tail.m_pData += nOffset;
        tail.m_nBase += nOffset;
        tail.m_nSize -= nOffset;
        return tail;
    }

    bool Read(uint64_t nOffset, void* pDest, uint64_t nBytes) const
    {
        if (nOffset > m_nSize || nBytes > m_nSize - nOffset)
            return false;
        if (nBytes == 0)
            return true;
        if (m_pData) {
            std::memcpy(pDest, m_pData + nOffset, size_t(nBytes));
            return true;
        }
        // The file may have shrunk since its size was taken: a short read fails.
        if (!m_pFile->seek(qint64(m_nBase + nOffset)))
            return false;
        char* p = static_cast<char*>(pDest);
        while (nBytes > 0) {
            const qint64 nGot = m_pFile->read(p, qint64(nBytes));
            if (nGot <= 0)
                return false;
            p += nGot;
            nBytes -= uint64_t(nGot);
        }
        return true;
    }

private:
    const uint8_t* m_pData;
    QFile* m_pFile;
    uint64_t m_nBase;
    uint64_t m_nSize;
};

// Compressed rows read a chunk at a time, so a file's RLE data need not sit in memory whole.
class RleInput {
public:
    explicit RleInput(const ByteSource& src) : m_src(src), m_nPos(0), m_nHave(0), m_nAt(0) {}

    bool Next(uint8_t& b)
    {
        if (m_nAt == m_nHave) {
            const size_t nChunk = size_t(std::min<uint64_t>(m_src.Size() - m_nPos, sizeof m_buffer));
            if (nChunk == 0 || !m_src.Read(m_nPos, m_buffer, nChunk))
                return false;
            m_nPos += nChunk;
            m_nHave = nChunk;
            m_nAt = 0;
        }
        b = m_buffer[m_nAt++];
        return true;
    }

private:
    const ByteSource& m_src;
    uint64_t m_nPos;
    size_t m_nHave;
    size_t m_nAt;
    uint8_t m_buffer[0x4000];
};

// Where the parts of a header block from outside lie, and what the buffer will hold.
struct Layout {
    BITMAPINFOHEADER bih{};  // as the buffer holds it: 40 bytes, bottom-up, RLE expanded
    DWORD nCompression = BI_RGB;  // as stored
    unsigned nBits = 0;           // as stored
    bool bTopDown = false;
    DWORD masks[3] = {};  // as stored
    DWORD nAlphaMask = 0;  // non-zero: the rows are laid over white into 24 bits
    uint64_t nTableOffset = 0;
    unsigned nEntrySize = 4;      // RGBQUAD, or RGBTRIPLE behind a core header
    unsigned nTableEntries = 0;   // entries to take over
    uint64_t nTableEnd = 0;       // where the rows of a packed bitmap begin
    uint64_t nStride = 0;     // of the rows as stored
    uint64_t nHeight = 0;
    uint64_t nImageSize = 0;  // of the rows as stored
};

bool isOs2Size(DWORD nSize)
{
    return nSize >= kMinOs2HeaderSize && nSize <= kMaxOs2HeaderSize && nSize != kInfoHeaderSize &&
           nSize != kMasksInHeaderSize && nSize != kAlphaInHeaderSize;
}

bool isValidPair(unsigned nBits, DWORD nCompression)
{
    switch (nCompression) {
    case BI_RGB:
        return nBits == 1 || nBits == 4 || nBits == 8 || nBits == 16 || nBits == 24 || nBits == 32;
    case BI_RLE8:
        return nBits == 8;
    case BI_RLE4:
        return nBits == 4;
    case BI_BITFIELDS:
        return nBits == 16 || nBits == 32;
    default:
        return false;
    }
}

// With bFileTable the table is whatever of it lies in front of the rows (a
// file's bfOffBits decides); otherwise all its declared entries must be there.
bool parseInfo(const uint8_t* p, uint64_t n, bool bFileTable, Layout& lay)
{
    if (n < 4)
        return false;
    const DWORD nSize = get32(p);
    if (n < nSize)
        return false;
    BITMAPINFOHEADER src{};
    int64_t nHeight = 0;
    if (nSize == kCoreHeaderSize) {
        src.biWidth = get16(p + 4);
        nHeight = get16(p + 6);
        src.biBitCount = get16(p + 10);
        src.biCompression = BI_RGB;
        if (src.biBitCount == 16 || src.biBitCount == 32)
            return false;
        lay.nEntrySize = 3;
    } else if (nSize >= kMinOs2HeaderSize && nSize <= kMaxHeaderSize) {
        std::memcpy(&src, p, std::min<size_t>(nSize, sizeof src));
        nHeight = src.biHeight;
        lay.nEntrySize = 4;
        if (isOs2Size(nSize) && (src.biCompression == kOs2Huffman || src.biCompression == kOs2Rle24))
            return false;
    } else {
        return false;
    }

    const unsigned nBits = src.biBitCount;
    lay.nBits = nBits;
    lay.nCompression = src.biCompression;
    lay.bTopDown = nHeight < 0;
    nHeight = lay.bTopDown ? -nHeight : nHeight;
    if (src.biWidth <= 0 || nHeight <= 0 || nHeight > INT32_MAX || !isValidPair(nBits, src.biCompression))
        return false;
    // RLE rows always run bottom-up.
    if (lay.bTopDown && (src.biCompression == BI_RLE8 || src.biCompression == BI_RLE4))
        return false;
    if (nSize >= kAlphaInHeaderSize && !isOs2Size(nSize) && (nBits == 16 || nBits == 32))
        lay.nAlphaMask = get32(p + kMasksInHeaderSize);
    lay.nStride = CDib::RowStride(src.biWidth, int(nBits));
    lay.nHeight = uint64_t(nHeight);
    // The held rows: as stored, or 24 bits once laid over white.
    const uint64_t nHeldStride = lay.nAlphaMask ? CDib::RowStride(src.biWidth, 24) : lay.nStride;
    if (std::max(lay.nStride, nHeldStride) > kMaxPixelBytes / lay.nHeight)
        return false;
    lay.nImageSize = lay.nStride * lay.nHeight;

    lay.nTableOffset = nSize;
    if (src.biCompression == BI_BITFIELDS) {
        const uint64_t nMasksAt = nSize >= kMasksInHeaderSize ? kInfoHeaderSize : nSize;
        if (nMasksAt + 12 > n)
            return false;
        for (int i = 0; i < 3; ++i)
            lay.masks[i] = get32(p + nMasksAt + 4 * i);
        if (nSize < kMasksInHeaderSize)
            lay.nTableOffset += 12;
    }

    // Declared entries: a short table for biClrUsed below 2^bits; deeper
    // images may carry a table of biClrUsed entries that only takes room.
    const unsigned nFull = nBits <= 8 ? 1u << nBits : 0;
    uint64_t nDeclared = src.biClrUsed;
    if (nSize == kCoreHeaderSize)
        nDeclared = nFull;
    else if (nBits <= 8 && (nDeclared == 0 || nDeclared > nFull))
        nDeclared = nFull;
    const uint64_t nRoom = n - std::min(n, lay.nTableOffset);
    if (bFileTable) {
        lay.nTableEntries = nBits <= 8 ? unsigned(std::min<uint64_t>(nDeclared, nRoom / lay.nEntrySize)) : 0;
        lay.nTableEnd = n;
    } else {
        if (lay.nTableOffset > n || nDeclared * lay.nEntrySize > nRoom)
            return false;
        lay.nTableEntries = nBits <= 8 ? unsigned(nDeclared) : 0;
        lay.nTableEnd = lay.nTableOffset + nDeclared * lay.nEntrySize;
    }

    BITMAPINFOHEADER& bih = lay.bih;
    bih.biSize = kInfoHeaderSize;
    bih.biWidth = src.biWidth;
    bih.biHeight = LONG(nHeight);
    bih.biPlanes = 1;
    bih.biBitCount = WORD(lay.nAlphaMask ? 24 : nBits);
    bih.biCompression = src.biCompression == BI_BITFIELDS && !lay.nAlphaMask ? BI_BITFIELDS : BI_RGB;
    // 0 is valid for plain rows; any other value must be the size of the rows held.
    const bool bRle = src.biCompression == BI_RLE8 || src.biCompression == BI_RLE4;
    bih.biSizeImage = src.biSizeImage == 0 && !bRle ? 0 : DWORD(nHeldStride * lay.nHeight);
    bih.biXPelsPerMeter = src.biXPelsPerMeter;
    bih.biYPelsPerMeter = src.biYPelsPerMeter;
    // The held table is always full: a biClrUsed below it would misplace the
    // rows of the packed form we hand on.
    bih.biClrUsed = 0;
    bih.biClrImportant = src.biClrImportant <= nFull ? src.biClrImportant : 0;
    return true;
}

HeaderBlock makeHeader(const uint8_t* pInfo, const Layout& lay)
{
    const unsigned nEntries = CDib::ColorTableEntries(lay.bih, true);
    HeaderBlock header = AllocHeaderBlock(nEntries);
    if (!header)
        return nullptr;
    *header = lay.bih;
    auto* pTable = reinterpret_cast<RGBQUAD*>(header.get() + 1);
    for (unsigned i = 0; i < lay.nTableEntries; ++i) {
        const uint8_t* q = pInfo + lay.nTableOffset + uint64_t(i) * lay.nEntrySize;
        pTable[i] = RGBQUAD{q[0], q[1], q[2], 0};
    }
    if (lay.bih.biCompression == BI_BITFIELDS)
        std::memcpy(pTable + nEntries - 3, lay.masks, sizeof lay.masks);
    return header;
}

// Expands RLE8 or RLE4 into zeroed bottom-up rows. Runs and absolute blocks
// that reach past the row's end are cut there, as encoders that spill into the
// row padding expect; pixels past the last row, a delta that leaves the
// picture, or data that ends before end-of-bitmap are refused.
bool decodeRle(const ByteSource& src, const Layout& lay, uint8_t* pRows)
{
    const bool bNibbles = lay.nCompression == BI_RLE4;
    const uint64_t nWidth = uint64_t(lay.bih.biWidth);
    const uint64_t nHeight = lay.nHeight;
    RleInput in(src);
    uint64_t x = 0;
    uint64_t y = 0;
    auto put = [&](uint64_t nAt, unsigned nIndex) {
        uint8_t* pRow = pRows + y * lay.nStride;
        if (!bNibbles)
            pRow[nAt] = uint8_t(nIndex);
        else if (nAt & 1)
            pRow[nAt / 2] = uint8_t((pRow[nAt / 2] & 0xF0) | nIndex);
        else
            pRow[nAt / 2] = uint8_t((pRow[nAt / 2] & 0x0F) | nIndex << 4);
    };
    for (;;) {
        uint8_t nCount, nValue;
        if (!in.Next(nCount) || !in.Next(nValue))
            return false;
        if (nCount > 0) {
            if (y >= nHeight)
                return false;
            const unsigned nKept = unsigned(std::min<uint64_t>(nCount, nWidth - x));
            for (unsigned i = 0; i < nKept; ++i)
                put(x + i, !bNibbles ? nValue : (i & 1) ? nValue & 0x0F : nValue >> 4);
            x += nKept;
            continue;
        }
        switch (nValue) {
        case 0:  // end of line
            x = 0;
            if (++y > nHeight)
                return false;
            break;
        case 1:  // end of bitmap
            return true;
        case 2: {  // delta
            uint8_t dx, dy;
            if (!in.Next(dx) || !in.Next(dy) || dx > nWidth - x || dy > nHeight - y)
                return false;
            x += dx;
            y += dy;
            break;
        }
        default: {  // absolute block, padded to a whole word
            const unsigned nPixels = nValue;
            if (y >= nHeight)
                return false;
            const unsigned nKept = unsigned(std::min<uint64_t>(nPixels, nWidth - x));
            const unsigned nBytes = bNibbles ? (nPixels + 1) / 2 : nPixels;
            for (unsigned i = 0; i < nBytes; ++i) {
                uint8_t b;
                if (!in.Next(b))
                    return false;
                if (!bNibbles) {
                    if (i < nKept)
                        put(x + i, b);
                } else {
                    if (2 * i < nKept)
                        put(x + 2 * i, b >> 4);
                    if (2 * i + 1 < nKept)
                        put(x + 2 * i + 1, b & 0x0F);
                }
            }
            uint8_t nPad;
            if ((nBytes & 1) && !in.Next(nPad))
                return false;
            x += nKept;
            break;
        }
        }
    }
}

// An RLE stream may leave the rest of a picture blank in two bytes, but an
// encoder spends at least an end-of-line (2 bytes) on every row: a stream fills
// at most 4096 pixels a byte in rows of up to 8192 pixels. A picture larger
// than that, beyond a 1-megapixel allowance, is refused before its block
// exists: a few hundred bytes must not cost gigabytes here, again in the
// conversion to 24 bits, and seconds in both.
constexpr uint64_t kRleFreePixels = uint64_t(1) << 20;
constexpr uint64_t kRlePixelsPerByte = uint64_t(1) << 12;

bool rleCanFill(const Layout& lay, uint64_t nDataBytes)
{
    const uint64_t nPixels = uint64_t(lay.bih.biWidth) * lay.nHeight;
    return nPixels <= kRleFreePixels || (nPixels - kRleFreePixels) / kRlePixelsPerByte < nDataBytes;
}

// Padding and the bits past the last pixel may hold anything (stale heap
// bytes, from a plug-in): they are cleared so nothing of it travels on.
void clearPadding(const Layout& lay, uint8_t* pRows)
{
    const uint64_t nUsedBits = uint64_t(lay.bih.biWidth) * lay.nBits;
    const uint64_t nFull = nUsedBits / 8;
    const unsigned nRest = unsigned(nUsedBits % 8);
    for (uint64_t y = 0; y < lay.nHeight; ++y) {
        uint8_t* pRow = pRows + y * lay.nStride;
        uint64_t nFrom = nFull;
        if (nRest) {
            pRow[nFull] &= uint8_t(0xFF00 >> nRest);
            ++nFrom;
        }
        std::memset(pRow + nFrom, 0, size_t(lay.nStride - nFrom));
    }
}

bool readRows(const ByteSource& src, const Layout& lay, PixelBlock& pixels)
{
    const bool bRle = lay.nCompression == BI_RLE8 || lay.nCompression == BI_RLE4;
    if (bRle) {
        if (!rleCanFill(lay, src.Size()))
            return false;
        pixels = AllocZeroedPixelBlock(lay.nImageSize);
        return pixels && decodeRle(src, lay, pixels.get());
    }
    if (src.Size() < lay.nImageSize)
        return false;
    pixels = AllocPixelBlock(lay.nImageSize);
    if (!pixels)
        return false;
    if (!lay.bTopDown) {
        if (!src.Read(0, pixels.get(), lay.nImageSize))
            return false;
    } else {
        for (uint64_t nRow = 0; nRow < lay.nHeight; ++nRow) {
            uint8_t* pDest = pixels.get() + (lay.nHeight - 1 - nRow) * lay.nStride;
            if (!src.Read(nRow * lay.nStride, pDest, lay.nStride))
                return false;
        }
    }
    clearPadding(lay, pixels.get());
    return true;
}

// 16- or 32-bit rows with an alpha mask laid over white into 24-bit rows. A
// channel that is zero in every pixel is no alpha (writers declare the mask and
// leave it unused): such a picture is read opaque rather than all white.
PixelBlock flattenAlpha(const Layout& lay, const uint8_t* pRows)
{
    const uint64_t nWidth = uint64_t(lay.bih.biWidth);
    const uint64_t nStride = CDib::RowStride(lay.bih.biWidth, 24);
    PixelBlock out = AllocPixelBlock(nStride * lay.nHeight);
    if (!out)
        return nullptr;
    const unsigned nBytes = lay.nBits / 8;
    auto pixel = [&](uint64_t x, uint64_t y) {
        const uint8_t* p = pRows + y * lay.nStride + x * nBytes;
        uint32_t v = 0;
        for (unsigned i = 0; i < nBytes; ++i)
            v |= uint32_t(p[i]) << (8 * i);
        return v;
    };
    bool bAlphaUsed = false;
    for (uint64_t y = 0; y < lay.nHeight && !bAlphaUsed; ++y)
        for (uint64_t x = 0; x < nWidth && !bAlphaUsed; ++x)
            bAlphaUsed = (pixel(x, y) & lay.nAlphaMask) != 0;
    const DWORD* pMasks = lay.nCompression == BI_BITFIELDS ? lay.masks : lay.nBits == 16 ? kMask555 : kMaskBgrx;
    const MaskChannel channels[3] = {MaskChannel(pMasks[2]), MaskChannel(pMasks[1]), MaskChannel(pMasks[0])};
    const MaskChannel alpha(lay.nAlphaMask);
    for (uint64_t y = 0; y < lay.nHeight; ++y) {
        uint8_t* pDest = out.get() + y * nStride;
        for (uint64_t x = 0; x < nWidth; ++x) {
            const uint32_t v = pixel(x, y);
            const unsigned a = bAlphaUsed ? alpha(v) : 255;
            for (const MaskChannel& channel : channels)
                *pDest++ = uint8_t((channel(v) * a + 255 * (255 - a) + 127) / 255);
        }
        std::memset(pDest, 0, size_t(nStride - 3 * nWidth));
    }
    return out;
}

bool readDib(const uint8_t* pInfo, uint64_t nInfoSize, bool bFileTable, const ByteSource* pRows, DibParts& out)
{
    Layout lay;
    if (!parseInfo(pInfo, nInfoSize, bFileTable, lay))
        return false;
    const ByteSource packedRows(pInfo + lay.nTableEnd, nInfoSize - lay.nTableEnd);
    PixelBlock pixels;
    if (!readRows(pRows ? *pRows : packedRows, lay, pixels))
        return false;
    if (lay.nAlphaMask && !(pixels = flattenAlpha(lay, pixels.get())))
        return false;
    HeaderBlock header = makeHeader(pInfo, lay);
    if (!header)
        return false;
    out.pInfo = std::move(header);
    out.pixels = std::move(pixels);
    return true;
}

// The 14-byte file header, then the header and table up to bfOffBits.
bool readFile(const ByteSource& file, DibParts& out)
{
    uint8_t fileHeader[kBitmapFileHeaderSize];
    if (!file.Read(0, fileHeader, sizeof fileHeader) || get16(fileHeader) != kBitmapFileType)
        return false;
    const uint64_t nOffBits = get32(fileHeader + 10);
    if (nOffBits < kBitmapFileHeaderSize || nOffBits > file.Size())
        return false;
    std::vector<uint8_t> info(size_t(std::min(nOffBits - kBitmapFileHeaderSize, kMaxInfoRegion)));
    if (!file.Read(kBitmapFileHeaderSize, info.data(), info.size()))
        return false;
    const ByteSource rows = file.Tail(nOffBits);
    return readDib(info.data(), info.size(), true, &rows, out);
}

}  // namespace

bool ReadPackedDib(const uint8_t* pInfo, size_t nInfoSize, const uint8_t* pBits, size_t nBitsSize, DibParts& out)
{
    if (!pInfo)
        return false;
    if (!pBits)
        return readDib(pInfo, nInfoSize, false, nullptr, out);
    const ByteSource rows(pBits, nBitsSize);
    return readDib(pInfo, nInfoSize, false, &rows, out);
}

bool ReadBmpFile(const uint8_t* pData, size_t nSize, DibParts& out)
{
    return pData && readFile(ByteSource(pData, nSize), out);
}

bool ReadBmpFile(QFile& file, DibParts& out)
{
    const qint64 nSize = file.size();
    return nSize > 0 && readFile(ByteSource(file, uint64_t(nSize)), out);
}

bool CDib::LoadBmp(const QString& strPath)
{
    // Unbuffered: plain rows go from the file straight into the pixel block.
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    DibParts parts;
    if (!ReadBmpFile(file, parts))
        return false;
    Adopt(std::move(parts.pInfo), std::move(parts.pixels));
    return true;
}

bool CDib::CreateFromPackedDib(const void* pInfo, size_t nInfoSize, const void* pBits, size_t nBitsSize)
{
    DibParts parts;
    if (!ReadPackedDib(static_cast<const uint8_t*>(pInfo), nInfoSize, static_cast<const uint8_t*>(pBits), nBitsSize, parts))
        return false;
    Adopt(std::move(parts.pInfo), std::move(parts.pixels));
    return true;
}
