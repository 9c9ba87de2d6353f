/*
 * Turns picture descriptions held in memory into PNG, TIFF, GIF and WebP files; the writers share
 * no state. For PNG, TIFF and GIF the header fields and tables go to the library first and the
 * pixels follow row by row, while WebP is encoded in memory and the finished bytes are then
 * written through QFile. Failures after the file is opened are gathered in a flag, so that the
 * cleanup still runs before the result is returned. A false result can therefore leave a partial
 * file on disk.
 */
#include "image_files.h"

#include <QFile>

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstring>

namespace {

// No destructors in this frame: libpng leaves it with longjmp on error.
bool writePngRows(png_structp png, png_infop info, std::FILE* pFile, const PngImage& image,
                  const std::vector<png_text>& texts)
{
    // An error in a libpng call below jumps back here with a non-zero value. The caller then
    // releases the structs and closes the file.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, pFile);
    png_set_IHDR(png, info, image.nWidth, image.nHeight, image.nBitDepth, image.nColorType,
                 image.bInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(image.palette.data()), int(image.palette.size()));
    // The list may be shorter than the palette: entries past its end are opaque.
    if (!image.paletteAlpha.empty())
        png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
    // Zero is a valid transparent gray, so a negative value stands for none.
    if (image.nTransparentGray >= 0) {
        png_color_16 gray{};
        gray.gray = png_uint_16(image.nTransparentGray);
        png_set_tRNS(png, info, nullptr, 0, &gray);
    }
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
    // Writes the chunks that precede the pixels, so the palette, transparency and texts have to be
    // set before it.
    png_write_info(png, info);
    if (image.rows.empty())
        return true;  // a header alone
    // Gives 7 passes for Adam7 and 1 otherwise. Every pass is handed all the rows, and libpng
    // picks out the pixels that belong to it.
    const int nPasses = png_set_interlace_handling(png);
    for (int nPass = 0; nPass < nPasses; ++nPass)
        for (const std::vector<uint8_t>& row : image.rows)
            png_write_row(png, row.data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WritePng(const QString& strPath, const PngImage& image)
{
    std::FILE* pFile = std::fopen(QFile::encodeName(strPath).constData(), "wb");
    if (!pFile)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // If either struct could not be made, info is null, no rows are written and the result is
    // false.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_text> texts(image.texts.size());
    const int kCompression[] = {PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_NONE};
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = kCompression[i % 3];
        // png_text wants writable pointers. The strings stay owned by the caller's image, which
        // outlives the writing.
        texts[i].key = const_cast<char*>("Comment");
        texts[i].text = const_cast<char*>(image.texts[i].c_str());
    }
    const bool bOk = info && writePngRows(png, info, pFile, image, texts);
    png_destroy_write_struct(&png, &info);
    // fclose comes first in the condition so that the file is closed even after a failure; it also
    // reports data that could not be flushed.
    return std::fclose(pFile) == 0 && bOk;
}

bool WriteTiff(const QString& strPath, const TiffImage& image)
{
    TIFF* pTiff = TIFFOpen(QFile::encodeName(strPath).constData(), "w");
    if (!pTiff)
        return false;
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, image.nWidth);
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, image.nHeight);
    TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, image.nSamples);
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, image.nBitsPerSample);
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, image.nPhotometric);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // TIFFSetField is variadic, so the constant must already have the unsigned type this tag
    // expects.
    TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, 2u);
    TIFFSetField(pTiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (image.nOrientation)
        TIFFSetField(pTiff, TIFFTAG_ORIENTATION, image.nOrientation);
    if (image.nPhotometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(pTiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (!image.colorMap.empty()) {
        // The three runs lie one after another: 768 entries give n = 256, with green starting at
        // 256 and blue at 512.
        const size_t n = image.colorMap.size() / 3;
        TIFFSetField(pTiff, TIFFTAG_COLORMAP, image.colorMap.data(), image.colorMap.data() + n,
                     image.colorMap.data() + 2 * n);
    }
    // Two 16-bit gray pixels give 2 * 1 * 16 / 8 = 4 bytes. The division rounds down, so rows have
    // to fill whole bytes.
    const size_t nRowBytes = size_t(image.nWidth) * image.nSamples * image.nBitsPerSample / 8;
    // Pixel data of the wrong length skips the loop, so nothing is read past its end and the
    // result is false.
    bool bOk = image.data.size() == nRowBytes * image.nHeight;
    // TIFFWriteScanline takes a writable buffer, so the const rows are copied into this one.
    std::vector<uint8_t> row(nRowBytes);
    for (uint32_t y = 0; bOk && y < image.nHeight; ++y) {
        std::memcpy(row.data(), image.data.data() + nRowBytes * y, nRowBytes);
        bOk = TIFFWriteScanline(pTiff, row.data(), y, 0) == 1;
    }
    TIFFClose(pTiff);
    return bOk;
}

bool WriteGif(const QString& strPath, const GifImage& image)
{
    int nError = 0;
    GifFileType* pGif = EGifOpenFileName(QFile::encodeName(strPath).constData(), false, &nError);
    if (!pGif)
        return false;
    std::vector<GifColorType> colors;
    for (const Rgb& c : image.colors)
        colors.push_back(GifColorType{c[0], c[1], c[2]});
    // giflib returns null unless the number of colors is a power of two, which then makes the
    // whole call fail.
    ColorMapObject* pMap = GifMakeMapObject(int(colors.size()), colors.data());
    bool bOk = pMap && EGifPutScreenDesc(pGif, image.nScreenWidth, image.nScreenHeight, 8, 0, pMap) == GIF_OK;
    if (bOk && image.nTransparent >= 0) {
        EGifSetGifVersion(pGif, true);
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = image.nTransparent;
        GifByteType ext[4];
        // Packs the block into its 4 bytes. The extension applies to the image that follows, so it
        // must precede the image descriptor.
        const size_t nLen = EGifGCBToExtension(&gcb, ext);
        bOk = EGifPutExtension(pGif, GRAPHICS_EXT_FUNC_CODE, int(nLen), ext) == GIF_OK;
    }
    bOk = bOk && EGifPutImageDesc(pGif, image.nLeft, image.nTop, image.nWidth, image.nHeight, image.bInterlaced,
                                  nullptr) == GIF_OK;
    // Interlaced rows are written in the order of the four passes.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    std::vector<GifPixelType> line(size_t(image.nWidth));
    // With 9 rows the passes write rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5 and 7. A plain
    // picture takes one pass in steps of 1.
    for (int nPass = 0; nPass < (image.bInterlaced ? 4 : 1); ++nPass) {
        const int nStep = image.bInterlaced ? kStep[nPass] : 1;
        for (int y = image.bInterlaced ? kStart[nPass] : 0; bOk && y < image.nHeight; y += nStep) {
            std::memcpy(line.data(), image.indices.data() + size_t(image.nWidth) * y, line.size());
            bOk = EGifPutLine(pGif, line.data(), image.nWidth) == GIF_OK;
        }
    }
    GifFreeMapObject(pMap);
    return EGifCloseFile(pGif, &nError) == GIF_OK && bOk;
}

bool WriteWebpLossless(const QString& strPath, int nWidth, int nHeight, const std::vector<uint8_t>& bgra,
                       bool bAlpha)
{
    // Stays null if the encoder fails, which WebPFree accepts.
    uint8_t* pOut = nullptr;
    size_t nSize = 0;
    if (bAlpha) {
        nSize = WebPEncodeLosslessBGRA(bgra.data(), nWidth, nHeight, nWidth * 4, &pOut);
    } else {
        std::vector<uint8_t> bgr;
        // Drops the fourth byte of each pixel, leaving rows of 3 * nWidth bytes without padding.
        for (size_t i = 0; i < bgra.size(); i += 4)
            bgr.insert(bgr.end(), {bgra[i], bgra[i + 1], bgra[i + 2]});
        nSize = WebPEncodeLosslessBGR(bgr.data(), nWidth, nHeight, nWidth * 3, &pOut);
    }
    QFile file(strPath);
    const bool bOk = nSize > 0 && file.open(QIODevice::WriteOnly)
                     && file.write(reinterpret_cast<const char*>(pOut), qint64(nSize)) == qint64(nSize);
    WebPFree(pOut);
    return bOk;
}

bool WriteWebpAnimation(const QString& strPath, int nWidth, int nHeight,
                        const std::vector<std::vector<uint8_t>>& frames)
{
    WebPAnimEncoderOptions options;
    WebPConfig config;
    // Both initializers return 0 if the library's version does not match the headers.
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return false;
    config.lossless = 1;
    WebPAnimEncoder* pEncoder = WebPAnimEncoderNew(nWidth, nHeight, &options);
    bool bOk = pEncoder != nullptr;
    int nTime = 0;
    for (const std::vector<uint8_t>& bgra : frames) {
        WebPPicture picture;
        if (!bOk || !WebPPictureInit(&picture)) {
            bOk = false;
            break;
        }
        // Must be set before the import, so that the pixels are kept as ARGB rather than converted
        // to YUV, which would lose color.
        picture.use_argb = 1;
        picture.width = nWidth;
        picture.height = nHeight;
        // The time is the frame's start in milliseconds: the first begins at 0, the second at 100.
        // The picture can be freed after each call.
        bOk = WebPPictureImportBGRA(&picture, bgra.data(), nWidth * 4) &&
              WebPAnimEncoderAdd(pEncoder, &picture, nTime, &config);
        WebPPictureFree(&picture);
        nTime += 100;
    }
    WebPData out;
    WebPDataInit(&out);
    // A null frame ends the animation, and its time closes the last frame: 200 for two frames.
    bOk = bOk && WebPAnimEncoderAdd(pEncoder, nullptr, nTime, nullptr) && WebPAnimEncoderAssemble(pEncoder, &out);
    WebPAnimEncoderDelete(pEncoder);
    QFile file(strPath);
    bOk = bOk && file.open(QIODevice::WriteOnly) &&
          file.write(reinterpret_cast<const char*>(out.bytes), qint64(out.size)) == qint64(out.size);
    WebPDataClear(&out);
    return bOk;
}
