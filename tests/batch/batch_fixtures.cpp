/*
 * Makes repeatable test pictures on disk and measures encodings of them through the codec, apart
 * from the batch engine. A test writes a fixture, reads it into an entry with its metadata, then
 * asks for the size or score of that entry at some encoding, or for the score of a finished file.
 * Both ways of scoring end in the same decode and comparison, so their results can be set against
 * each other.
 */
#include "batch_fixtures.h"

#include "codec/jpeg_codec.h"
#include "document/image_entry.h"
#include "document/photo_metadata.h"
#include "image/dib.h"
#include "metrics/butteraugli.h"
#include "metrics/ssim.h"
#include "platform/mem_file.h"
#include "sizing/size_counter.h"
#include "support/test_support.h"

#include <cmath>

namespace {

// The same size and seed give the same pixels, so tests can compute limits and repeat them. The
// hash uses unsigned arithmetic, where overflow simply wraps, and its noise runs from -20 to 20.
std::unique_ptr<CDib> makeFixture(int nWidth, int nHeight, int nSeed)
{
    return MakePicture24(nWidth, nHeight, [nSeed](int x, int y) {
        const uint32_t nHash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(nSeed) * 83492791u);
        const int nNoise = int(nHash % 41) - 20;
        const int r = int(128 + 100 * std::sin((x + nSeed * 7) / 9.0)) + nNoise;
        const int g = (x * 3 + y * 2 + nSeed * 11) % 256;
        const int b = (x / 8 + y / 8) % 2 ? 200 + nNoise : 40 - nNoise / 2;
        return qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    });
}

// Decodes the stream and compares it with the entry's source. No value comes back if decoding or
// the conversion to 24 bits fails.
std::optional<double> scoreStream(ImageEntry& entry, CFile& stream, bool bButteraugli)
{
    CDib result;
    CJpegCodec codec;
    codec.SetImage(&result);
    // After compression the position is at the end of the stream, so decoding has to start over
    // from the beginning.
    stream.SeekToBegin();
    if (!codec.Decode(stream, true) || !(result.GetBitCount() == 24 || result.ConvertTo(24)))
        return std::nullopt;
    const CDib& source = *entry.m_pSrcImage;
    return bButteraugli ? ComputeButteraugli(source, result) : ComputeSsim(source, result);
}

}  // namespace

bool WriteFixtureJpeg(const QString& strPath, int nWidth, int nHeight, int nSeed)
{
    const std::unique_ptr<CDib> pDib = makeFixture(nWidth, nHeight, nSeed);
    CJpegCodec codec;
    codec.SetImage(pDib.get());
    JpegParams params;
    params.quality = 95;
    return codec.CompressToFile(strPath, params);
}

bool WriteFixtureBmp(const QString& strPath, int nWidth, int nHeight, int nSeed)
{
    return makeFixture(nWidth, nHeight, nSeed)->SaveBmp(strPath);
}

std::unique_ptr<ImageEntry> ReadLikeOpening(const QString& strPath)
{
    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_pSrcImage = std::make_shared<CDib>();
    CJpegCodec codec;
    codec.SetImage(pEntry->m_pSrcImage.get());
    if (!codec.LoadFile(strPath))
        return nullptr;
    // Runs once the pixels are loaded; a file that could not be read has already returned null.
    TakePhotoMetadata(*pEntry, strPath, PhotoOptions{});
    return pEntry;
}

uint64_t SizeAt(ImageEntry& entry, const JpegEncoding& encoding)
{
    const JpegParams& params = encoding.params;
    return CompressedSize(*entry.SourceFor(params), encoding, nullptr, entry.MarkersFor(params).get());
}

// Compresses the picture the entry gives for these parameters, but scores against m_pSrcImage, so
// a grey encoding is measured against the colour original.
std::optional<double> ScoreAt(ImageEntry& entry, const JpegEncoding& encoding, bool bButteraugli)
{
    const JpegParams& params = encoding.params;
    CMemFile stream;
    CJpegCodec codec;
    codec.SetImage(entry.SourceFor(params).get());
    codec.SetMarkers(entry.MarkersFor(params).get());
    if (!codec.Compress(stream, encoding, true))
        return std::nullopt;
    return scoreStream(entry, stream, bButteraugli);
}

std::optional<double> ScoreOfFile(ImageEntry& entry, const QString& strFile, bool bButteraugli)
{
    CFile file;
    if (!file.Open(strFile, CFile::modeRead))
        return std::nullopt;
    return scoreStream(entry, file, bButteraugli);
}
