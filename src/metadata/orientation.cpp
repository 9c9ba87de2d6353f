#include "metadata/orientation.h"

#include "image/dib.h"
#include "metadata/tiff_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Where output pixel (x, y), both counted from the top left of the upright
// picture, comes from: source x = x * m_nXx + y * m_nXy (mirrored from the
// right edge when negative), and likewise source y.
struct SourceMap {
    int nXx, nXy, nYx, nYy;
};

const SourceMap kSourceMaps[9] = {
    {1, 0, 0, 1},    // 0: unused
    {1, 0, 0, 1},    // 1
    {-1, 0, 0, 1},   // 2: x' = W-1-x
    {-1, 0, 0, -1},  // 3
    {1, 0, 0, -1},   // 4: y' = H-1-y
    {0, 1, 1, 0},    // 5: the output's rows are the source's columns
    {0, 1, -1, 0},   // 6: source x = y', source y = H-1-x'
    {0, -1, -1, 0},  // 7
    {0, -1, 1, 0},   // 8: source x = W-1-y', source y = x'
};

// Transposing reads a column per output row: square tiles keep both the rows
// read and the rows written in cache.
constexpr int kTile = 64;

}  // namespace

int OrientationOf(const CTiffReader& reader, const TiffIfd& ifd)
{
    const TiffEntry* pEntry = ifd.Find(kTagOrientation);
    uint32_t nValue = 0;
    // Exactly one SHORT, the only form the editor resets: a longer value lies
    // elsewhere in the block, where writing could hit other structures.
    if (!pEntry || pEntry->nType != kTiffShort || pEntry->nCount != 1 || !reader.GetUInt(*pEntry, nValue) ||
        nValue < 1 || nValue > 8)
        return 1;
    return int(nValue);
}

int ExifOrientation(const std::vector<uint8_t>& exif)
{
    const CTiffReader reader(exif.data(), exif.size());
    TiffIfd ifd;
    if (!reader.ReadIfd(reader.GetFirstIfdOffset(), ifd))
        return 1;
    return OrientationOf(reader, ifd);
}

bool ApplyOrientation(CDib& dib, int nOrientation)
{
    if (dib.IsEmpty() || dib.GetBitCount() != 24)
        return false;
    if (nOrientation < 2 || nOrientation > 8)
        return true;
    const SourceMap& map = kSourceMaps[nOrientation];
    const int nSrcW = dib.GetWidth();
    const int nSrcH = dib.GetHeight();
    const bool bTranspose = OrientationTransposes(nOrientation);
    const int nDstW = bTranspose ? nSrcH : nSrcW;
    const int nDstH = bTranspose ? nSrcW : nSrcH;
    const uint64_t nDstStride = CDib::RowStride(nDstW, 24);
    PixelBlock pixels = AllocPixelBlock(nDstStride * uint64_t(nDstH));
    if (!pixels)
        return false;

    // The source address as a linear function of the output coordinates.
    // Rows are bottom-up: source row y from the top lies at (H-1-y) strides.
    const ptrdiff_t nSrcStride = ptrdiff_t(dib.GetStride());
    const int nSrcX0 = (map.nXx < 0 || map.nXy < 0) ? nSrcW - 1 : 0;
    const int nSrcY0 = (map.nYx < 0 || map.nYy < 0) ? nSrcH - 1 : 0;
    const uint8_t* pOrigin = dib.GetBits() + ptrdiff_t(nSrcH - 1 - nSrcY0) * nSrcStride + 3 * ptrdiff_t(nSrcX0);
    const ptrdiff_t nStepX = 3 * ptrdiff_t(map.nXx) - nSrcStride * map.nYx;
    const ptrdiff_t nStepY = 3 * ptrdiff_t(map.nXy) - nSrcStride * map.nYy;

    uint8_t* pDst = pixels.get();
    const size_t nRowBytes = 3 * size_t(nDstW);
    for (int y = 0; y < nDstH; ++y) {
        uint8_t* pRow = pDst + uint64_t(nDstH - 1 - y) * nDstStride;
        std::memset(pRow + nRowBytes, 0, size_t(nDstStride) - nRowBytes);
    }
    for (int y0 = 0; y0 < nDstH; y0 += kTile) {
        const int y1 = std::min(nDstH, y0 + kTile);
        for (int x0 = 0; x0 < nDstW; x0 += kTile) {
            const int x1 = std::min(nDstW, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                uint8_t* pOut = pDst + uint64_t(nDstH - 1 - y) * nDstStride + 3 * size_t(x0);
                const uint8_t* pIn = pOrigin + ptrdiff_t(y) * nStepY + ptrdiff_t(x0) * nStepX;
                if (nStepX == 3) {
                    std::memcpy(pOut, pIn, 3 * size_t(x1 - x0));
                    continue;
                }
                for (int i = 0; i < x1 - x0; ++i, pOut += 3) {
                    const uint8_t* p = pIn + ptrdiff_t(i) * nStepX;
                    pOut[0] = p[0];
                    pOut[1] = p[1];
                    pOut[2] = p[2];
                }
            }
        }
    }

    BITMAPINFOHEADER bih = *dib.GetInfo();
    bih.biWidth = nDstW;
    bih.biHeight = nDstH;
    bih.biSizeImage = DWORD(nDstStride * uint64_t(nDstH));
    if (bTranspose)
        std::swap(bih.biXPelsPerMeter, bih.biYPelsPerMeter);
    return dib.Attach(bih, std::move(pixels));
}
