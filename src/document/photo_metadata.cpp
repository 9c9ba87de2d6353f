#include "document/photo_metadata.h"

#include "document/image_entry.h"
#include "image/dib.h"
#include "metadata/orientation.h"
#include "metadata/tiff_metadata.h"

void TakePhotoMetadata(ImageEntry& entry, const QString& strPath, const PhotoOptions& options)
{
    JpegMetadata meta = ReadJpegMetadataFile(strPath);
    int nOrientation = ExifOrientation(meta.exif);
    if (meta.IsEmpty()) {
        // A TIFF says the same in its first IFD; other files say nothing.
        TiffMetadata tiff = ReadTiffMetadataFile(strPath);
        meta.icc = std::move(tiff.icc);
        meta.xmp = std::move(tiff.xmp);
        nOrientation = tiff.nOrientation;
    }
    // Turned before anything else sees the picture: sizes, views and saving
    // all work on it as the user sees it. Without memory it stays as stored.
    entry.m_bTurned = options.bAutoRotate && nOrientation != 1 && entry.m_pSrcImage &&
                      ApplyOrientation(*entry.m_pSrcImage, nOrientation);
    if (!meta.icc.empty())
        entry.m_colour = CColourTransform(meta.icc);
    entry.m_metadata = std::move(meta);
    UpdatePhotoMarkers(entry, options.nPolicy);
}

void UpdatePhotoMarkers(ImageEntry& entry, MetadataPolicy nPolicy)
{
    if (entry.m_metadata.IsEmpty()) {
        entry.m_pMarkers.reset();
        return;
    }
    entry.m_pMarkers = std::make_shared<const std::vector<JpegMarker>>(
        BuildMetadataMarkers(entry.m_metadata, {nPolicy, entry.m_bTurned}));
}
