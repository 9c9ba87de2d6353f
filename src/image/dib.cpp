/*
 * Keeps a picture as a header with its color table plus a separate pixel block, and moves it in
 * and out of packed and file form. CreateFromPackedDib copies both parts and Attach takes over a
 * 24-bit block; both finish in Adopt, reached only after their checks and allocations succeed, so
 * a failure leaves the old picture in place. RowStride and ColorTableEntries supply the sizes that
 * the copying depends on.
 */
#include "image/dib.h"

#include "platform/file.h"
#include "platform/message_box.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
std::atomic<uint64_t> g_nPixelBlockLimit{kMaxPixelBytes};
}  // namespace

void SetPixelBlockLimitForTesting(uint64_t nBytes)
{
    // The limit can be lowered but never raised above kMaxPixelBytes.
    g_nPixelBlockLimit = std::min(nBytes, kMaxPixelBytes);
}

PixelBlock AllocPixelBlock(uint64_t nBytes)
{
    // A refused size gives null without a message, unlike a failed AllocHeaderBlock, which reports
    // it.
    if (nBytes == 0 || nBytes > g_nPixelBlockLimit)
        return nullptr;
    return PixelBlock(static_cast<uint8_t*>(std::malloc(size_t(nBytes))));
}

PixelBlock AllocZeroedPixelBlock(uint64_t nBytes)
{
    if (nBytes == 0 || nBytes > g_nPixelBlockLimit)
        return nullptr;
    return PixelBlock(static_cast<uint8_t*>(std::calloc(1, size_t(nBytes))));
}

HeaderBlock AllocHeaderBlock(unsigned nEntries)
{
    HeaderBlock block(static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + 4 * size_t(nEntries))));
    if (!block)
        ReportOutOfMemory();
    return block;
}

CDib::CDib() : m_pBits(nullptr) {}

CDib::~CDib() = default;

unsigned CDib::ColorTableEntries(const BITMAPINFOHEADER& bih, bool bWithMasks)
{
    // The count comes from the bit depth alone: 8 bits give 256 entries, 24 bits none. The three
    // masks take the room of three more entries.
    unsigned n = bih.biBitCount <= 8 ? 1u << bih.biBitCount : 0;
    if (bWithMasks && bih.biCompression == BI_BITFIELDS)
        n += 3;
    return n;
}

uint64_t CDib::RowStride(int64_t nWidth, int nBitCount)
{
    if (nWidth <= 0 || nBitCount <= 0)
        return 0;
    // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, and 271 / 32 * 4
    // gives 32 bytes.
    return (uint64_t(nWidth) * uint64_t(nBitCount) + 31) / 32 * 4;
}

const RGBQUAD* CDib::GetColorTable() const
{
    return m_pInfo ? reinterpret_cast<const RGBQUAD*>(m_pInfo.get() + 1) : nullptr;
}

void CDib::Adopt(HeaderBlock pInfo, PixelBlock pixels)
{
    // The address must be read before the move, which empties pixels.
    m_pBits = pixels.get();
    m_hBitmap = std::move(pixels);
    m_pInfo = std::move(pInfo);
}

bool CDib::CreateFromPackedDib(const BITMAPINFOHEADER* pInfo, const void* pBits)
{
    if (!pInfo || pInfo->biWidth <= 0 || pInfo->biHeight <= 0)
        return false;
    const unsigned n = ColorTableEntries(*pInfo, true);
    const size_t nHeaderSize = sizeof(BITMAPINFOHEADER) + 4 * size_t(n);
    // Without a separate pointer the rows are taken to follow the header, masks and color table
    // directly.
    if (!pBits)
        pBits = reinterpret_cast<const uint8_t*>(pInfo) + nHeaderSize;
    const uint64_t nImageSize = RowStride(pInfo->biWidth, pInfo->biBitCount) * uint64_t(pInfo->biHeight);

    HeaderBlock header = AllocHeaderBlock(n);
    if (!header)
        return false;
    std::memcpy(header.get(), pInfo, nHeaderSize);
    PixelBlock pixels = AllocPixelBlock(nImageSize);
    if (!pixels)
        return false;
    std::memcpy(pixels.get(), pBits, size_t(nImageSize));
    Adopt(std::move(header), std::move(pixels));
    return true;
}

bool CDib::Attach(const BITMAPINFOHEADER& bih, PixelBlock pixels)
{
    // The block carries no size to check, so the caller must supply RowStride x biHeight bytes. On
    // refusal it is freed with the parameter.
    if (!pixels || bih.biWidth <= 0 || bih.biHeight <= 0 || bih.biBitCount != 24 || bih.biCompression != BI_RGB)
        return false;
    HeaderBlock header = AllocHeaderBlock(0);
    if (!header)
        return false;
    *header = bih;
    Adopt(std::move(header), std::move(pixels));
    return true;
}

PixelBlock CDib::ReleasePixels(uint64_t nBytes)
{
    // The block is handed over only when the caller's size matches exactly; otherwise the picture
    // stays as it is.
    if (!m_hBitmap || m_pBits != m_hBitmap.get() || GetImageSize() != nBytes)
        return {};
    PixelBlock pixels = std::move(m_hBitmap);
    Adopt(nullptr, nullptr);
    return pixels;
}

uint8_t* CDib::GetPixelAddress(int x, int y) const
{
    if (!m_pInfo || x < 0 || y < 0 || x >= m_pInfo->biWidth || y >= m_pInfo->biHeight)
        return nullptr;
    // Row 0 is the last one stored: with a stride of 32 and a height of 4, pixel (2, 1) at 24 bits
    // lies at 32 x 2 + 6 = 70. Below 8 bits, neighboring pixels share an address.
    return m_pBits + GetStride() * uint64_t(m_pInfo->biHeight - 1 - y) + uint64_t(x) * m_pInfo->biBitCount / 8;
}

size_t CDib::GetPackedSize() const
{
    if (!m_pInfo)
        return 0;
    return sizeof(BITMAPINFOHEADER) + 4 * size_t(ColorTableEntries(*m_pInfo, false)) + size_t(GetImageSize());
}

bool CDib::WritePacked(void* pDest, size_t nCapacity) const
{
    const size_t nPacked = GetPackedSize();
    if (!m_pInfo || !pDest || nCapacity < nPacked)
        return false;
    const size_t nHeader = nPacked - size_t(GetImageSize());
    std::memcpy(pDest, m_pInfo.get(), nHeader);
    std::memcpy(static_cast<uint8_t*>(pDest) + nHeader, m_pBits, size_t(GetImageSize()));
    return true;
}

bool CDib::SaveBmp(const QString& strPath) const
{
    CFile file;
    CFileException error;
    // A file that cannot be opened is thrown as an exception; false means there was no bitmap to
    // write.
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite, &error))
        throw error;
    const bool bResult = WriteBmp(file);
    file.Close();
    return bResult;
}

static void putLE(uint8_t* p, uint32_t v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool CDib::WriteBmp(CFile& file) const
{
    if (!m_pInfo)
        return false;
    const uint32_t nTable = uint32_t(sizeof(BITMAPINFOHEADER) + 4 * ColorTableEntries(*m_pInfo, false));
    const uint64_t nImage = GetImageSize();
    uint8_t fileHeader[kBitmapFileHeaderSize] = {};
    putLE(fileHeader + 0, kBitmapFileType, 2);
    putLE(fileHeader + 2, uint32_t(kBitmapFileHeaderSize + nTable + nImage), 4);
    // The rows start after both headers and the table: 14 + 40 + 1024 = 1078 for an 8-bit picture.
    putLE(fileHeader + 10, kBitmapFileHeaderSize + nTable, 4);
    file.Write(fileHeader, sizeof fileHeader);
    file.Write(m_pInfo.get(), nTable);
    // Write takes at most 4 GiB - 1 at a time; keep chunks well below.
    constexpr uint64_t kChunk = 1u << 30;
    // The last chunk is cut to what remains, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    for (uint64_t nDone = 0; nDone < nImage; nDone += kChunk)
        file.Write(m_pBits + nDone, unsigned(std::min(kChunk, nImage - nDone)));
    return true;
}
