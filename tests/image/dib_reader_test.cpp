/*
 * Builds BMP files and packed bitmaps byte by byte and checks what the reader makes of them. Small
 * writers append little-endian fields, headers, tables and rows, and bmpFile joins them into a
 * file. The bytes then go in three ways: ReadBmpFile on memory, CDib::LoadBmp through a temporary
 * file, and CDib::CreateFromPackedDib for a bitmap without a file header. Accepted input is
 * compared by its held bytes or by its pixels after ConvertTo(24); refused input must return false
 * and leave an image loaded earlier as it was.
 */
#include "image/dib.h"
#include "image/dib_reader.h"
#include "support/test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Colors = std::vector<uint32_t>;  // 0xRRGGBB, top row first

// Appends the low 16 bits of v, low byte first, so 0x4D42 becomes 42 4D, the letters BM. Higher
// bits are dropped by the casts.
void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An info header of nSize bytes (40, 64, 108, 124); longer ones carry the
// red, green, blue and alpha masks at offset 40.
Bytes info(uint32_t nSize, int32_t w, int32_t h, int bits, uint32_t compression, uint32_t clrUsed = 0,
           std::array<uint32_t, 4> masks = {})
{
    // Fields are appended in header order, so width lands at offset 4, height at 8, depth at 14
    // and compression at 16. With the 14 bytes that bmpFile puts in front, these become the file
    // offsets 18, 22, 28 and 30 patched further down.
    Bytes b;
    put32(b, nSize);
    put32(b, uint32_t(w));
    // A negative height means rows stored top first. The cast keeps its two's-complement pattern,
    // so -2 is written as FE FF FF FF.
    put32(b, uint32_t(h));
    put16(b, 1);
    put16(b, uint32_t(bits));
    put32(b, compression);
    put32(b, 0);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, clrUsed);
    put32(b, 0);
    // The four masks fill offsets 40 to 55, hence 56 as the smallest size that holds them.
    if (nSize >= 56)
        for (uint32_t m : masks)
            put32(b, m);
    // Cuts as well as pads: a 16-byte header keeps just size, width, height, planes and depth (4 +
    // 4 + 4 + 2 + 2), while a 124-byte one gets zeros behind its masks.
    b.resize(nSize, 0);
    return b;
}

// The 12-byte header has 16-bit dimensions and no field for compression or colour count, so its
// colour table is built with triples instead of quads.
Bytes core(uint16_t w, uint16_t h, int bits)
{
    Bytes b;
    put32(b, 12);
    put16(b, w);
    put16(b, h);
    put16(b, 1);
    put16(b, uint32_t(bits));
    return b;
}

// Table entries of four bytes: blue, green, red and a zero, which the mask guarantees.
Bytes quads(std::initializer_list<uint32_t> colors)
{
    Bytes b;
    for (uint32_t c : colors)
        put32(b, c & 0xFFFFFF);
    return b;
}

Bytes triples(std::initializer_list<uint32_t> colors)
{
    Bytes b;
    for (uint32_t c : colors) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
    }
    return b;
}

// Unlike quads this keeps the top byte, which a channel mask such as 0x3FF00000 needs.
Bytes dwords(std::initializer_list<uint32_t> values)
{
    Bytes b;
    for (uint32_t v : values)
        put32(b, v);
    return b;
}

// One 24-bit row, padded to its stride.
Bytes bgr(std::initializer_list<uint32_t> colors)
{
    Bytes b = triples(colors);
    // Rounds up to a multiple of four: three pixels are 9 bytes and become 12, two are 6 and
    // become 8.
    b.resize((b.size() + 3) / 4 * 4, 0);
    return b;
}

// Puts the 14-byte file header in front. The pixel offset it writes is 14 plus the header and
// table, so a plain 40-byte header gives 54.
Bytes bmpFile(const Bytes& headerAndTable, const Bytes& rows)
{
    Bytes b;
    put16(b, 0x4D42);
    put32(b, uint32_t(14 + headerAndTable.size() + rows.size()));
    put32(b, 0);
    put32(b, uint32_t(14 + headerAndTable.size()));
    return cat({b, headerAndTable, rows});
}

// Overwrites four bytes in place; nAt + 4 must not pass the end of b. Patching a small value into
// the two-byte depth at 28 also clears the low half of the compression at 30, so a case that
// changes both patches 30 last.
void patch32(Bytes& b, size_t nAt, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[nAt + size_t(i)] = uint8_t(v >> (8 * i));
}

QString writeFile(const Bytes& bytes, const QString& strName)
{
    // Made on the first call and shared by the later ones, so writing the same name again replaces
    // the earlier file.
    static const QString strDir = MakeTempDir();
    const QString strPath = strDir + "/" + strName + ".bmp";
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // The file is flushed and closed as it goes out of scope here, before the caller opens the
    // path.
    return strPath;
}

// The header block (header and N entries) and the rows, as held.
Bytes heldBytes(const CDib& dib)
{
    const BITMAPINFOHEADER* p = dib.GetInfo();
    // Relies on the table lying directly behind the 40-byte header in one block. For an 8-bit
    // image this gives 40 + 4 * 256 = 1064 bytes.
    const size_t nHeader = 40 + 4 * size_t(CDib::ColorTableEntries(*p, true));
    Bytes b(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + nHeader);
    b.insert(b.end(), dib.GetBits(), dib.GetBits() + dib.GetImageSize());
    return b;
}

// Passes the parts through a CDib, so that a result of ReadBmpFile can be compared byte for byte
// with a loaded image.
Bytes heldBytes(const DibParts& parts)
{
    CDib dib;
    const BITMAPINFOHEADER& bih = *parts.pInfo;
    EXPECT_TRUE(dib.CreateFromPackedDib(&bih, parts.pixels.get()));
    return heldBytes(dib);
}

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x000000;

// nBits is the depth expected after loading, which differs from the file's own depth where alpha
// is blended away: those images are held at 24 bits. The height isn't stored, as it follows from
// the number of expected colours divided by nWidth.
struct GoodFile {
    std::string name;
    Bytes bytes;
    int nBits;
    int nWidth;
    Colors expect;
};

// Stored rows run bottom first unless the height is negative, while the expected colours run top
// first. An index beyond a short table reads as black: bits8_clrused2 has two entries, and its
// pixel 200 is expected as K. Narrow channels are widened to the full 0 to 255 range: in the last
// pixel of bits16_565 a 5-bit 16 becomes 0x84 and a 6-bit 32 becomes 0x82.
std::vector<GoodFile> goodFiles()
{
    // In bits1_palette z is entry 0 and a is entry 1. Its first stored row, 7F 00, has the bits 0
    // 1111111 0 and so gives z, seven times a, z, which is the lower row of the picture.
    const uint32_t a = 0xAABBCC, z = 0x112233;
    // In v5_rgba_over_white the third pixel has alpha 0x80, so its blue 0x40 becomes (64 * 128 +
    // 255 * 127) / 255 = 159, or 0x9F. Where the alpha of all pixels is zero, as in
    // v5_alpha_mask_unused, the image counts as opaque instead of turning white. RLE pixels may
    // run on into the row padding: rle8_runs_into_padding puts four pixels into a row 3 wide with
    // a stride of 4, and the fourth doesn't show.
    return {
        {"bits1_palette", bmpFile(cat({info(40, 9, 2, 1, BI_RGB), quads({z, a})}), {0x7F, 0x00, 0, 0, 0xA0, 0x80, 0, 0}),
         1, 9, {a, z, a, z, z, z, z, z, a, z, a, a, a, a, a, a, a, z}},
        {"bits4_short_table", bmpFile(cat({info(40, 3, 2, 4, BI_RGB, 3), quads({R, G, B})}), {0x22, 0x50, 0, 0, 0x01, 0x20, 0, 0}),
         4, 3, {R, G, B, B, B, K}},
        {"bits8_clrused2", bmpFile(cat({info(40, 5, 1, 8, BI_RGB, 2), quads({0x123456, 0x654321})}), {0, 1, 1, 0, 200, 0, 0, 0}),
         8, 5, {0x123456, 0x654321, 0x654321, 0x123456, K}},
        {"bits16_555", bmpFile(info(40, 3, 1, 16, BI_RGB), {0x00, 0x7C, 0xE0, 0x03, 0x10, 0x42, 0, 0}),
         16, 3, {R, G, 0x848484}},
        {"bits16_565", bmpFile(cat({info(40, 4, 1, 16, BI_BITFIELDS), dwords({0xF800, 0x07E0, 0x001F})}),
                               {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}),
         16, 4, {R, G, B, 0x848284}},
        {"bits24_padded", bmpFile(info(40, 3, 2, 24, BI_RGB), cat({bgr({0x010203, 0x040506, 0x070809}), bgr({0xA0B0C0, 0xD0E0F0, 0x102030})})),
         24, 3, {0xA0B0C0, 0xD0E0F0, 0x102030, 0x010203, 0x040506, 0x070809}},
        {"bits24_top_down", bmpFile(info(40, 2, -3, 24, BI_RGB), cat({bgr({0x112233, 0x445566}), bgr({0x778899, 0xAABBCC}), bgr({0xDDEEFF, 0x000001})})),
         24, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000001}},
        {"bits32_rgb", bmpFile(info(40, 2, 1, 32, BI_RGB), {0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0x80}),
         32, 2, {0x112233, 0x445566}},
        {"bits32_fields_10bit", bmpFile(cat({info(40, 2, 1, 32, BI_BITFIELDS), dwords({0x3FF00000, 0x000FFC00, 0x000003FF})}),
                                        {0x00, 0x02, 0xF0, 0x3F, 0x00, 0xFC, 0x0F, 0x00}),
         32, 2, {0xFF0080, G}},
        {"v4_565_top_down", bmpFile(info(108, 1, -2, 16, BI_BITFIELDS, 0, {0xF800, 0x07E0, 0x001F, 0}), {0x00, 0xF8, 0, 0, 0x1F, 0x00, 0, 0}),
         16, 1, {R, B}},
        // Alpha is laid over white, as for the plug-ins' formats.
        {"v5_rgba_over_white", bmpFile(info(124, 3, 1, 32, BI_BITFIELDS, 0, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}),
                                       {0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC, 0x00, 0x00, 0xFF, 0x40, 0x80}),
         24, 3, {0x112233, 0xFFFFFF, 0x7FFF9F}},
        {"v4_rgb_with_alpha_mask", bmpFile(info(108, 2, 1, 32, BI_RGB, 0, {0, 0, 0, 0xFF000000}),
                                           {0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF}),
         24, 2, {0xFFFFFF, G}},
        {"v5_alpha_mask_unused", bmpFile(info(124, 2, 1, 32, BI_BITFIELDS, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
                                         {0x00, 0x00, 0xFF, 0x00, 0x30, 0x20, 0x10, 0x00}),
         24, 2, {R, 0x102030}},
        {"v3_argb4444", bmpFile(info(56, 2, 1, 16, BI_BITFIELDS, 0, {0x0F00, 0x00F0, 0x000F, 0xF000}), {0x00, 0xFF, 0x0F, 0x00}),
         24, 2, {R, 0xFFFFFF}},
        {"os2v2_16_byte_header", bmpFile(cat({info(16, 2, 1, 8, BI_RGB), quads({R, G})}), {1, 0, 0, 0}), 8, 2, {G, R}},
        {"os2v2_64_byte_header", bmpFile(cat({info(64, 2, 1, 4, BI_RGB), quads({R, G, B})}), {0x21, 0, 0, 0}), 4, 2, {B, G}},
        {"rle8_runs_into_padding", bmpFile(cat({info(40, 3, 2, 8, BI_RLE8, 4), quads({K, R, G, B})}),
                                           {4, 1, 0, 0, 0, 4, 2, 3, 1, 3, 0, 1}),
         8, 3, {G, B, R, R, R, R}},
        {"rle4_runs_into_padding", bmpFile(cat({info(40, 3, 2, 4, BI_RLE4, 4), quads({K, R, G, B})}),
                                           {4, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 0, 1}),
         4, 3, {B, R, G, R, G, R}},
        {"core_8bit_short_table", bmpFile(cat({core(3, 1, 8), triples({0x102030, 0x405060, 0x708090})}), {2, 0, 3, 0}),
         8, 3, {0x708090, 0x102030, K}},
        {"rle8_delta_eol_eob", bmpFile(cat({info(40, 4, 3, 8, BI_RLE8, 4), quads({K, R, G, B})}),
                                       {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 1, 2, 0, 1}),
         8, 4, {K, K, K, G, G, B, R, K, R, R, R, K}},
        {"rle4_delta_eol_eob", bmpFile(cat({info(40, 5, 3, 4, BI_RLE4, 4), quads({K, R, G, B})}),
                                       {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 2, 1, 0, 1, 0x30, 0, 0, 0, 5, 0x12, 0x30, 0x10, 0, 0, 1}),
         4, 5, {R, G, B, K, R, B, R, G, K, B, R, G, R, G, R}},
    };
}

// The list is built once and kept for the whole run, so the returned reference stays valid. An
// unknown name throws, which fails the test that asked for it.
const GoodFile& goodFile(const std::string& name)
{
    static const std::vector<GoodFile> files = goodFiles();
    for (const GoodFile& f : files)
        if (f.name == name)
            return f;
    throw std::logic_error("no fixture " + name);
}

}  // namespace

TEST(DibReader, EveryFormatReadsToTheRightPixels)
{
    for (const GoodFile& c : goodFiles()) {
        SCOPED_TRACE(c.name);
        CDib dib;
        ASSERT_TRUE(dib.LoadBmp(writeFile(c.bytes, QString::fromStdString(c.name))));
        const BITMAPINFOHEADER& bih = *dib.GetInfo();
        // Whatever header the file had (12, 16, 56, 64, 108 or 124 bytes), the held one has 40. A
        // positive height below also shows that top-down files were turned over.
        EXPECT_EQ(bih.biSize, 40u);
        EXPECT_EQ(bih.biBitCount, c.nBits);
        EXPECT_EQ(bih.biWidth, c.nWidth);
        EXPECT_EQ(bih.biHeight, int(c.expect.size()) / c.nWidth);
        EXPECT_TRUE(bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS);
        EXPECT_EQ(bih.biClrUsed, 0u);

        // The same bytes in memory give the same image.
        DibParts parts;
        ASSERT_TRUE(ReadBmpFile(c.bytes.data(), c.bytes.size(), parts));
        EXPECT_EQ(heldBytes(parts), heldBytes(dib));

        // Must come after the comparison of held bytes, since it changes the image in place.
        ASSERT_TRUE(dib.ConvertTo(24));
        EXPECT_EQ(Pixels24(dib), c.expect);
    }
}

TEST(DibReader, TablesAndMasksAsHeld)
{
    // An 8-bit file holds a full table whatever its biClrUsed; missing entries are black.
    CDib dib8;
    ASSERT_TRUE(dib8.LoadBmp(writeFile(goodFile("bits8_clrused2").bytes, "table8")));
    EXPECT_EQ(CDib::ColorTableEntries(*dib8.GetInfo(), true), 256u);
    EXPECT_EQ(dib8.GetColorTable()[1].rgbRed, 0x65);
    // The first entry missing from the file, one that a pixel refers to, and the last of the
    // table.
    for (int i : {2, 200, 255})
        EXPECT_EQ(std::memcmp(&dib8.GetColorTable()[i], "\0\0\0\0", 4), 0) << i;

    // Masks from a V4 header land in the three extra entries.
    CDib dib16;
    ASSERT_TRUE(dib16.LoadBmp(writeFile(goodFile("v4_565_top_down").bytes, "masks_v4")));
    EXPECT_EQ(dib16.GetInfo()->biCompression, DWORD(BI_BITFIELDS));
    // The masks are copied out as whole 32-bit values because the table is typed as colour
    // entries.
    DWORD masks[3];
    std::memcpy(masks, dib16.GetColorTable(), sizeof masks);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);

    // RLE becomes plain rows; top-down rows become bottom-up.
    CDib rle;
    ASSERT_TRUE(rle.LoadBmp(writeFile(goodFile("rle8_delta_eol_eob").bytes, "rle_plain")));
    EXPECT_EQ(rle.GetInfo()->biCompression, DWORD(BI_RGB));
    EXPECT_EQ(rle.GetInfo()->biSizeImage, 12u);
    // The stream sets three pixels of 1 and ends the line, then copies 2, 3, 1. The delta (0, 1)
    // keeps x at 3 and moves up one row, where a single 2 is set. Pixels that were passed over are
    // 0, and the bottom row comes first.
    const uint8_t expectRows[12] = {1, 1, 1, 0, 2, 3, 1, 0, 0, 0, 0, 2};
    EXPECT_EQ(std::memcmp(rle.GetBits(), expectRows, 12), 0);
}

TEST(DibReader, EveryTruncationIsRefused)
{
    for (const GoodFile& c : goodFiles()) {
        // Runs from no bytes up to one byte short, so a cut falls in each header field, the table
        // and the rows.
        for (size_t n = 0; n < c.bytes.size(); ++n) {
            SCOPED_TRACE(c.name + " cut to " + std::to_string(n));
            // An exact-size copy, so a read past its end shows under the sanitizer.
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + ptrdiff_t(n));
            DibParts parts;
            // The data pointer of an empty vector is unspecified, so null is passed explicitly
            // with size 0.
            EXPECT_FALSE(ReadBmpFile(cut.empty() ? nullptr : cut.data(), cut.size(), parts));
            // Through a file as well, at a few cuts: the reads are the same.
            if (n == c.bytes.size() - 1 || n == c.bytes.size() / 2) {
                CDib dib;
                EXPECT_FALSE(dib.LoadBmp(writeFile(cut, "truncated")));
                EXPECT_TRUE(dib.IsEmpty());
            }
        }
    }
}

TEST(DibReader, LyingFilesAreRefusedAndTheOldImageStays)
{
    // A good file of 70 bytes: 14 + 40 + two rows of 8, with the pixels at offset 54. Most cases
    // below spoil one or two of its fields.
    const Bytes base = bmpFile(info(40, 2, 2, 24, BI_RGB), cat({bgr({R, G}), bgr({B, K})}));
    // Returns a changed copy, so the cases don't affect each other. Offset 10 holds the pixel
    // offset, 14 the header size, 18 the width, 22 the height, 28 the depth and 30 the
    // compression.
    auto with = [&](size_t nAt, uint32_t v) {
        Bytes b = base;
        patch32(b, nAt, v);
        return b;
    };
    // The heads match the good RLE fixtures of 4 x 3 and 5 x 3 pixels, so a refusal comes from the
    // stream put behind them.
    const Bytes rle8Head = cat({info(40, 4, 3, 8, BI_RLE8, 4), quads({K, R, G, B})});
    const Bytes rle4Head = cat({info(40, 5, 3, 4, BI_RLE4, 4), quads({K, R, G, B})});
    // Sizes are chosen to strain the arithmetic: 40000 x 40000 at 24 bits needs 4,800,000,000
    // bytes, more than 32 bits can count, and a height of 0x80000000 has no positive counterpart
    // in 32 bits. In the streams, rle8_lines_past_image ends four lines in an image of three,
    // rle8_delta_off_row moves 5 to the right in a row of 4, and rle8_absolute_cut announces four
    // pixels but carries two.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"not_bm", with(0, 0x4241)},
        {"offbits_past_end", with(10, uint32_t(base.size() + 1))},
        {"offbits_inside_header", with(10, 30)},
        {"header_size_unknown", with(14, 14)},
        {"offbits_at_header_end", with(10, 14)},
        {"os2_huffman_not_masks", bmpFile(info(64, 1, 1, 16, 3), {0, 0, 0, 0})},
        {"header_size_past_offbits", with(14, 200)},
        {"width_zero", with(18, 0)},
        {"width_negative", with(18, uint32_t(-2))},
        {"height_zero", with(22, 0)},
        {"height_int_min", with(22, 0x80000000)},
        {"absurd_dimensions", [&] { Bytes b = with(18, 0x7FFFFFFF); patch32(b, 22, 0x7FFFFFFF); return b; }()},
        {"image_past_4gb", [&] { Bytes b = with(18, 40000); patch32(b, 22, 40000); return b; }()},
        {"rows_past_end", [&] { Bytes b = with(18, 3000); patch32(b, 22, 3000); return b; }()},
        {"depth_2", with(28, 2)},
        {"depth_0_jpeg", [&] { Bytes b = with(28, 0); patch32(b, 30, 4); return b; }()},
        {"rle8_at_24_bits", with(30, BI_RLE8)},
        {"bitfields_at_24_bits", with(30, BI_BITFIELDS)},
        {"compression_unknown", with(30, 7)},
        {"bitfields_masks_missing", bmpFile(info(40, 2, 1, 16, BI_BITFIELDS), {0, 0, 0, 0})},
        {"rle8_top_down", bmpFile(cat({info(40, 4, -3, 8, BI_RLE8, 4), quads({K, R, G, B})}), {0, 1})},
        {"rle8_run_below_image", bmpFile(rle8Head, {0, 2, 0, 3, 1, 1, 0, 1})},
        {"rle8_delta_off_row", bmpFile(rle8Head, {0, 2, 5, 0, 0, 1})},
        {"rle8_delta_below_image", bmpFile(rle8Head, {0, 0, 0, 2, 0, 3, 0, 1})},
        {"rle8_lines_past_image", bmpFile(rle8Head, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"rle8_pixels_past_image", bmpFile(rle8Head, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
        {"rle8_no_end_of_bitmap", bmpFile(rle8Head, {4, 1, 0, 0})},
        {"rle8_absolute_cut", bmpFile(rle8Head, {0, 4, 1, 2})},
        {"rle4_absolute_cut", bmpFile(rle4Head, {0, 6, 0x12, 0x12})},
    };

    CDib dib;
    ASSERT_TRUE(dib.LoadBmp(writeFile(base, "base")));
    const Bytes before = heldBytes(dib);
    // The addresses are kept as well as the contents, so a failed load that swapped in an equal
    // copy would be noticed too.
    const BITMAPINFOHEADER* pInfoBefore = dib.GetInfo();
    const uint8_t* pBitsBefore = dib.GetBits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DibParts parts;
        EXPECT_FALSE(ReadBmpFile(c.bytes.data(), c.bytes.size(), parts));
        EXPECT_FALSE(dib.LoadBmp(writeFile(c.bytes, c.name)));
        EXPECT_EQ(dib.GetInfo(), pInfoBefore);
        EXPECT_EQ(dib.GetBits(), pBitsBefore);
        EXPECT_EQ(heldBytes(dib), before);
    }
    EXPECT_FALSE(dib.LoadBmp(MakeTempDir() + "/missing.bmp"));
    EXPECT_EQ(heldBytes(dib), before);
}

TEST(DibReader, PackedBitmapsFromOutside)
{
    // A packed bitmap has no pixel offset, so the rows are found from the header size and the
    // colour count. In deep_image_with_table the two entries of a 24-bit image must be skipped to
    // reach the row. A 12-byte header can't state a count, so core_4bit_rows_apart carries all 16
    // entries; its byte 3F holds index 3, which is B, and index 15, which is G.
    const struct {
        const char* name;
        Bytes info;
        Bytes bits;  // empty: the rows follow the table
        int nBits;
        int nWidth;
        Colors expect;
    } cases[] = {
        {"v5_short_table_rows_follow", cat({info(124, 3, 1, 8, BI_RGB, 2), quads({R, G}), {1, 0, 1, 0}}), {}, 8, 3, {G, R, G}},
        {"header_of_64_bytes", cat({info(64, 1, 2, 24, BI_RGB), bgr({R}), bgr({B})}), {}, 24, 1, {B, R}},
        {"top_down_rows_apart", info(40, 1, -2, 24, BI_RGB), cat({bgr({R}), bgr({B})}), 24, 1, {R, B}},
        {"masks_behind_header", cat({info(40, 1, 1, 16, BI_BITFIELDS), dwords({0xF800, 0x07E0, 0x001F}), {0xE0, 0x07, 0, 0}}), {}, 16, 1, {G}},
        {"rle8_behind_table", cat({info(40, 2, 2, 8, BI_RLE8, 4), quads({K, R, G, B}), {2, 3, 0, 0, 1, 1, 0, 1}}), {}, 8, 2, {R, K, B, B}},
        {"core_4bit_rows_apart", cat({core(2, 1, 4), triples({K, R, G, B, K, K, K, K, K, K, K, K, K, K, K, G})}), {0x3F, 0, 0, 0}, 4, 2, {B, G}},
        {"deep_image_with_table", cat({info(40, 1, 1, 24, BI_RGB, 2), quads({K, K}), bgr({R})}), {}, 24, 1, {R}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        // A null pointer with size 0 says that the rows follow the table; otherwise they come from
        // the second block.
        ASSERT_TRUE(dib.CreateFromPackedDib(c.info.data(), c.info.size(), c.bits.empty() ? nullptr : c.bits.data(), c.bits.size()));
        EXPECT_EQ(dib.GetBitCount(), c.nBits);
        EXPECT_EQ(dib.GetWidth(), c.nWidth);
        ASSERT_TRUE(dib.ConvertTo(24));
        EXPECT_EQ(Pixels24(dib), c.expect);

        // Whatever is cut off is refused, and nothing past the cut is read.
        for (size_t n = 0; n < c.info.size(); ++n) {
            const Bytes cut(c.info.begin(), c.info.begin() + ptrdiff_t(n));
            const uint8_t* pCut = cut.empty() ? nullptr : cut.data();
            EXPECT_FALSE(dib.CreateFromPackedDib(pCut, cut.size(), c.bits.empty() ? nullptr : c.bits.data(), c.bits.size())) << n;
        }
        // With the rows in a block of their own, one byte too few there is refused as well,
        // although the header block is complete.
        if (!c.bits.empty()) {
            const Bytes cut(c.bits.begin(), c.bits.end() - 1);
            EXPECT_FALSE(dib.CreateFromPackedDib(c.info.data(), c.info.size(), cut.data(), cut.size()));
        }
    }
}

TEST(DibReader, LyingPackedBitmapsAreRefusedAndTheOldImageStays)
{
    const Bytes rows4 = {0, 0, 0, 0};
    // The size field itself is cut in size_field_only, which has three of its four bytes. A
    // biClrUsed of 0x40000000 gives a table of 2^32 bytes, a length that wraps to 0 in 32 bits. In
    // table_cut 40 bytes stand where 256 entries need 1024, and rle_past_its_rows sets a pixel
    // after ending two lines of a one-row image.
    const struct {
        const char* name;
        Bytes info;
        Bytes bits;
    } cases[] = {
        {"size_field_only", {40, 0, 0}, rows4},
        {"header_size_unknown", [&] { Bytes b = cat({info(40, 1, 1, 24, BI_RGB), rows4}); patch32(b, 0, 14); return b; }(), {}},
        {"table_cut", cat({info(40, 1, 1, 8, BI_RGB), Bytes(40, 0)}), rows4},
        {"masks_cut", info(40, 1, 1, 16, BI_BITFIELDS), rows4},
        {"huge_clrused_on_deep_image", cat({info(40, 1, 1, 24, BI_RGB, 0x40000000), rows4}), {}},
        {"rle_past_its_rows", cat({info(40, 2, 1, 8, BI_RLE8), Bytes(1024, 0), {0, 0, 0, 0, 1, 1, 0, 1}}), {}},
        {"absurd_width", cat({info(40, 0x7FFFFFFF, 1, 32, BI_RGB), rows4}), {}},
    };
    CDib dib;
    const Bytes good = cat({info(40, 1, 1, 24, BI_RGB), bgr({0x123456})});
    ASSERT_TRUE(dib.CreateFromPackedDib(good.data(), good.size(), nullptr, 0));
    const Bytes before = heldBytes(dib);
    const uint8_t* pBitsBefore = dib.GetBits();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(dib.CreateFromPackedDib(c.info.data(), c.info.size(), c.bits.empty() ? nullptr : c.bits.data(), c.bits.size()));
        EXPECT_EQ(dib.GetBits(), pBitsBefore);
        EXPECT_EQ(heldBytes(dib), before);
    }
    // A null header is refused even though the size claims 40 bytes and the rows are good.
    EXPECT_FALSE(dib.CreateFromPackedDib(nullptr, 40, rows4.data(), rows4.size()));
    EXPECT_EQ(heldBytes(dib), before);
}

TEST(DibReader, RleClaimingMoreThanItsDataCanFillIsRefused)
{
    // Two bytes of end-of-bitmap cannot stand for a picture of millions of
    // pixels; one end-of-line a row can, up to 4096 pixels a byte.
    const auto rle8 = [](int32_t w, int32_t h, const Bytes& data) {
        return bmpFile(cat({info(40, w, h, 8, BI_RLE8, 2), quads({K, R})}), data);
    };
    // Gives 256 ends of line and the end of bitmap, 514 bytes. For 8192 x 256 pixels that is 4080
    // pixels a byte, within the limit; for 32768 x 256 it is 16320.
    Bytes rowEnds;
    for (int y = 0; y < 256; ++y)
        rowEnds.insert(rowEnds.end(), {0, 0});
    rowEnds.insert(rowEnds.end(), {0, 1});
    // The 1000 x 1000 picture is read although it has 500000 pixels a byte, so the limit doesn't
    // apply to small pictures. The case of 2048 x 1024 has exactly as many pixels as
    // blank_rows_each_ended and is refused for its two bytes of data.
    const struct {
        const char* name;
        Bytes bytes;
        bool bRead;
    } cases[] = {
        {"small_blank_picture", rle8(1000, 1000, {0, 1}), true},
        {"blank_rows_each_ended", rle8(8192, 256, rowEnds), true},
        {"end_of_bitmap_for_2_megapixels", rle8(2048, 1024, {0, 1}), false},
        {"end_of_bitmap_for_1_6_gigapixels", rle8(40000, 40000, {0, 1}), false},
        {"rows_ended_but_too_wide", rle8(32768, 256, rowEnds), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DibParts parts;
        EXPECT_EQ(ReadBmpFile(c.bytes.data(), c.bytes.size(), parts), c.bRead);
        // The packed path of the clipboard and the plug-ins follows the same rule.
        const Bytes packed(c.bytes.begin() + 14, c.bytes.end());
        CDib dib;
        EXPECT_EQ(dib.CreateFromPackedDib(packed.data(), packed.size(), nullptr, 0), c.bRead);
    }
}

TEST(DibReader, PaddingFromOutsideIsCleared)
{
    // Junk after the last pixel of each row (stale memory from a plug-in) is
    // not carried into the held rows.
    const struct {
        const char* name;
        Bytes info;
        Bytes rows;
        Bytes expect;
    } cases[] = {
        {"bits24", info(40, 1, 2, 24, BI_RGB), {1, 2, 3, 0xAA, 4, 5, 6, 0xBB}, {1, 2, 3, 0, 4, 5, 6, 0}},
        {"bits1_last_byte", cat({info(40, 9, 1, 1, BI_RGB), quads({K, R})}), {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x80, 0, 0}},
        {"bits4_top_down", cat({info(40, 3, -1, 4, BI_RGB, 2), quads({K, R})}), {0x11, 0x1F, 0xEE, 0xEE}, {0x11, 0x10, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        ASSERT_TRUE(dib.CreateFromPackedDib(c.info.data(), c.info.size(), c.rows.data(), c.rows.size()));
        EXPECT_EQ(Bytes(dib.GetBits(), dib.GetBits() + dib.GetImageSize()), c.expect);
        DibParts parts;
        const Bytes file = bmpFile(c.info, c.rows);
        ASSERT_TRUE(ReadBmpFile(file.data(), file.size(), parts));
        // The parts hold a bare pixel pointer, so the length is taken from the expected bytes.
        EXPECT_EQ(Bytes(parts.pixels.get(), parts.pixels.get() + c.expect.size()), c.expect);
    }
}
