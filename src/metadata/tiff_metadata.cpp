/*
 * Looks up each field of the first IFD on its own, so a missing or malformed one leaves the others
 * intact.
 */
#include "metadata/tiff_metadata.h"

#include "metadata/orientation.h"
#include "metadata/tiff_reader.h"

TiffMetadata ReadTiffMetadata(const uint8_t* pData, size_t nSize)
{
    TiffMetadata meta;
    const CTiffReader reader(pData, nSize);
    TiffIfd ifd;
    // With no readable table the defaults stand: orientation 1, both vectors empty.
    if (!reader.ReadIfd(reader.GetFirstIfdOffset(), ifd))
        return meta;
    meta.nOrientation = OrientationOf(reader, ifd);
    if (const TiffEntry* pIcc = ifd.Find(kTagIccProfile))
        meta.icc = reader.GetBytes(*pIcc);
    if (const TiffEntry* pXmp = ifd.Find(kTagXmp))
        meta.xmp = reader.GetBytes(*pXmp);
    return meta;
}
