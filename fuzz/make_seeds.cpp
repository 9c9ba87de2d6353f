// Writes the seed corpora of the fuzz targets into the folder named on the
// command line, one subfolder per target, from the project's own writers:
// bitmaps in every depth and layout the reader takes, JPEG streams in every
// mode the codec writes, INI files, and the formats of the shipped plug-ins.
#include "app/private_profile.h"
#include "chunk_builder.h"
#include "codec/jpeg_codec.h"
#include "icc_fixtures.h"
#include "image/dib.h"
#include "image_files.h"
#include "library_jpeg.h"
#include "metadata/metadata_markers.h"
#include "metadata/photoshop_irb.h"
#include "photo_fixtures.h"
#include "tiff_builder.h"
#include "platform/mem_file.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <png.h>
#include <sane/sane.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Root of the corpus tree. main sets it once before the first seed function runs, and writeSeed
// reads it for every file.
QString g_strRoot;

// mkpath creates the target's folder with its parents and accepts one that exists, so no setup is
// needed. Opening truncates, so a second run replaces its files; for the same reason a name must
// be unique within its target. A file that cannot be opened is passed over and the run goes on.
void writeSeed(const char* pszTarget, const QString& strName, const Bytes& bytes)
{
    const QString strDir = g_strRoot + '/' + pszTarget;
    QDir().mkpath(strDir);
    QFile file(strDir + '/' + strName);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// The clipboard target's inputs: the offered type's number, then the data.
void writeClipboardSeed(uint8_t nType, const QString& strName, const Bytes& bytes)
{
    // The callers here pass 0 for a bitmap file, 1 for PNG and 2 for JPEG; the byte must stay in
    // front of the data.
    Bytes seed = {nType};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    writeSeed("fuzz_clipboard", strName, seed);
}

// Gives an empty vector when the file cannot be opened, which a caller cannot tell from an empty
// file.
Bytes readAll(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// Appends the low byte first whatever the machine's own order: 54 becomes 36 00 00 00 in hex.
// Signed values cast by the callers keep their two's complement, so -2 becomes FE FF FF FF.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A small 24-bit picture with a gradient and a few hard edges.
void makePicture(CDib& dib, int w, int h)
{
    // The fields not set below stay 0, which means uncompressed rows and no explicit colour count.
    // The positive height makes the rows run bottom up.
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    const uint64_t nStride = CDib::RowStride(w, 24);
    // The loop below writes three bytes per pixel and never touches row padding, so a zeroed block
    // keeps the seeds the same from run to run.
    PixelBlock pixels = AllocZeroedPixelBlock(nStride * uint64_t(h));
    dib.Attach(bih, std::move(pixels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Bytes are blue, green, red. Blue rises with x and green with y, both wrapping at 32
            // pixels (32 * 8 = 256 becomes 0), while red flips between 0 and 255 in squares of 4
            // by 4.
            uint8_t* p = dib.GetPixelAddress(x, y);
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(y * 8);
            p[2] = uint8_t((x / 4 + y / 4) % 2 ? 255 : 0);
        }
}

// Bitmap files, their packed forms and the host's echo blocks.
void bitmapSeeds()
{
    std::vector<std::pair<QString, Bytes>> files;
    for (const int nBits : {24, 32, 16, 8, 4, 1}) {
        CDib dib;
        makePicture(dib, 13, 7);
        // The picture is made in 24 bits, so only the other depths need converting.
        if (nBits != 24)
            dib.ConvertTo(nBits);
        // SaveBmp writes to a path, so each depth goes through the same temporary file, which is
        // read back and removed before the next round.
        const QString strPath = QDir::tempPath() + "/vlm_seed.bmp";
        dib.SaveBmp(strPath);
        files.emplace_back(QStringLiteral("bits%1.bmp").arg(nBits), readAll(strPath));
        QFile::remove(strPath);
    }
    // Layouts the writer above never makes: RLE, masks, alpha, short headers, top-down rows.
    auto file = [](const Bytes& info, const Bytes& rows) {
        // Builds the 14-byte file header: signature, total size, four reserved bytes, and the
        // offset of the rows. With 32 bytes of header and table and 4 bytes of rows, the size is
        // 50 and the offset 46.
        Bytes b = {'B', 'M'};
        put32(b, uint32_t(14 + info.size() + rows.size()));
        put32(b, 0);
        put32(b, uint32_t(14 + info.size()));
        b.insert(b.end(), info.begin(), info.end());
        b.insert(b.end(), rows.begin(), rows.end());
        return b;
    };
    // Writes the 40-byte header and any masks, then fits the result to nSize. At 124 the 56 bytes
    // with four masks are padded with zeros; at 16 everything after the bit count is cut off.
    // Masks therefore need an nSize above 40 to survive.
    auto header = [](uint32_t nSize, int32_t w, int32_t h, uint16_t bits, uint32_t compression,
                     std::vector<uint32_t> masks = {}) {
        Bytes b;
        put32(b, nSize);
        put32(b, uint32_t(w));
        put32(b, uint32_t(h));
        // One plane, then the bit count as a 16-bit value whose high byte is 0.
        b.insert(b.end(), {1, 0, uint8_t(bits), 0});
        put32(b, compression);
        for (int i = 0; i < 5; ++i)
            put32(b, 0);
        for (uint32_t m : masks)
            put32(b, m);
        b.resize(nSize, 0);
        return b;
    };
    // Little-endian order turns 0xRRGGBB into blue, green, red, 0, the layout of a colour table
    // entry. The header's colour count stays 0, so only the row offset in the file header shows
    // that the table has four entries.
    Bytes table4;
    for (uint32_t c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu})
        put32(table4, c);
    auto withTable = [&](Bytes b) {
        b.insert(b.end(), table4.begin(), table4.end());
        return b;
    };
    // Row one is three pixels of 1 and two of 2, then end of line. Next comes a literal run of
    // three (2, 3, 1) with a pad byte to keep it even, a jump one right and one up, and the end of
    // the bitmap.
    files.emplace_back("rle8.bmp", file(withTable(header(40, 5, 3, 8, BI_RLE8)),
                                        {3, 1, 2, 2, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 1, 1, 0, 1}));
    // Five pixels alternate 1 and 2 in the first row. The second has a literal run of 3, 1, 2, a
    // jump of one to the right and a single 3, which makes five columns; then end of line and end
    // of bitmap.
    files.emplace_back("rle4.bmp", file(withTable(header(40, 5, 3, 4, BI_RLE4)),
                                        {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 2, 1, 0, 1, 0x30, 0, 0, 0, 1}));
    // The masks are red, green, blue and alpha, so each pixel's last byte is its alpha: 255, 0,
    // 128 and 1 cover opaque, clear and in between.
    files.emplace_back("v5_alpha.bmp", file(header(124, 2, 2, 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
                                            {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 1, 1, 1, 1}));
    // The negative height puts the top row first: red (0xF800) and blue (0x001F), then green
    // (0x07E0) and black. Two 16-bit pixels fill four bytes, so no padding is needed.
    files.emplace_back("v4_565_top_down.bmp",
                       file(header(108, 2, -2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F, 0}), {0, 0xF8, 0x1F, 0, 0xE0, 7, 0, 0}));
    files.emplace_back("os2v2_16.bmp", file(withTable(header(16, 3, 1, 8, 0)), {1, 2, 3, 0}));
    // The 12-byte header holds 16-bit sides and is followed by colours of three bytes, not four:
    // black and white. Header and table take 18 bytes.
    Bytes core = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0, 255, 255, 255};
    files.emplace_back("core_1bit.bmp", file(core, {0x80, 0, 0, 0, 0x40, 0, 0, 0}));

    for (const auto& [strName, bytes] : files) {
        writeSeed("fuzz_bmp_file", strName, bytes);
        writeClipboardSeed(0, strName, bytes);
        writeSeed("fuzz_jpeg_file", strName, bytes);
        // A packed bitmap is the file without its 14-byte file header.
        const Bytes packed(bytes.begin() + 14, bytes.end());
        // The low two bytes of the offset are enough, since headers and tables here stay far below
        // 64 KiB.
        const uint32_t nOffBits = uint32_t(bytes[10] | bytes[11] << 8);
        const size_t nInfo = nOffBits - 14;
        // Contiguous, and split with the header block ending where the rows begin.
        Bytes joined = {0};
        joined.insert(joined.end(), packed.begin(), packed.end());
        writeSeed("fuzz_packed_dib", strName + ".joined", joined);
        // The first byte holds the header block's size as (nInfo - 8) / 4: 56 bytes give 12. Sizes
        // it cannot express get no split seed, such as the 18 bytes of core_1bit.bmp (remainder 2)
        // or a 40-byte header with 256 colours (1064 bytes give 264).
        if ((nInfo - 8) % 4 == 0 && (nInfo - 8) / 4 < 256) {
            Bytes split = {uint8_t((nInfo - 8) / 4)};
            split.insert(split.end(), packed.begin(), packed.end());
            writeSeed("fuzz_packed_dib", strName + ".split", split);
        }
        // Both blocks with success; then one block, none, and both with a failure.
        for (const auto& [nResult, nBlocks] : {std::pair{0, 3}, {0, 1}, {0, 0}, {4, 3}, {2, 3}}) {
            // Result, block bits, then the header block's size in two bytes, low byte first. Of
            // the five pairs only 0 with 3 may yield a picture; fuzz_susie_host.cpp traps if any
            // other does.
            Bytes echo = {uint8_t(nResult), uint8_t(nBlocks), uint8_t(nInfo), uint8_t(nInfo >> 8)};
            echo.insert(echo.end(), packed.begin(), packed.end());
            writeSeed("fuzz_susie_host", QStringLiteral("%1.%2_%3").arg(strName).arg(nResult).arg(nBlocks), echo);
        }
    }
}

void jpegSeeds()
{
    // The sizes vary how blocks meet the edges: 16 by 16 is exactly one 4:2:0 unit, 24 by 16 at
    // 4:2:2 ends in half a unit, and 35 by 39 is padded to 40 by 40.
    const struct {
        const char* pszName;
        int w, h;
        JpegParams params;
    } cases[] = {
        {"baseline_420.jpg", 16, 16, {85, 2, 2, 0, 0}},
        {"baseline_444_odd.jpg", 35, 39, {90, 1, 1, 0, 0}},
        {"progressive_422.jpg", 24, 16, {75, 2, 1, 1, 0}},
        {"gray.jpg", 17, 9, {85, 2, 2, 0, 1}},
        {"progressive_gray.jpg", 8, 8, {50, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        CDib dib;
        makePicture(dib, c.w, c.h);
        CJpegCodec codec;
        codec.SetImage(&dib);
        CMemFile file;
        // A mode that fails to compress yields no seed, and the remaining cases still run.
        if (!codec.Compress(file, c.params, true))
            continue;
        const Bytes stream(file.GetBuffer(), file.GetBuffer() + file.GetLength());
        writeSeed("fuzz_jpeg_memory", c.pszName, stream);
        writeSeed("fuzz_jpeg_file", c.pszName, stream);
        writeSeed("fuzz_jpeg_round_trip", c.pszName, stream);
        writeClipboardSeed(2, c.pszName, stream);
    }
}

// Four-component streams, which only other programs write: CMYK and YCCK,
// with the Adobe marker and without.
void inkJpegSeeds()
{
    // The pixels handed over are CMYK in all three cases; nSpace is what the stream stores. YCCK
    // appears only with the Adobe marker, because libjpeg takes four components without one for
    // CMYK.
    const struct {
        const char* pszName;
        J_COLOR_SPACE nSpace;
        bool bAdobe;
    } cases[] = {{"adobe_cmyk.jpg", JCS_CMYK, true}, {"plain_cmyk.jpg", JCS_CMYK, false}, {"adobe_ycck.jpg", JCS_YCCK, true}};
    for (const auto& c : cases) {
        const Bytes stream = EncodeWithLibrary(11, 6, 4, JCS_CMYK, c.nSpace, c.bAdobe, {0, 200, 160, 40});
        writeSeed("fuzz_jpeg_round_trip", c.pszName, stream);
        writeSeed("fuzz_jpeg_file", c.pszName, stream);
    }
}

void iniSeeds()
{
    // Between them the texts hold quoted values with a trailing space, keys in lower case, spaces
    // around the equals sign, a byte order mark with CRLF, a comment, an empty section, repeated
    // sections and keys, a missing item 0, negative sizes, and 2147483648, one past the largest
    // 32-bit int.
    const char* texts[] = {
        "[Settings]\nQuality=85\nDownSampling=2,2\nProgressive=1\nUseSusiePlugin=1\nSPIPath=\"/opt/spi \"\n"
        "[Tool]\nItems=3\nTitle0=Viewer\nCommand0=/usr/bin/viewer\nFlags0=2\nTitle1=Edit\nCommand1=edit\n"
        "title2 = 'Quoted'\ncommand2=x\nFlags2=-7\n",
        "\xEF\xBB\xBF[tool]\r\nitems=1\r\nTitle0=\xE7\x94\xBB\xE5\x83\x8F\r\nCommand0=a b\r\n; comment\r\n[Window]\r\n",
        "[Settings]\nQuality=2147483648\n[Settings]\nQuality=1\n[Tool]\nItems=2\nTitle1=a\nCommand1=b\nTitle1=c\n",
        "[RecentFile]\nFile1=/tmp/a.jpg\nFile2=\"/tmp/b c.png \"\nFile3=rel/x.bmp\n[RecentFolder]\nFolder1=/tmp\n"
        "OpenPath=/home/u/\xE5\x86\x99\xE7\x9C\x9F\nSavePath='/out'\n[Settings]\nAutoRotate=0\nStripMetadata=0\n"
        "StripGps=1\nEnableDownSampling=1\nClearClipboard=0\nClearClipboardSize=-3\n[Window]\nPosition=10,20\n"
        "Size=800,-600\nShowCmd=3\nHolizontalSplit=0\nSplit=30 , 70\n",
    };
    // Counts up before use, so the names start at seed1.ini. strlen leaves the terminator out of
    // the seed, and a text must not contain a zero byte.
    int n = 0;
    for (const char* pszText : texts)
        writeSeed("fuzz_ini", QStringLiteral("seed%1.ini").arg(++n), Bytes(pszText, pszText + std::strlen(pszText)));
}

void pluginSeeds()
{
    const QString strTemp = QDir::tempPath() + "/vlm_seed_plugin";
    // Each call's last argument runs the writer, so the temporary file is complete before the body
    // reads it. The file is removed even after a failed write, so that the next seed cannot pick
    // up stale bytes.
    auto take = [&](const char* pszTarget, const QString& strName, bool bWritten) {
        if (bWritten) {
            writeSeed(pszTarget, strName, readAll(strTemp));
            if (std::strcmp(pszTarget, "fuzz_spi_png") == 0)
                writeClipboardSeed(1, strName, readAll(strTemp));
        }
        QFile::remove(strTemp);
    };
    // nChannels is really bytes per pixel: 8 for 16-bit RGBA. It is 0 where a pixel is smaller
    // than a byte.
    const struct {
        const char* pszName;
        int nColorType;
        int nDepth;
        bool bInterlaced;
        int nChannels;
    } pngCases[] = {
        {"rgb8.png", PNG_COLOR_TYPE_RGB, 8, false, 3},
        {"rgba16_interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 8},
        {"gray1.png", PNG_COLOR_TYPE_GRAY, 1, false, 0},
        {"gray_alpha8.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 2},
        {"palette4.png", PNG_COLOR_TYPE_PALETTE, 4, false, 0},
    };
    for (const auto& c : pngCases) {
        PngImage png;
        png.nWidth = 9;
        png.nHeight = 5;
        png.nColorType = c.nColorType;
        png.nBitDepth = c.nDepth;
        png.bInterlaced = c.bInterlaced;
        // Depths below a byte round up to whole bytes: nine pixels take 2 bytes at 1 bit and 5 at
        // 4 bits, against 72 for 16-bit RGBA.
        const size_t nRowBytes = c.nChannels ? 9 * size_t(c.nChannels) : (9 * size_t(c.nDepth) + 7) / 8;
        for (unsigned y = 0; y < png.nHeight; ++y) {
            std::vector<uint8_t> row(nRowBytes);
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = uint8_t(i * 37 + y * 11);
            png.rows.push_back(row);
        }
        // The palette has four colours but a 4-bit pixel can name sixteen. The mask keeps both
        // pixels of a byte within 0 to 3: 0x25 becomes 0x21. Two alpha values for four colours
        // leave the other two opaque, as PNG defines it.
        if (c.nColorType == PNG_COLOR_TYPE_PALETTE) {
            png.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
            png.paletteAlpha = {255, 128};
            for (auto& row : png.rows)
                for (auto& b : row)
                    b &= 0x33;
        }
        take("fuzz_spi_png", c.pszName, WritePng(strTemp, png));
        // The same picture again, so the two RGB seeds differ only in their text.
        if (c.nColorType == PNG_COLOR_TYPE_RGB) {
            png.texts = {"plain", "compressed text", "international"};
            take("fuzz_spi_png", "text_chunks.png", WritePng(strTemp, png));
        }
    }

    TiffImage rgb{6, 4, 3, 8, PHOTOMETRIC_RGB, {}, {}};
    for (int i = 0; i < 6 * 4 * 3; ++i)
        rgb.data.push_back(uint8_t(i * 7));
    take("fuzz_spi_tiff", "rgb8.tif", WriteTiff(strTemp, rgb));
    // Set only after the plain file is written, so rgb8.tif stays unturned. Orientation 6 asks for
    // a quarter turn, which shows the 6 by 4 picture as 4 by 6.
    rgb.nOrientation = 6;
    take("fuzz_photo", "turned_rgb8.tif", WriteTiff(strTemp, rgb));
    TiffImage gray{5, 3, 1, 8, PHOTOMETRIC_MINISBLACK, {}, {}};
    for (int i = 0; i < 15; ++i)
        gray.data.push_back(uint8_t(i * 17));
    take("fuzz_spi_tiff", "gray8.tif", WriteTiff(strTemp, gray));
    // A TIFF palette holds all reds, then all greens, then all blues, 256 of each in 16 bits; here
    // every entry is the same mid grey.
    TiffImage palette{4, 2, 1, 8, PHOTOMETRIC_PALETTE, std::vector<uint16_t>(3 * 256, 0x8000), {0, 1, 2, 3, 4, 5, 6, 7}};
    take("fuzz_spi_tiff", "palette8.tif", WriteTiff(strTemp, palette));

    // A 4 by 3 frame at (1, 1) on a 6 by 5 screen leaves a border for the GIF plug-in to keep
    // white. Interlacing stores its rows as 0, 2, 1, since the pass that starts at row 4 finds
    // none. Index 1 is transparent, so one column stays white too.
    GifImage gif{6, 5, 1, 1, 4, 3, true, 1, {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}}, {}};
    for (int i = 0; i < 12; ++i)
        gif.indices.push_back(uint8_t(i % 4));
    take("fuzz_spi_gif", "interlaced_offset.gif", WriteGif(strTemp, gif));
    // The frame fills the screen and -1 means no transparent index, so every pixel takes the
    // second colour.
    GifImage plain{4, 4, 0, 0, 4, 4, false, -1, {{0, 0, 0}, {200, 100, 50}}, std::vector<uint8_t>(16, 1)};
    take("fuzz_spi_gif", "plain.gif", WriteGif(strTemp, plain));

    std::vector<uint8_t> bgra;
    // Every third pixel is translucent (60), the others opaque.
    for (int i = 0; i < 7 * 5; ++i)
        bgra.insert(bgra.end(), {uint8_t(i * 5), uint8_t(i * 9), uint8_t(255 - i), uint8_t(i % 3 ? 255 : 60)});
    take("fuzz_spi_webp", "lossless.webp", WriteWebpLossless(strTemp, 7, 5, bgra, false));
    take("fuzz_spi_webp", "lossless_alpha.webp", WriteWebpLossless(strTemp, 7, 5, bgra, true));
    // Reversing the bytes rather than the pixels also swaps the channels, so the old alpha becomes
    // blue and the second frame differs clearly from the first.
    std::vector<uint8_t> second(bgra.rbegin(), bgra.rend());
    take("fuzz_spi_webp", "animation.webp", WriteWebpAnimation(strTemp, 7, 5, {bgra, second}));
}

// Frames for the scanner's picture builder, laid out as fuzz_scan_image reads them.
void scanSeeds()
{
    // Six 32-bit numbers, one byte and a 16-bit data length make a head of 27 bytes, followed by
    // that many data bytes. Frames can be joined end to end, as the three-pass seed does.
    const auto frame = [](int32_t nFormat, int32_t nLast, int32_t nDepth, int32_t nWidth, int32_t nLines,
                          int32_t nBytesPerLine, uint8_t nPiece, uint16_t nData) {
        Bytes b;
        for (const int32_t n : {nFormat, nLast, nDepth, nWidth, nLines, nBytesPerLine})
            put32(b, uint32_t(n));
        b.insert(b.end(), {nPiece, uint8_t(nData), uint8_t(nData >> 8)});
        for (uint16_t i = 0; i < nData; ++i)
            b.push_back(uint8_t(i * 37));
        return b;
    };
    // Five grey pixels in lines of six bytes leave one byte of padding; three lines make the 18
    // data bytes.
    writeSeed("fuzz_scan_image", "gray8.bin", frame(SANE_FRAME_GRAY, 1, 8, 5, 3, 6, 7, 18));
    writeSeed("fuzz_scan_image", "lineart.bin", frame(SANE_FRAME_GRAY, 1, 1, 13, 2, 2, 7, 4));
    writeSeed("fuzz_scan_image", "rgb16.bin", frame(SANE_FRAME_RGB, 1, 16, 3, 2, 18, 7, 36));
    // A line count of -1 is how SANE reports an unknown height. The 14 bytes make three lines of
    // four and leave two over.
    writeSeed("fuzz_scan_image", "unknown_length.bin", frame(SANE_FRAME_GRAY, 1, 8, 4, -1, 4, 7, 14));
    // The line claims 1 MiB where 65535 RGB pixels need 196605 bytes, and only 4000 bytes of data
    // follow.
    writeSeed("fuzz_scan_image", "wide_padded.bin", frame(SANE_FRAME_RGB, 1, 8, 65535, 1, 1 << 20, 255, 4000));
    Bytes threePass;
    for (const int32_t nFormat : {SANE_FRAME_RED, SANE_FRAME_GREEN, SANE_FRAME_BLUE}) {
        // Each colour comes as a frame of its own, and only blue, the final one, carries the
        // last-frame flag.
        const Bytes b = frame(nFormat, nFormat == SANE_FRAME_BLUE, 8, 3, 2, 3, 7, 6);
        threePass.insert(threePass.end(), b.begin(), b.end());
    }
    writeSeed("fuzz_scan_image", "three_pass.bin", threePass);
}

// Metadata: JPEG heads with the markers saving writes, EXIF blocks, XMP
// packets and Photoshop resources on their own, and TIFF headers with
// orientation, profile and packet.
void metadataSeeds()
{
    const std::string strXmp = CreatorXmp();
    writeSeed("fuzz_metadata_xmp", QStringLiteral("creator.xmp"), Bytes(strXmp.begin(), strXmp.end()));
    const std::string strDrone = DroneXmp();
    writeSeed("fuzz_metadata_xmp", QStringLiteral("drone.xmp"), Bytes(strDrone.begin(), strDrone.end()));
    writeSeed("fuzz_metadata_irb", QStringLiteral("resources.irb"), PhotoshopResources());
    writeSeed("fuzz_metadata_irb", QStringLiteral("iptc.irb"), WriteIrbResources({{kIrbIptc, {'n'}, IptcRecord()}}));
    // Everything below is written once per byte order, with ii or mm in the name to keep the two
    // sets apart.
    for (const bool bBigEndian : {false, true}) {
        const char* pszOrder = bBigEndian ? "mm" : "ii";
        const Bytes exif = BuildTiff(MakeCameraExif(6, bBigEndian));
        writeSeed("fuzz_metadata_jpeg", QStringLiteral("exif_%1.tif").arg(pszOrder), exif);
        const std::vector<NamedExif> variants = MakeCameraExifVariants(6, bBigEndian);
        for (size_t i = 0; i < variants.size(); ++i)
            writeSeed("fuzz_metadata_jpeg", QStringLiteral("exif_variant%1_%2.tif").arg(i).arg(pszOrder),
                      variants[i].exif);
        JpegMetadata meta;
        meta.exif = exif;
        meta.xmp.assign(strXmp.begin(), strXmp.end());
        meta.irb = PhotoshopResources();
        // Filler bytes, not a real profile, and few enough to fit in a single marker.
        meta.icc = Bytes(200, 0x33);
        std::vector<std::pair<int, Bytes>> segments;
        for (const JpegMarker& marker : BuildMetadataMarkers(meta, {}))
            segments.emplace_back(marker.nCode, marker.data);
        // A profile in two chunks, as a large one comes.
        Bytes chunk(kIccSignature, kIccSignature + sizeof kIccSignature);
        // After the signature come the chunk's number and the chunk count, so this is chunk 2 of 2
        // with three bytes of data.
        chunk.insert(chunk.end(), {2, 2, 7, 7, 7});
        // Raises the count in the first chunk from 1 to 2 to match. This relies on the profile
        // being the last marker BuildMetadataMarkers returns; with another order it would change a
        // byte of some other segment.
        segments.back().second[sizeof kIccSignature + 1] = 2;
        segments.emplace_back(0xE2, chunk);
        writeSeed("fuzz_metadata_jpeg", QStringLiteral("head_%1.jpg").arg(pszOrder), MakeJpegHead(segments));

        // A photograph as a camera writes it, for the whole pipeline; the
        // bytes after its end choose the options, each of the six once.
        CDib dib;
        makePicture(dib, 13, 7);
        // Built afresh because the segments above were altered. The codec gets only the address,
        // so the vector must outlive the call to Compress.
        const std::vector<JpegMarker> markers = BuildMetadataMarkers(meta, {});
        CJpegCodec codec;
        codec.SetImage(&dib);
        codec.SetMarkers(&markers);
        CMemFile file;
        if (codec.Compress(file, {}, true)) {
            Bytes photo(file.GetBuffer(), file.GetBuffer() + file.GetLength());
            // The zero is appended after each write, so file 0 ends with the stream itself and
            // file 5 has five bytes behind it.
            for (int nPad = 0; nPad < 6; ++nPad, photo.push_back(0))
                writeSeed("fuzz_photo", QStringLiteral("camera_%1_%2.jpg").arg(pszOrder).arg(nPad), photo);
        }

        TiffLayout tiff;
        tiff.bBigEndian = bBigEndian;
        // Tags stand in ascending order, as TIFF requires: width 4, height 2, orientation 5, the
        // XMP packet (700) and the colour profile (34675). No pixel data is described.
        tiff.ifds = {{ShortField(256, 4), ShortField(257, 2), ShortField(274, 5), BytesField(700, 1, meta.xmp),
                      BytesField(34675, 7, Bytes(40, 0x44))}};
        writeSeed("fuzz_metadata_tiff", QStringLiteral("tagged_%1.tif").arg(pszOrder), BuildTiff(tiff));
    }
}

// PNG, WebP and GIF files with a profile, EXIF and XMP in every place and
// form the readers take.
void chunkedMetadataSeeds()
{
    const Bytes icc = MakeDisplayP3Profile();
    const Bytes exif = BuildTiff(MakeCameraExif(6, false));
    // Asks for the same orientation, 6, as the EXIF block above.
    const std::string strXmp = "<x:xmpmeta><rdf:Description tiff:Orientation=\"6\"/></x:xmpmeta>";
    const Bytes rgb(3 * 3 * 3, 0x40);
    writeSeed("fuzz_metadata_png", "tagged.png",
              BuildPng(3, 3, rgb, {PngChunk("iCCP", IccpData(icc)), PngChunk("eXIf", exif)},
                       {PngChunk("iTXt", XmpItxtData(strXmp, false))}));
    writeSeed("fuzz_metadata_png", "xmp_deflated.png", BuildPng(3, 3, rgb, {PngChunk("iTXt", XmpItxtData(strXmp, true))}));

    // Just the lossless header: the signature 0x2F, then width and height each less one in 14
    // bits. The 2 and the 0x80 give 3 by 3, the size passed to BuildWebp.
    const Bytes image = WebpChunk("VP8L", {0x2F, 2, 0x80, 0, 0});
    // The flags have to name the chunks that follow. The profile stands before the image, EXIF and
    // XMP after it, as the container orders them; the fourth character of the XMP name is a space.
    writeSeed("fuzz_metadata_webp", "tagged.webp",
              BuildWebp(kWebpIccFlag | kWebpExifFlag | kWebpXmpFlag, 3, 3,
                        {WebpChunk("ICCP", icc), image, WebpChunk("EXIF", exif),
                         WebpChunk("XMP ", Bytes(strXmp.begin(), strXmp.end()))}));

    const Bytes indices = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    // Application names are exactly 11 characters, eight for the name and three for the code. The
    // first block is the usual loop extension, here with a count of 0, which means endless.
    writeSeed("fuzz_metadata_gif", "tagged.gif",
              BuildGif(3, 3, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, indices,
                       {GifApplication("NETSCAPE2.0", {1, 0, 0}), GifApplication("ICCRGBG1012", icc),
                        GifXmpApplication(strXmp)}));
}

// The tests' profiles: two RGB ones that convert, one sRGB, and the kinds refused.
void iccSeeds()
{
    writeSeed("fuzz_icc", "display_p3.icc", MakeDisplayP3Profile());
    writeSeed("fuzz_icc", "adobe_rgb.icc", MakeAdobeRgbProfile());
    writeSeed("fuzz_icc", "tabulated_srgb.icc", MakeTabulatedSrgbProfile());
    writeSeed("fuzz_icc", "gray.icc", MakeGrayProfile());
    writeSeed("fuzz_icc", "cmyk.icc", MakeCmykProfile());
    writeSeed("fuzz_icc", "table_rgb.icc", MakeTableRgbProfile());
}

// Texts as users type them into the size curve's target field.
void targetSizeSeeds()
{
    // The last text is a fraction below one byte with no unit, at the lower edge of what
    // fuzz_target_size.cpp allows ParseTargetSize to accept: whole numbers from 1.
    int n = 0;
    for (const char* pszText : {"250,000 bytes", " 300 kb ", "1.5 MB", "1200\xE3\x83\x90\xE3\x82\xA4\xE3\x83\x88",
                                "\xEF\xBC\x93\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\xAB\xEF\xBC\xA2", "0.5"})
        writeSeed("fuzz_target_size", QStringLiteral("text%1.txt").arg(++n), Bytes(pszText, pszText + std::strlen(pszText)));
}

// Texts as users type them into the size bar, and as the settings hold them.
void outputSizeSeeds()
{
    // The empty text gives a seed file of zero bytes, and 101% lies just past the full size.
    int n = 0;
    for (const char* pszText : {"2048", "50%", "1920x1080", "x1365", "2048 \xC3\x97 1365", "", "101%"})
        writeSeed("fuzz_output_size", QStringLiteral("text%1.txt").arg(++n), Bytes(pszText, pszText + std::strlen(pszText)));
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before anything is written, so a wrong call leaves no files behind.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    // Must come before the seed functions, which share nothing but this root and can run in any
    // order.
    g_strRoot = QString::fromLocal8Bit(argv[1]);
    bitmapSeeds();
    jpegSeeds();
    inkJpegSeeds();
    iniSeeds();
    pluginSeeds();
    scanSeeds();
    metadataSeeds();
    chunkedMetadataSeeds();
    iccSeeds();
    targetSizeSeeds();
    outputSizeSeeds();
    return 0;
}
