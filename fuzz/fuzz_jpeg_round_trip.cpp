// The JPEG round trip: a file from outside (CMYK and YCCK ones too) decoded as
// opening does, compressed as saving does with parameters the input's length
// picks, and the result decoded as the preview is. The saved stream must open
// at the same size, gray when saved so, and at quality 100 without
// subsampling close to the picture it was made from.
#include "codec/jpeg_codec.h"
#include "fuzz_support.h"
#include "image/dib.h"
#include "platform/mem_file.h"

#include <cstdlib>

namespace {

JpegParams paramsFor(size_t nSize)
{
    JpegParams params;
    params.quality = nSize % 3 == 0 ? 100 : int32_t(1 + nSize % 100);
    const SamplingMode& mode = kSamplingModes[nSize / 3 % kSamplingModeCount];
    params.horizontal = mode.wHorizontal;
    params.vertical = mode.wVertical;
    params.progressive = int32_t(nSize / 30 % 2);
    params.grayscale = int32_t(nSize / 60 % 2);
    return params;
}

// Mean difference of all samples.
double meanDifference(const CDib& a, const CDib& b)
{
    uint64_t nSum = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint8_t* pA = a.GetPixelAddress(0, y);
        const uint8_t* pB = b.GetPixelAddress(0, y);
        for (int i = 0; i < 3 * a.GetWidth(); ++i)
            nSum += uint64_t(std::abs(pA[i] - pB[i]));
    }
    return double(nSum) / (3.0 * a.GetWidth() * a.GetHeight());
}

bool isGray(const CDib& dib)
{
    for (int y = 0; y < dib.GetHeight(); ++y) {
        const uint8_t* p = dib.GetPixelAddress(0, y);
        for (int x = 0; x < dib.GetWidth(); ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    CDib source;
    CJpegCodec codec;
    codec.SetImage(&source);
    if (!codec.DecodeFile(WriteScratchFile(pData, nSize, "jpg")) || (source.GetBitCount() != 24 && !source.ConvertTo(24)))
        return 0;

    const JpegParams params = paramsFor(nSize);
    CMemFile file;
    // Optimised tables, saving's default, half the time.
    if (!codec.Compress(file, JpegEncoding(params, int32_t(nSize / 120 % 2)), true))
        std::abort();  // every picture that opens can be saved
    file.SeekToBegin();
    CDib saved;
    CJpegCodec decoder;
    decoder.SetImage(&saved);
    if (!decoder.Decode(file, true) || saved.GetBitCount() != 24 || saved.GetWidth() != source.GetWidth() ||
        saved.GetHeight() != source.GetHeight())
        std::abort();  // what was saved must open as the same picture
    if (params.grayscale && !isGray(saved))
        std::abort();
    if (params.quality == 100 && params.horizontal == 1 && params.vertical == 1 && !params.grayscale &&
        meanDifference(source, saved) > 3)
        std::abort();
    return 0;
}
