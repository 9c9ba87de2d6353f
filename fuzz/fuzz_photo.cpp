// A photograph from a file, as the document takes it in: the picture opened
// (a TIFF through its plug-in, linked in, as the host asks for it), its
// metadata read and the picture turned upright, under options the input's
// length picks; then saved with the record's markers and read back. The saved
// file must open at the size shown, say orientation 1 when the picture was
// turned, keep its profile, and hold no GPS position when asked to strip it
// (no GPS IFD, no position in the XMP) and no EXIF or XMP when asked to strip all.
#include "codec/jpeg_codec.h"
#include "document/image_entry.h"
#include "document/photo_metadata.h"
#include "fuzz_support.h"
#include "image/dib.h"
#include "metadata/orientation.h"
#include "metadata/tiff_reader.h"
#include "platform/mem_file.h"
#include "sources/susie_api.h"

#include <malloc.h>

#include <cstdlib>
#include <string>

namespace {

bool readThroughPlugin(const QString& strPath, CDib& image)
{
    QByteArray name = strPath.toLocal8Bit();
    SPI_HANDLE hInfo = nullptr;
    SPI_HANDLE hBits = nullptr;
    const bool bRead = GetPicture(name.data(), 0, SPI_INPUT_FILE, &hInfo, &hBits, nullptr, 0) == SPI_SUCCESS &&
                       hInfo && hBits &&
                       image.CreateFromPackedDib(hInfo, malloc_usable_size(hInfo), hBits, malloc_usable_size(hBits));
    std::free(hInfo);
    std::free(hBits);
    return bRead;
}

bool exifHasGps(const std::vector<uint8_t>& exif)
{
    const CTiffReader reader(exif.data(), exif.size());
    TiffIfd ifd0;
    return reader.IsValid() && reader.ReadIfd(reader.GetFirstIfdOffset(), ifd0) && ifd0.Find(kTagGpsIfd);
}

bool xmpHasPosition(const std::vector<uint8_t>& xmp)
{
    const std::string s(xmp.begin(), xmp.end());
    return s.find("GPSLatitude") != std::string::npos || s.find("GPSLongitude") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    const QString strPath = WriteScratchFile(pData, nSize, "jpg");
    ImageEntry entry;
    entry.m_pSrcImage = std::make_shared<CDib>();
    CDib& image = *entry.m_pSrcImage;
    CJpegCodec codec;
    codec.SetImage(&image);
    if ((!codec.LoadFile(strPath) && !readThroughPlugin(strPath, image)) ||
        (image.GetBitCount() != 24 && !image.ConvertTo(24)))
        return 0;
    PhotoOptions options;
    options.nPolicy = MetadataPolicy(nSize % 3);
    options.bAutoRotate = nSize / 3 % 2 == 0;
    TakePhotoMetadata(entry, strPath, options);

    CMemFile file;
    codec.SetImage(&image);
    codec.SetMarkers(entry.m_pMarkers.get());
    if (!codec.Compress(file, JpegParams{}, true))
        std::abort();
    const JpegMetadata saved = ReadJpegMetadata(file.GetBuffer(), size_t(file.GetLength()));
    file.SeekToBegin();
    CDib reopened;
    CJpegCodec decoder;
    decoder.SetImage(&reopened);
    if (!decoder.Decode(file, true) || reopened.GetWidth() != image.GetWidth() ||
        reopened.GetHeight() != image.GetHeight())
        std::abort();
    if (entry.m_bTurned && ExifOrientation(saved.exif) != 1)
        std::abort();  // turned twice by the next program
    if (saved.icc != entry.m_metadata.icc && entry.m_metadata.icc.size() <= kMaxIccChunk * kMaxIccChunks)
        std::abort();
    if (options.nPolicy == MetadataPolicy::StripGps && (exifHasGps(saved.exif) || xmpHasPosition(saved.xmp)))
        std::abort();  // GPS must be gone when asked
    if (options.nPolicy == MetadataPolicy::StripAll && (!saved.exif.empty() || !saved.xmp.empty()))
        std::abort();
    return 0;
}
