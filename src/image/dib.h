#pragma once
// One picture as a device-independent bitmap: a 40-byte BITMAPINFOHEADER, a
// colour table of N entries, and the pixel rows bottom row first, each row
// padded to a multiple of 4 bytes. Every picture the document holds is 24-bit
// BI_RGB, stored blue, green, red.
//
// Several threads may read one buffer at once; replacing the image must not
// overlap a read of it.
#include "platform/win_types.h"

#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class CFile;
class QPainter;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using PixelBlock = std::unique_ptr<uint8_t[], FreeDeleter>;
using HeaderBlock = std::unique_ptr<BITMAPINFOHEADER, FreeDeleter>;

// Largest pixel block we make: the header's image size is a 32-bit count.
constexpr uint64_t kMaxPixelBytes = 0xFFFFFFFFull;

// Uninitialised rows of nBytes; null when nBytes is 0, over kMaxPixelBytes, or
// memory runs out. The caller reports the shortage.
PixelBlock AllocPixelBlock(uint64_t nBytes);
// The same, zeroed; large blocks come as fresh pages that cost nothing until written.
PixelBlock AllocZeroedPixelBlock(uint64_t nBytes);

// Tests only: both allocators fail above nBytes (kMaxPixelBytes restores it).
void SetPixelBlockLimitForTesting(uint64_t nBytes);

class CDib {
public:
    CDib();
    ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Colour table entries N: 2^bits for 8 bits or fewer, else 0; with
    // bWithMasks, 3 more for BI_BITFIELDS (room for the masks).
    static unsigned ColorTableEntries(const BITMAPINFOHEADER& bih, bool bWithMasks);
    // Bytes of one row rounded up to a multiple of 4; 0 when width or depth is not positive.
    static uint64_t RowStride(int64_t nWidth, int nBitCount);

    // Filling operations: build the new image first; on failure the old one stays.
    bool LoadBmp(const QString& strPath);
    // Trusted packed bitmap made by the program itself: a 40-byte header, N
    // entries (masks included), rows at pBits or right behind the table.
    bool CreateFromPackedDib(const BITMAPINFOHEADER* pInfo, const void* pBits);
    // Packed bitmap from outside: the header block is nInfoSize bytes; the rows
    // are at pBits (nBitsSize bytes) or, when pBits is null, behind the header
    // and table inside the same block. Longer headers, short colour tables,
    // masks, RLE and top-down rows are read within those bytes, or refused.
    bool CreateFromPackedDib(const void* pInfo, size_t nInfoSize, const void* pBits, size_t nBitsSize);
    // Takes over a 24-bit bottom-up image whose rows were written in place.
    bool Attach(const BITMAPINFOHEADER& bih, PixelBlock pixels);

    bool ConvertTo(int nBitCount);
    // Hands over the pixel memory when the rows fill exactly nBytes from its
    // start, leaving the picture empty; null and the picture unchanged otherwise.
    PixelBlock ReleasePixels(uint64_t nBytes);

    uint8_t* GetPixelAddress(int x, int y) const;
    bool Draw(QPainter& dc, int x, int y) const;
    bool StretchDraw(QPainter& dc, const QRect& rcDest, const QRect& rcSrc) const;

    // The clipboard holds the packed form; reads stay within the block it gives.
    // jpeg, when given, goes beside it: the picture's own compressed stream.
    bool CopyToClipboard(const QByteArray& jpeg = QByteArray()) const;
    bool PasteFromClipboard();

    // Packed size: 40 + 4 * N (without masks) + S * height.
    size_t GetPackedSize() const;
    bool WritePacked(void* pDest, size_t nCapacity) const;
    bool SaveBmp(const QString& strPath) const;  // raises CFileException
    bool WriteBmp(CFile& file) const;            // raises CFileException

    bool IsEmpty() const { return !m_pInfo; }
    const BITMAPINFOHEADER* GetInfo() const { return m_pInfo.get(); }
    const RGBQUAD* GetColorTable() const;
    uint8_t* GetBits() const { return m_pBits; }
    int GetWidth() const { return m_pInfo ? m_pInfo->biWidth : 0; }
    int GetHeight() const { return m_pInfo ? m_pInfo->biHeight : 0; }
    int GetBitCount() const { return m_pInfo ? m_pInfo->biBitCount : 0; }
    uint64_t GetStride() const { return m_pInfo ? RowStride(m_pInfo->biWidth, m_pInfo->biBitCount) : 0; }
    uint64_t GetImageSize() const { return GetStride() * uint64_t(GetHeight()); }

private:
    // Releases the old image and takes the new one; never fails.
    void Adopt(HeaderBlock pInfo, PixelBlock pixels);

    PixelBlock m_hBitmap;     // the pixel memory
    uint8_t* m_pBits;         // first byte of the rows, inside m_hBitmap
    HeaderBlock m_pInfo;      // header followed by the colour table
};

// Zeroed header block for N entries; null (after the memory message) when memory runs out.
HeaderBlock AllocHeaderBlock(unsigned nEntries);
