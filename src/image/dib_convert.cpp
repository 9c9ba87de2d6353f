/*
 * Changes the colour depth of a held picture. ConvertTo checks the format, allocates a new header
 * block and pixel block, has convertRows fill both, and swaps them in only when everything has
 * succeeded. Sources of 8 bits or fewer going to another palette depth are translated index by
 * index; other conversions that need decoding go through RowReader, which turns a row into blue,
 * green, red bytes to be stored, packed or matched to a palette entry. The old picture is only
 * read meanwhile, so a failed allocation leaves it intact.
 */
#include "image/dib.h"
#include "image/mask_channel.h"

#include "platform/message_box.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

bool isDepth(int nBits)
{
    return nBits == 1 || nBits == 4 || nBits == 8 || nBits == 16 || nBits == 24 || nBits == 32;
}

// Plain rows we can read: masks only at 16 and 32 bits, no RLE left in a held image.
bool isReadable(const BITMAPINFOHEADER& bih)
{
    // Negative heights, which mark top-down rows, are refused too: convertRows turns both sizes
    // into unsigned counts.
    if (bih.biWidth <= 0 || bih.biHeight <= 0 || !isDepth(bih.biBitCount))
        return false;
    return bih.biCompression == BI_RGB
        || (bih.biCompression == BI_BITFIELDS && (bih.biBitCount == 16 || bih.biBitCount == 32));
}

unsigned getIndex(const uint8_t* pRow, uint64_t x, unsigned nBits)
{
    // The leftmost pixel sits in the highest bits. At 4 bits the byte 0xA3 holds index 10 for the
    // even x and 3 for the odd one; at 1 bit, x = 10 reads bit 5 of byte 1.
    switch (nBits) {
    case 1: return (pRow[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x & 1) ? pRow[x / 2] & 0x0F : pRow[x / 2] >> 4;
    default: return pRow[x];
    }
}

// The row must be zeroed first.
void putIndex(uint8_t* pRow, uint64_t x, unsigned nBits, unsigned nIndex)
{
    // Pixels sharing a byte are ORed in, hence the zeroed row. nIndex must fit in nBits, or it
    // would spill into a neighbour.
    switch (nBits) {
    case 1: pRow[x / 8] = uint8_t(pRow[x / 8] | nIndex << (7 - x % 8)); break;
    case 4: pRow[x / 2] = uint8_t(pRow[x / 2] | ((x & 1) ? nIndex : nIndex << 4)); break;
    default: pRow[x] = uint8_t(nIndex); break;
    }
}

// The masks of a 16- or 32-bit image. Plain rows, and bit-field images whose
// mask entries were never filled, use the depth's standard layout.
std::array<DWORD, 3> masksOf(const BITMAPINFOHEADER& bih, const RGBQUAD* pTable)
{
    const DWORD* pDefault = bih.biBitCount == 16 ? kMask555 : kMaskBgrx;
    std::array<DWORD, 3> masks{pDefault[0], pDefault[1], pDefault[2]};
    if (bih.biCompression == BI_BITFIELDS) {
        std::array<DWORD, 3> held;
        // These depths have no colour entries, so the count is 3 and the masks start at the first
        // entry.
        std::memcpy(held.data(), pTable + CDib::ColorTableEntries(bih, true) - 3, sizeof held);
        if (held[0] | held[1] | held[2])
            masks = held;
    }
    return masks;
}

// Reads rows of one source format as blue, green, red triples.
class RowReader {
public:
    // Prepares the lookup its depth needs, so that Read does little work per pixel. pTable is read
    // only here and need not outlive the constructor; for 8 bits or fewer it must hold all 2^bits
    // entries.
    RowReader(const BITMAPINFOHEADER& bih, const RGBQUAD* pTable)
        : m_nBits(bih.biBitCount), m_nWidth(uint64_t(bih.biWidth))
    {
        if (m_nBits <= 8) {
            for (unsigned i = 0; i < (1u << m_nBits); ++i) {
                m_palette[3 * i] = pTable[i].rgbBlue;
                m_palette[3 * i + 1] = pTable[i].rgbGreen;
                m_palette[3 * i + 2] = pTable[i].rgbRed;
            }
            return;
        }
        if (m_nBits == 24)
            return;
        const std::array<DWORD, 3> masks = masksOf(bih, pTable);
        const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
        if (m_nBits == 16) {
            // Every 16-bit value once: then each pixel is one lookup.
            m_table16.resize(3 * 0x10000);
            for (uint32_t v = 0; v < 0x10000; ++v) {
                m_table16[3 * v] = blue(v);
                m_table16[3 * v + 1] = green(v);
                m_table16[3 * v + 2] = red(v);
            }
        } else if (masks != std::array<DWORD, 3>{kMaskBgrx[0], kMaskBgrx[1], kMaskBgrx[2]}) {
            // Kept in output order, since Read uses the channel number as the byte offset in the
            // triple.
            m_channels.assign({blue, green, red});
        }
    }

    // Writes exactly 3 * width bytes at pBgr and never reads the source row's padding.
    void Read(const uint8_t* pSrc, uint8_t* pBgr) const
    {
        const uint64_t w = m_nWidth;
        if (m_nBits == 8) {
            for (uint64_t x = 0; x < w; ++x, pBgr += 3) {
                const uint8_t* c = &m_palette[3 * size_t(pSrc[x])];
                pBgr[0] = c[0];
                pBgr[1] = c[1];
                pBgr[2] = c[2];
            }
        } else if (m_nBits < 8) {
            for (uint64_t x = 0; x < w; ++x, pBgr += 3)
                std::memcpy(pBgr, &m_palette[3 * getIndex(pSrc, x, m_nBits)], 3);
        } else if (m_nBits == 24) {
            std::memcpy(pBgr, pSrc, size_t(3 * w));
        } else if (m_nBits == 16) {
            // Pixels are stored low byte first: bytes 0x00 0x7C give 0x7C00 = 31744, whose triple
            // starts at 95232 in the table.
            for (uint64_t x = 0; x < w; ++x, pSrc += 2, pBgr += 3)
                std::memcpy(pBgr, &m_table16[3 * size_t(pSrc[0] | pSrc[1] << 8)], 3);
        } else if (m_channels.empty()) {
            for (uint64_t x = 0; x < w; ++x, pSrc += 4, pBgr += 3) {
                pBgr[0] = pSrc[0];
                pBgr[1] = pSrc[1];
                pBgr[2] = pSrc[2];
            }
        } else {
            for (uint64_t x = 0; x < w; ++x, pSrc += 4, pBgr += 3) {
                const uint32_t v = uint32_t(pSrc[0]) | uint32_t(pSrc[1]) << 8 | uint32_t(pSrc[2]) << 16 | uint32_t(pSrc[3]) << 24;
                for (int c = 0; c < 3; ++c)
                    pBgr[c] = m_channels[size_t(c)](v);
            }
        }
    }

private:
    unsigned m_nBits;
    uint64_t m_nWidth;
    std::array<uint8_t, 3 * 256> m_palette{};
    std::vector<uint8_t> m_table16;
    std::vector<MaskChannel> m_channels;  // blue, green, red; empty for B,G,R,x
};

RGBQUAD rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return RGBQUAD{b, g, r, 0};
}

// The palette a deeper image is reduced to: black and white; the sixteen
// standard colours; a 6x6x6 colour cube with a 40-step gray ramp.
void fixedPalette(unsigned nBits, RGBQUAD* pTable)
{
    if (nBits == 1) {
        pTable[0] = rgb(0, 0, 0);
        pTable[1] = rgb(255, 255, 255);
    } else if (nBits == 4) {
        static const RGBQUAD kColors[16] = {
            rgb(0, 0, 0), rgb(128, 0, 0), rgb(0, 128, 0), rgb(128, 128, 0),
            rgb(0, 0, 128), rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
            rgb(128, 128, 128), rgb(255, 0, 0), rgb(0, 255, 0), rgb(255, 255, 0),
            rgb(0, 0, 255), rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255),
        };
        std::memcpy(pTable, kColors, sizeof kColors);
    } else {
        // The cube fills entries 0 to 215 with blue changing fastest: levels r = 1, g = 2, b = 3
        // land at 36 + 12 + 3 = 51 as (51, 102, 153).
        unsigned i = 0;
        for (unsigned r = 0; r < 6; ++r)
            for (unsigned g = 0; g < 6; ++g)
                for (unsigned b = 0; b < 6; ++b)
                    pTable[i++] = rgb(uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b));
        // Steps that miss the cube's own grays (multiples of 51).
        for (unsigned k = 1; i < 256; ++k) {
            // k * 255 / 41 rounded to the nearest integer. The 40 entries left take k = 1 to 40,
            // giving grays from 6 to 249.
            const uint8_t v = uint8_t((k * 255 + 20) / 41);
            pTable[i++] = rgb(v, v, v);
        }
    }
}

// Plain squared distance with equal channel weights; its maximum, 3 * 255 * 255 = 195075, fits an
// int. On a tie the lowest index wins. Against black and white, gray 127 gives entry 0 and 128
// gives entry 1.
unsigned nearest(const RGBQUAD* pTable, unsigned nEntries, int b, int g, int r)
{
    unsigned nBest = 0;
    int nBestDistance = INT32_MAX;
    for (unsigned i = 0; i < nEntries; ++i) {
        const int db = pTable[i].rgbBlue - b, dg = pTable[i].rgbGreen - g, dr = pTable[i].rgbRed - r;
        const int d = db * db + dg * dg + dr * dr;
        if (d < nBestDistance) {
            nBestDistance = d;
            nBest = i;
        }
    }
    return nBest;
}

// Drops the low 3 bits of each channel, so the key stays below 0x8000. nearestTable unpacks the
// same bit order, and the two must change together. Red 255, green 128, blue 0 gives 31 << 10 | 16
// << 5 = 32256.
unsigned key555(const uint8_t* pBgr)
{
    return unsigned(pBgr[2] >> 3) << 10 | unsigned(pBgr[1] >> 3) << 5 | unsigned(pBgr[0] >> 3);
}

// Nearest entry for every 5-5-5 colour, each level widened to 8 bits so that
// black and white stay exact.
std::vector<uint8_t> nearestTable(const RGBQUAD* pTable, unsigned nEntries)
{
    // Repeats the top 3 bits at the bottom: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132,
    // and 0 stays 0.
    auto widen = [](unsigned v) { return int(v << 3 | v >> 2); };
    std::vector<uint8_t> table(0x8000);
    for (unsigned k = 0; k < 0x8000; ++k)
        table[k] = uint8_t(nearest(pTable, nEntries, widen(k & 31), widen(k >> 5 & 31), widen(k >> 10)));
    return table;
}

// Rows of src into dst's format, in the manner of GetDIBits. dst's rows are
// uninitialised; every byte, padding included, is written.
void convertRows(const BITMAPINFOHEADER& src, const RGBQUAD* pSrcTable, const uint8_t* pSrcBits,
                 const BITMAPINFOHEADER& dst, RGBQUAD* pDstTable, uint8_t* pDstBits)
{
    const unsigned nSrcBits = src.biBitCount, nDstBits = dst.biBitCount;
    const uint64_t w = uint64_t(src.biWidth), h = uint64_t(src.biHeight);
    const uint64_t nSrcStride = CDib::RowStride(src.biWidth, int(nSrcBits));
    const uint64_t nDstStride = CDib::RowStride(dst.biWidth, int(nDstBits));
    const unsigned nDstEntries = CDib::ColorTableEntries(dst, false);

    // With equal depths the strides match, so plain rows are copied in one piece. A bit-field
    // source of the same depth goes on below, where its masks are turned into the standard layout.
    if (nSrcBits == nDstBits && src.biCompression == BI_RGB) {
        std::memcpy(pDstTable, pSrcTable, 4 * size_t(nDstEntries));
        std::memcpy(pDstBits, pSrcBits, size_t(nSrcStride * h));
        return;
    }

    if (nDstBits <= 8) {
        std::array<uint8_t, 256> map{};
        std::vector<uint8_t> nearestOf555;
        if (nSrcBits < nDstBits) {
            // A shallower table fits whole: the picture stays exact.
            std::memcpy(pDstTable, pSrcTable, size_t(4) << nSrcBits);
            // Indices pass through unchanged. Going from 4 to 8 bits fills entries 0 to 15; the
            // rest stay zero, as AllocHeaderBlock left them.
            for (unsigned i = 0; i < 256; ++i)
                map[i] = uint8_t(i);
        } else {
            fixedPalette(nDstBits, pDstTable);
            // A palette source needs one search per old entry, at most 256, and is matched on its
            // exact colours; deeper sources are matched at 5 bits per channel.
            if (nSrcBits <= 8) {
                for (unsigned i = 0; i < (1u << nSrcBits); ++i)
                    map[i] = uint8_t(nearest(pDstTable, nDstEntries, pSrcTable[i].rgbBlue, pSrcTable[i].rgbGreen, pSrcTable[i].rgbRed));
            } else {
                nearestOf555 = nearestTable(pDstTable, nDstEntries);
            }
        }
        const RowReader reader(src, pSrcTable);
        std::vector<uint8_t> bgr(nSrcBits > 8 ? size_t(3 * w) : 0);
        for (uint64_t y = 0; y < h; ++y) {
            const uint8_t* s = pSrcBits + y * nSrcStride;
            uint8_t* d = pDstBits + y * nDstStride;
            // Clears the full stride: putIndex relies on it, and it zeroes the padding as well.
            std::memset(d, 0, size_t(nDstStride));
            if (nSrcBits <= 8) {
                for (uint64_t x = 0; x < w; ++x)
                    putIndex(d, x, nDstBits, map[getIndex(s, x, nSrcBits)]);
            } else {
                reader.Read(s, bgr.data());
                for (uint64_t x = 0; x < w; ++x)
                    putIndex(d, x, nDstBits, nearestOf555[key555(&bgr[3 * x])]);
            }
        }
        return;
    }

    const RowReader reader(src, pSrcTable);
    std::vector<uint8_t> bgr(nDstBits != 24 ? size_t(3 * w) : 0);
    // Exact, because only 16, 24 and 32 bits get here. Five pixels at 24 bits use 15 bytes of a
    // 16-byte stride, and the memset at the end of the loop clears the last one.
    const uint64_t nUsed = w * nDstBits / 8;
    for (uint64_t y = 0; y < h; ++y) {
        uint8_t* d = pDstBits + y * nDstStride;
        // A 24-bit row is decoded straight into its destination; the other depths are packed from
        // the scratch row.
        uint8_t* pBgr = nDstBits == 24 ? d : bgr.data();
        reader.Read(pSrcBits + y * nSrcStride, pBgr);
        if (nDstBits == 16) {
            for (uint64_t x = 0; x < w; ++x, pBgr += 3) {
                const unsigned v = unsigned(pBgr[2] >> 3) << 10 | unsigned(pBgr[1] >> 3) << 5 | unsigned(pBgr[0] >> 3);
                d[2 * x] = uint8_t(v);
                d[2 * x + 1] = uint8_t(v >> 8);
            }
        } else if (nDstBits == 32) {
            for (uint64_t x = 0; x < w; ++x, pBgr += 3) {
                std::memcpy(d + 4 * x, pBgr, 3);
                d[4 * x + 3] = 0;
            }
        }
        std::memset(d + nUsed, 0, size_t(nDstStride - nUsed));
    }
}

}  // namespace

// Asking for the current depth still builds a new image, with masks replaced by plain BI_RGB. An
// empty picture or unsupported format returns false without a message.
bool CDib::ConvertTo(int nBitCount)
{
    if (!m_pInfo || !isDepth(nBitCount) || !isReadable(*m_pInfo))
        return false;
    const unsigned nEntries = nBitCount <= 8 ? 1u << nBitCount : 0;
    HeaderBlock header = AllocHeaderBlock(nEntries);
    // AllocHeaderBlock has already shown the memory message, whereas AllocPixelBlock leaves that
    // to its caller.
    if (!header)
        return false;
    *header = *m_pInfo;
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biBitCount = WORD(nBitCount);
    header->biCompression = BI_RGB;
    header->biSizeImage = 0;
    // Only a kept table keeps its counts; otherwise they would announce entries the block lacks.
    if (nEntries == 0 || nBitCount != m_pInfo->biBitCount) {
        header->biClrUsed = 0;
        header->biClrImportant = 0;
    }

    // The product cannot wrap: at 32 bits the stride is at most 2^33 - 4 and the height below
    // 2^31. Results over kMaxPixelBytes come back as null.
    PixelBlock rows = AllocPixelBlock(RowStride(header->biWidth, nBitCount) * uint64_t(header->biHeight));
    if (!rows) {
        ReportOutOfMemory();
        return false;
    }
    try {
        // The colour table lies directly behind the header in the same block. The vectors used
        // during conversion may throw; the two new blocks are then freed by their owners.
        convertRows(*m_pInfo, GetColorTable(), m_pBits, *header, reinterpret_cast<RGBQUAD*>(header.get() + 1), rows.get());
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return false;
    }
    // Must come last, as it releases the rows and table just read. Pointers obtained earlier from
    // GetBits, GetInfo or GetColorTable are invalid afterwards.
    Adopt(std::move(header), std::move(rows));
    return true;
}
