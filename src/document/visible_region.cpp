/*
 * Works out which part of a picture to compress ahead of the whole, and runs that part through the
 * JPEG encoder and back into pixels. A wanted rectangle is widened by RegionCut, coded by
 * CompressRegion, and trimmed by RegionExactPart to the area that may be painted. The last step
 * recomputes the margin instead of being told it, so it needs the same parameters and picture size
 * as the first. Nothing is kept between calls.
 */
#include "document/visible_region.h"

#include "codec/jpeg_codec.h"
#include "image/dib.h"
#include "platform/file.h"
#include "platform/mem_file.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr unsigned kRegionFileGrowBytes = 0x10000;

// Integer division truncates toward zero, so this rounds down only for n of 0 or more; RegionCut
// clips to the picture first.
int floorTo(int n, int nStep)
{
    return n / nStep * nStep;
}

bool copyCut(const CDib& source, const QRect& rcCut, CDib& cut)
{
    BITMAPINFOHEADER bih = *source.GetInfo();
    bih.biWidth = rcCut.width();
    bih.biHeight = rcCut.height();
    // The copied size describes the whole source; zero is allowed for uncompressed bitmaps.
    bih.biSizeImage = 0;
    // Trusted bitmaps are bottom-up: the cut's top row goes last.
    const size_t nStride = size_t(CDib::RowStride(bih.biWidth, 24));
    std::vector<uint8_t> rows(nStride * size_t(bih.biHeight));
    for (int y = 0; y < rcCut.height(); ++y)
        std::memcpy(&rows[nStride * size_t(rcCut.height() - 1 - y)],
                    source.GetPixelAddress(rcCut.left(), rcCut.top() + y), size_t(rcCut.width()) * 3);
    return cut.CreateFromPackedDib(&bih, rows.data());
}

}  // namespace

std::vector<QRect> MergeShownRects(const QRect& rcA, const QRect& rcB)
{
    if (rcA.isEmpty() || rcB.isEmpty()) {
        const QRect& rc = rcA.isEmpty() ? rcB : rcA;
        return rc.isEmpty() ? std::vector<QRect>{} : std::vector<QRect>{rc};
    }
    // The union is the bounding box, so it may take in pixels that neither rectangle shows.
    if (rcA.intersects(rcB))
        return {rcA.united(rcB)};
    return {rcA, rcB};
}

bool RegionPaintsExactly(int nReduction, const QSize& sizePicture)
{
    return nReduction == 1 ||
           (nReduction == 2 && sizePicture.width() % 2 == 0 && sizePicture.height() % 2 == 0);
}

QSize RegionUnitSize(const JpegParams& params)
{
    if (params.grayscale)
        return {8, 8};
    // Horizontal 2 and vertical 1 give 16 x 8. The lower bound of 1 keeps RegionCut from dividing
    // by zero.
    return {8 * std::max(1, params.horizontal), 8 * std::max(1, params.vertical)};
}

QRect RegionCut(const QRect& rcWanted, const JpegParams& params, const QSize& sizePicture)
{
    const QRect rc = rcWanted.intersected(QRect(QPoint(0, 0), sizePicture));
    if (rc.isEmpty())
        return {};
    const QSize unit = RegionUnitSize(params);
    const int nLeft = std::max(0, floorTo(rc.left(), unit.width()) - unit.width());
    const int nTop = std::max(0, floorTo(rc.top(), unit.height()) - unit.height());
    // QRect's right edge is inclusive, hence two units from the floor: one to finish the unit, one
    // as margin. With 16-pixel units in a picture 200 wide, wanted columns 40 to 50 give a cut of
    // 16 to 79.
    const int nRight = std::min(sizePicture.width(), floorTo(rc.right(), unit.width()) + 2 * unit.width());
    const int nBottom = std::min(sizePicture.height(), floorTo(rc.bottom(), unit.height()) + 2 * unit.height());
    return QRect(QPoint(nLeft, nTop), QPoint(nRight - 1, nBottom - 1));
}

QRect RegionExactPart(const QRect& rcCut, const JpegParams& params, const QSize& sizePicture)
{
    const QSize unit = RegionUnitSize(params);
    // Continuing that example, 16 to 79 shrinks to 32 to 63. An edge on the picture's border has
    // no neighbour to differ from and stays.
    QRect rc = rcCut;
    if (rc.left() > 0)
        rc.setLeft(rc.left() + unit.width());
    if (rc.top() > 0)
        rc.setTop(rc.top() + unit.height());
    if (rc.right() < sizePicture.width() - 1)
        rc.setRight(rc.right() - unit.width());
    if (rc.bottom() < sizePicture.height() - 1)
        rc.setBottom(rc.bottom() - unit.height());
    return rc;
}

bool CompressRegion(const CDib& source, const QRect& rcCut, const JpegParams& params,
                    const std::vector<JpegMarker>* pMarkers, CDib& result)
{
    if (source.GetBitCount() != 24 || rcCut.isEmpty() ||
        !QRect(0, 0, source.GetWidth(), source.GetHeight()).contains(rcCut))
        return false;
    try {
        CDib cut;
        if (!copyCut(source, rcCut, cut))
            return false;
        CMemFile file(kRegionFileGrowBytes);
        CJpegCodec encoder;
        encoder.SetImage(&cut);
        encoder.SetMarkers(pMarkers);
        if (!encoder.Compress(file, params, true))
            return false;
        // Writing left the position at the end of the stream, and the decoder reads the same file.
        file.SeekToBegin();
        CJpegCodec decoder;
        decoder.SetImage(&result);
        return decoder.Decode(file, true);
    } catch (const CFileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
