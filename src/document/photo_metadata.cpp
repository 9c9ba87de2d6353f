#include "document/photo_metadata.h"

#include "colour/gray_conversion.h"
#include "colour/icc_profile.h"
#include "document/image_entry.h"
#include "image/dib.h"
#include "metadata/gif_metadata.h"
#include "metadata/mapped_file.h"
#include "metadata/orientation.h"
#include "metadata/png_metadata.h"
#include "metadata/tiff_metadata.h"
#include "metadata/webp_metadata.h"

namespace {

// The TIFF plug-in reads through the library's RGBA interface, which already
// mirrors rows and columns as the orientation says but never transposes: of
// 5 to 8 it does the mirroring of 1 to 4. What is left to do, as an orientation.
int leftAfterTiffReader(int nOrientation)
{
    constexpr int kLeft[9] = {1, 1, 1, 1, 1, 5, 7, 5, 7};
    return nOrientation >= 1 && nOrientation <= 8 ? kLeft[nOrientation] : 1;
}

// PNG, WebP and GIF files carry the blocks in chunks of their own; each
// reader takes only its own format.
JpegMetadata readChunkedMetadata(const CMappedFile& file)
{
    for (auto* pRead : {ReadPngMetadata, ReadWebpMetadata, ReadGifMetadata}) {
        JpegMetadata meta = pRead(file.GetData(), file.GetSize());
        if (!meta.IsEmpty())
            return meta;
    }
    return {};
}

// A gray picture is converted to sRGB here, and a CMYK JPEG was as the
// decoder read it (a plug-in's CMYK picture comes by its reader's plain
// formula): what is drawn, compressed and saved is then sRGB, so their
// profiles, which fit no such pixels, are not carried on. An RGB picture keeps
// its pixels and profile and is drawn through it.
void takeProfile(ImageEntry& entry, std::vector<uint8_t>& icc)
{
    if (icc.empty())
        return;
    const uint32_t nSpace = ProfileColourSpace(icc);
    if (nSpace == cmsSigGrayData || nSpace == cmsSigCmykData) {
        if (CDib* pImage = entry.m_pSrcImage.get(); nSpace == cmsSigGrayData && pImage && pImage->GetBitCount() == 24)
            ConvertGrayToSrgb(icc, pImage->GetBits(), pImage->GetWidth(), pImage->GetHeight(),
                              qsizetype(pImage->GetStride()));
        icc.clear();
        return;
    }
    entry.m_colour = CColourTransform(icc);
}

}  // namespace

void TakePhotoMetadata(ImageEntry& entry, const QString& strPath, const PhotoOptions& options)
{
    const CMappedFile file(strPath);
    JpegMetadata meta = ReadJpegMetadata(file.GetData(), file.GetSize());
    int nOrientation = ExifOrientation(meta.exif);
    int nLeft = nOrientation;
    if (meta.IsEmpty()) {
        // Their plug-ins turn nothing: the whole orientation is left to do.
        meta = readChunkedMetadata(file);
        nOrientation = nLeft = ExifOrientation(meta.exif);
    }
    if (meta.IsEmpty()) {
        // A TIFF says the same in its first IFD; other files say nothing.
        TiffMetadata tiff = ReadTiffMetadata(file.GetData(), file.GetSize());
        meta.icc = std::move(tiff.icc);
        meta.xmp = std::move(tiff.xmp);
        nOrientation = tiff.nOrientation;
        nLeft = leftAfterTiffReader(nOrientation);
    }
    // Turned before anything else sees the picture: sizes, views and saving
    // all work on it as the user sees it. Without memory it stays as stored.
    entry.m_bTurned = options.bAutoRotate && nOrientation != 1 && entry.m_pSrcImage &&
                      ApplyOrientation(*entry.m_pSrcImage, nLeft);
    takeProfile(entry, meta.icc);
    entry.m_metadata = std::move(meta);
    UpdatePhotoMarkers(entry, options.nPolicy);
}

void UpdatePhotoMarkers(ImageEntry& entry, MetadataPolicy nPolicy)
{
    if (entry.m_metadata.IsEmpty()) {
        entry.m_pMarkers.reset();
        entry.m_pGrayMarkers.reset();
        return;
    }
    MetadataSaveOptions options{nPolicy, entry.m_bTurned};
    // A resized picture's EXIF says the size saving writes.
    if (entry.m_pOriginal && entry.m_pSrcImage) {
        options.nPixelWidth = entry.m_pSrcImage->GetWidth();
        options.nPixelHeight = entry.m_pSrcImage->GetHeight();
    }
    entry.m_pMarkers = std::make_shared<const std::vector<JpegMarker>>(BuildMetadataMarkers(entry.m_metadata, options));
    entry.m_pGrayMarkers = entry.m_pMarkers;
    if (!entry.m_metadata.icc.empty()) {
        JpegMetadata withoutProfile = entry.m_metadata;
        withoutProfile.icc.clear();
        entry.m_pGrayMarkers = std::make_shared<const std::vector<JpegMarker>>(
            BuildMetadataMarkers(withoutProfile, options));
    }
}
