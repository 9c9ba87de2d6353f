/*
 * Collects scanner bytes into lines, converts each full line into a top-down row buffer, and at
 * the end copies the rows into a bitmap block. Calls run BeginFrame, Append as often as needed,
 * EndFrame, then TakeBlock once IsComplete() is true; a three-pass colour picture repeats the
 * first three steps per colour. The first frame fixes width, bit depth and stride, and later
 * frames must agree with it. An object makes one picture: the bit count set by the first frame is
 * never cleared.
 */
#include "scan_image.h"

#include "platform/win_types.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The least amount GrowRows asks for at a time, 1 MiB, unless the picture or the limit is smaller.
constexpr size_t kRowGrowthStep = size_t(1) << 20;

// 24-bit pixels hold their colours directly, so they get no table.
unsigned tableEntries(int nBitCount)
{
    return nBitCount == 1 ? 2 : nBitCount == 8 ? 256 : 0;
}

// Gives 48 bytes for 1 bit, 1064 for 8 bits and 40 for 24 bits.
uint64_t headerBytes(int nBitCount)
{
    return sizeof(BITMAPINFOHEADER) + uint64_t(tableEntries(nBitCount)) * sizeof(RGBQUAD);
}

// Sample i of a line of samples of nDepth bits, as 8 bits. A 1-bit colour
// sample means full intensity when set.
uint8_t sample8(const uint8_t* pLine, size_t i, int nDepth)
{
    switch (nDepth) {
    case 1:
        // The leftmost pixel is the highest bit: sample 10 is in byte 1, shifted down by 5.
        return ((pLine[i >> 3] >> (7 - (i & 7))) & 1) ? 255 : 0;
    case 16: {
        uint16_t v;
        std::memcpy(&v, pLine + 2 * i, sizeof v);  // native byte order, as SANE sends it
        return uint8_t(v >> 8);
    }
    default:
        return pLine[i];
    }
}

// The format as the int the device's C code wrote: loading a value outside
// SANE_Frame's list as the enum is undefined behaviour in C++.
int formatOf(const SANE_Parameters& p)
{
    int nFormat;
    static_assert(sizeof nFormat == sizeof p.format);
    std::memcpy(&nFormat, &p.format, sizeof nFormat);
    return nFormat;
}

// An inch is 0.0254 m, so the factor is 10000/254; adding 127, half the divisor, rounds to
// nearest. 72 dpi gives 720127 / 254 = 2835. The cap keeps an absurd dpi within LONG.
LONG pelsPerMeter(int nDpi)
{
    if (nDpi <= 0)
        return 0;
    const int64_t n = (int64_t(nDpi) * 10000 + 127) / 254;
    return LONG(std::min<int64_t>(n, INT32_MAX));
}

}  // namespace

CScanImage::CScanImage(int nDpi, uint64_t nMaxBlockBytes) : m_nDpi(nDpi), m_nMaxBlockBytes(nMaxBlockBytes) {}

CScanImage::~CScanImage() = default;

// nNeeded is meaningful only when the result is None. The later arithmetic relies on these limits:
// a width of at least 1 keeps the stride above zero, and sample8 knows no depths but 1, 8 and 16.
ScanError CScanImage::CheckGeometry(const SANE_Parameters& p, unsigned& nNeeded) const
{
    const int nFormat = formatOf(p);
    if (nFormat != SANE_FRAME_GRAY && nFormat != SANE_FRAME_RGB && nFormat != SANE_FRAME_RED &&
        nFormat != SANE_FRAME_GREEN && nFormat != SANE_FRAME_BLUE)
        return ScanError::BadParameters;
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return ScanError::BadParameters;
    if (p.pixels_per_line < 1 || uint32_t(p.pixels_per_line) > kMaxScanSide)
        return ScanError::BadParameters;
    if (p.lines != -1 && (p.lines < 1 || uint32_t(p.lines) > kMaxScanSide))
        return ScanError::BadParameters;
    if (p.bytes_per_line < 1 || uint32_t(p.bytes_per_line) > kMaxScanBytesPerLine)
        return ScanError::BadParameters;
    // At most 65535 x 3 x 16 bits: no overflow in 64 bits, and the result fits unsigned.
    const uint64_t nBits = uint64_t(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1) * unsigned(p.depth);
    // Rounds up to whole bytes: 10 one-bit gray pixels need 2 bytes. A line may be longer than
    // this, never shorter.
    nNeeded = unsigned((nBits + 7) / 8);
    if (uint64_t(p.bytes_per_line) < nNeeded)
        return ScanError::BadParameters;
    return ScanError::None;
}

ScanError CScanImage::BeginFrame(const SANE_Parameters& p)
{
    if (m_bInFrame || m_bComplete)
        return ScanError::FrameSequence;
    unsigned nNeeded = 0;
    if (ScanError e = CheckGeometry(p, nNeeded); e != ScanError::None)
        return e;

    // The channel number is also the byte offset within a stored blue, green, red pixel.
    int nChannel = -1;
    if (p.format == SANE_FRAME_RED)
        nChannel = 2;
    else if (p.format == SANE_FRAME_GREEN)
        nChannel = 1;
    else if (p.format == SANE_FRAME_BLUE)
        nChannel = 0;

    if (m_nBitCount == 0) {
        m_nBitCount = p.format == SANE_FRAME_GRAY ? (p.depth == 1 ? 1 : 8) : 24;
        m_nWidth = uint32_t(p.pixels_per_line);
        // Rounds a row up to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
        // words, so 32 bytes.
        m_nStride = size_t((uint64_t(m_nWidth) * unsigned(m_nBitCount) + 31) / 32 * 4);
        m_nAnnouncedLines = p.lines;
        if (p.lines > 0) {
            if (headerBytes(m_nBitCount) + uint64_t(m_nStride) * uint64_t(p.lines) > m_nMaxBlockBytes)
                return ScanError::TooLarge;
            // The rows grow as lines arrive: a device that announces much
            // and sends little costs little.
            m_nPictureLines = uint64_t(p.lines);
        }
    } else {
        // Only the remaining colours of a three-pass picture may follow.
        if (nChannel < 0 || m_nChannelsDone == 0)
            return ScanError::FrameSequence;
        // m_frame still holds the previous colour's parameters here, so the depth is compared
        // before it is replaced below. bytes_per_line may differ between colours, as each frame is
        // read by its own.
        if (uint32_t(p.pixels_per_line) != m_nWidth || p.lines != m_nAnnouncedLines || p.depth != m_frame.depth ||
            (m_nChannelsDone & (1u << nChannel)))
            return ScanError::FramesDisagree;
    }

    try {
        // Holds only the pixel bytes, because Append skips a line's padding without storing it.
        m_line.assign(nNeeded, 0);
    } catch (const std::bad_alloc&) {
        return ScanError::NoMemory;
    }
    m_frame = p;
    m_nChannel = nChannel;
    m_nNeeded = nNeeded;
    m_nLinePos = 0;
    m_nLinesDone = 0;
    m_nFrameBytesRead = 0;
    m_bInFrame = true;
    return ScanError::None;
}

ScanError CScanImage::GrowRows(uint64_t nLines)
{
    // Without this test the unsigned subtraction below would wrap to a huge limit.
    if (headerBytes(m_nBitCount) > m_nMaxBlockBytes)
        return ScanError::TooLarge;
    const uint64_t nLimit = m_nMaxBlockBytes - headerBytes(m_nBitCount);
    // Dividing the limit avoids a product that could overflow.
    if (nLines > nLimit / m_nStride)
        return ScanError::TooLarge;
    const size_t nBytes = size_t(nLines * m_nStride);
    try {
        // With a stride of 32 and 100 announced lines the first reserve is 3200 bytes, not 1 MiB.
        // With an unknown height the capacity at least doubles until the limit caps it, so adding
        // a row rarely moves the buffer.
        if (m_rows.capacity() < nBytes) {
            // In steps, never past the announced height or the limit.
            const uint64_t nCap =
                m_nAnnouncedLines > 0 ? uint64_t(m_nAnnouncedLines) * m_nStride : nLimit / m_nStride * m_nStride;
            const uint64_t nStep = std::max<uint64_t>({nBytes, uint64_t(m_rows.capacity()) * 2, kRowGrowthStep});
            m_rows.reserve(size_t(std::min(nStep, nCap)));
        }
        m_rows.resize(nBytes);  // new rows are zeroed: their padding stays 0
    } catch (const std::bad_alloc&) {
        return ScanError::NoMemory;
    }
    return ScanError::None;
}

// The pointer holds only until GrowRows next moves the buffer.
uint8_t* CScanImage::Row(uint64_t nLine)
{
    return m_rows.data() + nLine * m_nStride;
}

// A chunk may end anywhere in a line, as m_line and m_nLinePos carry over to the next call. With
// 30 pixel bytes in a 32-byte line, a chunk of 40 copies 30, skips 2, converts the line and starts
// the next with 8.
ScanError CScanImage::Append(const uint8_t* pData, size_t nSize)
{
    if (!m_bInFrame)
        return ScanError::FrameSequence;
    // Counts surplus bytes too, so this can exceed FrameBytes().
    m_nFrameBytesRead += nSize;
    const uint64_t nLineBytes = uint64_t(m_frame.bytes_per_line);
    while (nSize > 0) {
        if (m_nAnnouncedLines > 0 && m_nLinesDone == uint64_t(m_nAnnouncedLines))
            break;  // more than announced: ignored
        size_t nTake;
        if (m_nLinePos < m_nNeeded) {
            nTake = size_t(std::min<uint64_t>(nSize, m_nNeeded - m_nLinePos));
            std::memcpy(m_line.data() + m_nLinePos, pData, nTake);
        } else {
            nTake = size_t(std::min<uint64_t>(nSize, nLineBytes - m_nLinePos));  // the line's own padding
        }
        pData += nTake;
        nSize -= nTake;
        m_nLinePos += nTake;
        if (m_nLinePos < nLineBytes)
            continue;

        m_nLinePos = 0;
        if (m_nChannelsDone == 0) {
            // Only the first frame adds rows, and the row must exist before ConvertLine writes to
            // it. Later colours fill in the rows already there.
            if (ScanError e = GrowRows(m_nLinesDone + 1); e != ScanError::None)
                return e;
        } else if (m_nLinesDone >= m_nPictureLines) {
            return ScanError::FramesDisagree;  // a later colour longer than the first
        }
        ConvertLine();
        ++m_nLinesDone;
    }
    return ScanError::None;
}

void CScanImage::ConvertLine()
{
    uint8_t* pDst = Row(m_nLinesDone);
    const uint8_t* pSrc = m_line.data();
    const int nDepth = m_frame.depth;
    if (m_nChannel >= 0) {
        // Touches one byte in three, so the colours can come in any order. Red for pixel 2 goes to
        // byte 8.
        for (uint32_t x = 0; x < m_nWidth; ++x)
            pDst[size_t(x) * 3 + size_t(m_nChannel)] = sample8(pSrc, x, nDepth);
    } else if (m_frame.format == SANE_FRAME_RGB) {
        for (uint32_t x = 0; x < m_nWidth; ++x) {
            const size_t i = size_t(x) * 3;
            // SANE sends red, green, blue; the bitmap stores blue first.
            pDst[i + 0] = sample8(pSrc, i + 2, nDepth);
            pDst[i + 1] = sample8(pSrc, i + 1, nDepth);
            pDst[i + 2] = sample8(pSrc, i + 0, nDepth);
        }
    } else if (nDepth == 1) {
        // Bit 1 is black in SANE and entry 1 is black in the table: the bits copy as they are.
        const size_t nBytes = (m_nWidth + 7) / 8;
        std::memcpy(pDst, pSrc, nBytes);
        // Clears the bits behind the last pixel, which the device may have set. At width 10 two
        // bits remain, so the mask is 0xC0.
        if (const unsigned nRest = m_nWidth % 8)
            pDst[nBytes - 1] &= uint8_t(0xFF << (8 - nRest));
    } else {
        for (uint32_t x = 0; x < m_nWidth; ++x)
            pDst[x] = sample8(pSrc, x, nDepth);
    }
}

ScanError CScanImage::EndFrame()
{
    if (!m_bInFrame)
        return ScanError::FrameSequence;
    // Cleared before the checks, so a frame that fails them takes no more bytes.
    m_bInFrame = false;
    if (m_nAnnouncedLines > 0) {
        if (m_nLinesDone < uint64_t(m_nAnnouncedLines))
            return ScanError::EndedEarly;
    } else if (m_nChannelsDone == 0) {
        if (m_nLinesDone == 0)
            return ScanError::EndedEarly;
        m_nPictureLines = m_nLinesDone;  // a partial last line is dropped
    } else if (m_nLinesDone != m_nPictureLines) {
        // Catches a later colour that is too short; Append has already refused one that is too
        // long.
        return ScanError::FramesDisagree;
    }

    if (m_nChannel < 0) {
        m_bComplete = true;
        return ScanError::None;
    }
    // Blue is 1, green 2, red 4, so 7 means all three. Red and green alone make 6, and a
    // last_frame flag at that point is an error.
    m_nChannelsDone |= 1u << m_nChannel;
    if (m_nChannelsDone == 7)
        m_bComplete = true;
    else if (m_frame.last_frame)
        return ScanError::FrameSequence;  // the device stopped with colours missing
    return ScanError::None;
}

bool CScanImage::IsComplete() const
{
    return m_bComplete;
}

uint64_t CScanImage::FrameBytes() const
{
    // Widened before multiplying: a 1 MiB line times 65535 lines doesn't fit in 32 bits.
    return m_nAnnouncedLines > 0 ? uint64_t(m_frame.bytes_per_line) * uint64_t(m_nAnnouncedLines) : 0;
}

HGLOBAL CScanImage::TakeBlock()
{
    if (!m_bComplete)
        return nullptr;
    const unsigned nEntries = tableEntries(m_nBitCount);
    const size_t nHeader = size_t(headerBytes(m_nBitCount));
    const size_t nImage = m_nStride * size_t(m_nPictureLines);  // bounded by GrowRows
    // Nothing has changed yet if this fails, so the picture is kept and the call can be repeated.
    // Rows and block exist side by side until the copy is done.
    HGLOBAL hBlock = VlmGlobalAlloc(GMEM_FIXED, nHeader + nImage);
    if (!hBlock)
        return nullptr;
    auto* pBlock = static_cast<uint8_t*>(VlmGlobalLock(hBlock));

    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = LONG(m_nWidth);
    // A positive height marks the rows as bottom-up, which the copy loop below must match.
    bih.biHeight = LONG(m_nPictureLines);
    bih.biPlanes = 1;
    bih.biBitCount = WORD(m_nBitCount);
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(nImage);
    bih.biXPelsPerMeter = pelsPerMeter(m_nDpi);
    bih.biYPelsPerMeter = bih.biXPelsPerMeter;
    bih.biClrUsed = nEntries;
    std::memcpy(pBlock, &bih, sizeof bih);

    auto* pTable = pBlock + sizeof bih;
    for (unsigned i = 0; i < nEntries; ++i) {
        // Line art: entry 0 white, entry 1 black. Gray: a ramp.
        const uint8_t v = nEntries == 2 ? uint8_t(i == 0 ? 255 : 0) : uint8_t(i);
        const RGBQUAD q{v, v, v, 0};
        std::memcpy(pTable + size_t(i) * sizeof q, &q, sizeof q);
    }

    uint8_t* pBits = pBlock + nHeader;
    // Turns the picture over: of three rows, row 0 lands at offset 2 * m_nStride.
    for (uint64_t y = 0; y < m_nPictureLines; ++y)
        std::memcpy(pBits + (m_nPictureLines - 1 - y) * m_nStride, Row(y), m_nStride);

    // Swapping with an empty vector frees the memory, which clear() would keep. With m_bComplete
    // reset, a second call returns null.
    std::vector<uint8_t>().swap(m_rows);
    m_bComplete = false;
    return hBlock;
}
