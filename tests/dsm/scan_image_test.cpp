// The packed bitmap built from scanner frames: pictures encoded the way SANE
// sends them, fed in awkward pieces, and read back through the program's own
// bitmap reader.
#include "scan_image.h"

#include "image/dib.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One SANE pass as a device would deliver it: the announced parameters and the byte stream that
// follows them. The two are stored apart so that a test can make them disagree, by resizing or
// lengthening the bytes while the parameters stay as announced.
struct Frame {
    SANE_Parameters params;
    std::vector<uint8_t> bytes;
};

// The test picture: distinct channels, both sides of the 1-bit threshold.
QRgb testPixel(int x, int y)
{
    // The masks keep each channel within 0 to 255, and the different factors keep the channels
    // apart, so a swapped channel or a shifted pixel shows up as a wrong value. Pixel 0,0 is (0,
    // 90, 200), which at one bit per channel becomes off, off, on.
    return qRgb((x * 37 + y * 11) & 0xFF, (x * 13 + y * 71 + 90) & 0xFF, (x * 59 + y * 5 + 200) & 0xFF);
}

// Gray frames carry the red channel as it is, not a weighted brightness. encodeFrame and
// expectedPixel both go through here, so the encoded and the expected gray cannot drift apart.
int grayOf(QRgb c)
{
    return qRed(c);
}

// Bytes of one SANE frame: padding behind the pixels and unused bits of the
// last byte are filled with junk that must not show.
Frame encodeFrame(SANE_Frame format, int nDepth, int nWidth, int nLines, int nExtraBytes, bool bLast = true,
                  const std::function<QRgb(int, int)>& pixel = testPixel)
{
    const int nChannels = format == SANE_FRAME_RGB ? 3 : 1;
    // Bits are rounded up to whole bytes: 17 gray pixels at depth 1 need 3 bytes, 3 RGB pixels at
    // depth 1 hold 9 bits and need 2, and 3 RGB pixels at depth 16 need 18.
    const int nNeeded = (nWidth * nChannels * nDepth + 7) / 8;
    Frame frame;
    // A negative nLines: that many lines of unknown length.
    frame.params = {format, bLast ? SANE_TRUE : SANE_FALSE, nNeeded + nExtraBytes, nWidth, nLines < 0 ? -1 : nLines,
                    nDepth};
    for (int y = 0; y < (nLines < 0 ? -nLines : nLines); ++y) {
        // Bytes behind nNeeded keep this 0xAA, so padding that leaks into the bitmap is visible as
        // nonzero bits.
        std::vector<uint8_t> line(size_t(nNeeded + nExtraBytes), 0xAA);
        // At depth 1 the pixel loop below just clears bits, so the used bytes must start with
        // every bit set. The unused low bits of the last byte stay 1 and serve as the junk.
        if (nDepth == 1)
            std::fill_n(line.begin(), nNeeded, 0xFF);
        for (int x = 0; x < nWidth; ++x) {
            const QRgb c = pixel(x, y);
            // Red stands first, so a SANE_FRAME_RED pass needs no branch of its own: with one
            // channel, values[0] is what gets written. RGB frames use all three in this order.
            int values[3] = {qRed(c), qGreen(c), qBlue(c)};
            if (format == SANE_FRAME_GRAY)
                values[0] = grayOf(c);
            else if (format == SANE_FRAME_GREEN)
                values[0] = qGreen(c);
            else if (format == SANE_FRAME_BLUE)
                values[0] = qBlue(c);
            for (int ch = 0; ch < nChannels; ++ch) {
                // Index of the sample within the line, with channels interleaved: green of pixel 2
                // in an RGB line is sample 7. It counts bits, bytes or 16-bit words, depending on
                // the depth.
                const int i = x * nChannels + ch;
                const int v = values[ch];
                if (nDepth == 1) {
                    // Gray: 1 is black. Colour: 1 is full intensity.
                    const bool bSet = format == SANE_FRAME_GRAY ? v < 128 : v >= 128;
                    // The most significant bit comes first: sample 10 lies in byte 1 under mask
                    // 0x20.
                    if (!bSet)
                        line[size_t(i / 8)] &= uint8_t(~(0x80 >> (i % 8)));
                } else if (nDepth == 8) {
                    line[size_t(i)] = uint8_t(v);
                } else {
                    // Multiplying by 257 repeats the byte in both halves, so 128 becomes 0x8080,
                    // and the XOR turns that into 0x80DA. The high byte is still v, which is what
                    // the 8-bit result is compared with.
                    const uint16_t w = uint16_t(v * 257 ^ 0x5A);  // the low byte must not matter
                    // The word is copied in the machine's own byte order, which is how SANE
                    // delivers 16-bit samples.
                    std::memcpy(&line[size_t(i) * 2], &w, 2);
                }
            }
        }
        frame.bytes.insert(frame.bytes.end(), line.begin(), line.end());
    }
    return frame;
}

// What the bitmap should show for the test picture.
uint32_t expectedPixel(SANE_Frame format, int nDepth, int x, int y)
{
    // The format here is how the finished picture looks, not that of a single pass, so three-pass
    // cases are looked up as SANE_FRAME_RGB.
    const QRgb c = testPixel(x, y);
    int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (format == SANE_FRAME_GRAY)
        r = g = b = grayOf(c);
    // The threshold has to match the one in encodeFrame. Pixel 0,0 in colour turns from (0, 90,
    // 200) into (0, 0, 255).
    if (nDepth == 1) {
        r = r >= 128 ? 255 : 0;
        g = g >= 128 ? 255 : 0;
        b = b >= 128 ? 255 : 0;
    }
    // Packed as 0x00RRGGBB, the layout in which the test compares it with the values from
    // Pixels24.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Feeds the frames in chunks of nChunk bytes (0: whole frames); the first error wins.
ScanError feed(CScanImage& image, const std::vector<Frame>& frames, size_t nChunk)
{
    // All frames go into the same image, since three colour passes build one picture. Each pass
    // runs BeginFrame, then Append until its bytes are used up, then EndFrame. The caller learns
    // which error came first, but not which of the three calls returned it.
    for (const Frame& frame : frames) {
        if (ScanError e = image.BeginFrame(frame.params); e != ScanError::None)
            return e;
        const size_t nStep = nChunk ? nChunk : std::max<size_t>(frame.bytes.size(), 1);
        for (size_t i = 0; i < frame.bytes.size(); i += nStep) {
            // The last chunk may be shorter: 20 bytes in steps of 7 arrive as 7, 7 and 6. A frame
            // without bytes skips this loop and goes straight to EndFrame.
            const size_t n = std::min(nStep, frame.bytes.size() - i);
            if (ScanError e = image.Append(frame.bytes.data() + i, n); e != ScanError::None)
                return e;
        }
        if (ScanError e = image.EndFrame(); e != ScanError::None)
            return e;
    }
    return ScanError::None;
}

struct GoodCase {
    std::string strName;
    std::vector<Frame> frames;
    int nWidth;
    // For frames of unknown length this is the number of whole lines that were sent.
    int nHeight;
    // Bits per pixel in the finished bitmap, which can differ from the depth of the scan: 16-bit
    // gray ends up as 8, and RGB as 24 at every depth.
    int nBitCount;
    SANE_Frame look;  // how the picture should look: gray or colour
    // Depth of the scanned samples. expectedPixel needs it because one-bit colour also ends up in
    // 24 bits but holds just 0 or 255 in each channel.
    int nDepth;
};

std::vector<GoodCase> goodCases()
{
    std::vector<GoodCase> cases;
    // These widths leave different remainders when rows are padded to four bytes. In 8-bit gray,
    // width 1 fills 4 bytes and width 5 fills 8; in line art, width 17 uses a single bit of its
    // third byte.
    for (int nWidth : {1, 3, 5, 17}) {
        for (int nDepth : {1, 8, 16}) {
            const std::string strSuffix = "_w" + std::to_string(nWidth) + "_d" + std::to_string(nDepth);
            cases.push_back({"gray" + strSuffix, {encodeFrame(SANE_FRAME_GRAY, nDepth, nWidth, 4, 0)}, nWidth, 4,
                             nDepth == 1 ? 1 : 8, SANE_FRAME_GRAY, nDepth});
            cases.push_back({"rgb" + strSuffix, {encodeFrame(SANE_FRAME_RGB, nDepth, nWidth, 3, 0)}, nWidth, 3, 24,
                             SANE_FRAME_RGB, nDepth});
        }
    }
    // Each line is 12 bytes long but holds 5 pixels, so the next line must be found by
    // bytes_per_line and not by the width.
    cases.push_back({"gray8_long_lines", {encodeFrame(SANE_FRAME_GRAY, 8, 5, 3, 7)}, 5, 3, 8, SANE_FRAME_GRAY, 8});
    cases.push_back({"lineart_long_lines", {encodeFrame(SANE_FRAME_GRAY, 1, 17, 3, 5)}, 17, 3, 1, SANE_FRAME_GRAY, 1});
    cases.push_back({"rgb16_long_lines", {encodeFrame(SANE_FRAME_RGB, 16, 3, 2, 3)}, 3, 2, 24, SANE_FRAME_RGB, 16});
    cases.push_back({"three_pass_rgb",
                     {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_GREEN, 8, 5, 3, 0, false),
                      encodeFrame(SANE_FRAME_BLUE, 8, 5, 3, 0, true)},
                     5, 3, 24, SANE_FRAME_RGB, 8});
    // The colours arrive in reverse, and the first pass has 8 bytes per line where the others have
    // 6. Passes must agree in width, depth and height, but not in line padding or order.
    cases.push_back({"three_pass_bgr_16",
                     {encodeFrame(SANE_FRAME_BLUE, 16, 3, 2, 2, false), encodeFrame(SANE_FRAME_GREEN, 16, 3, 2, 0, false),
                      encodeFrame(SANE_FRAME_RED, 16, 3, 2, 0, true)},
                     3, 2, 24, SANE_FRAME_RGB, 16});
    // No pass announces its height, so it has to come from the four lines that arrive, and the
    // later passes must match it.
    cases.push_back({"three_pass_unknown_length",
                     {encodeFrame(SANE_FRAME_GREEN, 8, 3, -4, 0, false), encodeFrame(SANE_FRAME_RED, 8, 3, -4, 0, false),
                      encodeFrame(SANE_FRAME_BLUE, 8, 3, -4, 0, true)},
                     3, 4, 24, SANE_FRAME_RGB, 8});
    // A hand scanner: length unknown, a partial line at the end that is dropped.
    Frame hand = encodeFrame(SANE_FRAME_GRAY, 8, 5, -6, 1);
    // Lines are 6 bytes long here, so these three bytes are half a line after the six whole ones.
    hand.bytes.insert(hand.bytes.end(), {1, 2, 3});
    cases.push_back({"unknown_length_partial_line_dropped", {hand}, 5, 6, 8, SANE_FRAME_GRAY, 8});
    // More than announced: the extra bytes are dropped.
    Frame extra = encodeFrame(SANE_FRAME_RGB, 8, 3, 2, 0);
    // The picture itself takes 18 bytes. Append must keep returning None for the 50 that follow,
    // because feed would report any error.
    extra.bytes.insert(extra.bytes.end(), 50, 0x11);
    cases.push_back({"bytes_past_the_last_line_ignored", {extra}, 3, 2, 24, SANE_FRAME_RGB, 8});
    return cases;
}

}  // namespace

TEST(ScanImageTest, FramesBecomeExactPackedBitmaps)
{
    for (const GoodCase& c : goodCases()) {
        // Single bytes split 16-bit samples in the middle, and steps of 7 run across line ends:
        // with 5-byte lines the first chunk holds one line and two bytes of the next.
        for (size_t nChunk : {size_t(0), size_t(1), size_t(7)}) {
            SCOPED_TRACE(c.strName + " chunk " + std::to_string(nChunk));
            CScanImage image(300);
            ASSERT_EQ(feed(image, c.frames, nChunk), ScanError::None);
            ASSERT_TRUE(image.IsComplete());
            // The block now belongs to the test, which frees it at the end of the round.
            HGLOBAL hBlock = image.TakeBlock();
            ASSERT_NE(hBlock, nullptr);
            EXPECT_EQ(image.TakeBlock(), nullptr) << "handed over once";

            const auto* pBlock = static_cast<const uint8_t*>(VlmGlobalLock(hBlock));
            const size_t nSize = VlmGlobalSize(hBlock);
            BITMAPINFOHEADER bih;
            std::memcpy(&bih, pBlock, sizeof bih);
            // The colour table has four bytes per entry, and its size decides where the rows
            // start: offset 48 for line art, 1064 for gray and 40 for colour.
            const unsigned nEntries = c.nBitCount == 1 ? 2 : c.nBitCount == 8 ? 256 : 0;
            // Rows are padded to a multiple of 32 bits: 17 pixels at 1 bit take 4 bytes, and 5
            // pixels at 24 bits take 16 instead of 15.
            const size_t nStride = size_t((c.nWidth * c.nBitCount + 31) / 32 * 4);
            EXPECT_EQ(bih.biSize, 40u);
            EXPECT_EQ(bih.biWidth, c.nWidth);
            // A positive height declares the rows bottom-up, as is usual for such bitmaps.
            EXPECT_EQ(bih.biHeight, c.nHeight);
            EXPECT_EQ(bih.biPlanes, 1);
            EXPECT_EQ(bih.biBitCount, c.nBitCount);
            EXPECT_EQ(bih.biCompression, DWORD(BI_RGB));
            EXPECT_EQ(bih.biSizeImage, nStride * size_t(c.nHeight));
            EXPECT_EQ(bih.biXPelsPerMeter, 11811);  // 300 dpi
            EXPECT_EQ(bih.biYPelsPerMeter, 11811);
            EXPECT_EQ(bih.biClrUsed, nEntries);
            EXPECT_EQ(bih.biClrImportant, 0u);
            // This must hold before the rows are read below, as those reads rely on the computed
            // layout. Four rows of 5 gray pixels give 40 + 1024 + 32 = 1096 bytes.
            ASSERT_EQ(nSize, 40 + 4 * nEntries + nStride * size_t(c.nHeight));

            // Every bit behind a row's last pixel is zero.
            const uint8_t* pRows = pBlock + 40 + 4 * nEntries;
            const size_t nUsedBits = size_t(c.nWidth) * size_t(c.nBitCount);
            for (int y = 0; y < c.nHeight; ++y) {
                const uint8_t* pRow = pRows + size_t(y) * nStride;
                // When the row ends inside a byte, the mask covers the bits behind the last pixel:
                // 17 used bits give byte 2 and mask 0x7F.
                if (nUsedBits % 8) {
                    EXPECT_EQ(pRow[nUsedBits / 8] & (0xFF >> (nUsedBits % 8)), 0) << "row " << y;
                }
                // Starts at the first byte that holds no pixel, which is byte 3 for 17 used bits.
                for (size_t i = (nUsedBits + 7) / 8; i < nStride; ++i)
                    EXPECT_EQ(pRow[i], 0) << "row " << y << " byte " << i;
            }

            CDib dib;
            ASSERT_TRUE(dib.CreateFromPackedDib(pBlock, nSize, nullptr, 0));
            // Bringing every case to 24 bits lets one comparison serve line art, gray and colour,
            // and takes the colour table into account.
            ASSERT_TRUE(dib.ConvertTo(24));
            const std::vector<uint32_t> pixels = Pixels24(dib);
            ASSERT_EQ(pixels.size(), size_t(c.nWidth) * size_t(c.nHeight));
            for (int y = 0; y < c.nHeight; ++y) {
                for (int x = 0; x < c.nWidth; ++x)
                    EXPECT_EQ(pixels[size_t(y * c.nWidth + x)], expectedPixel(c.look, c.nDepth, x, y))
                        << "pixel " << x << "," << y;
            }
            VlmGlobalFree(hBlock);
        }
    }
}

// Line art with the bits given by hand: bit 1 is black, most significant first.
TEST(ScanImageTest, LineArtBitsKeepTheirMeaning)
{
    CScanImage image(0);
    const SANE_Parameters p{SANE_FRAME_GRAY, SANE_TRUE, 1, 3, 1, 1};
    // In binary 0101 1111: the first three bits are the pixels, and the five set bits behind them
    // must be cleared.
    const uint8_t byte = 0x5F;  // pixels: white, black, white; the rest junk
    ASSERT_EQ(image.BeginFrame(p), ScanError::None);
    ASSERT_EQ(image.Append(&byte, 1), ScanError::None);
    ASSERT_EQ(image.EndFrame(), ScanError::None);
    HGLOBAL hBlock = image.TakeBlock();
    ASSERT_NE(hBlock, nullptr);
    const auto* pBlock = static_cast<const uint8_t*>(VlmGlobalLock(hBlock));
    // Entry 0 is white and entry 1 is black, so the scanner's bits can be kept without inverting
    // them.
    const uint8_t table[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(pBlock + 40, table, 8), 0);
    // Of 0x5F just the black middle pixel is left, as 0100 0000. The row starts at 48, behind the
    // 40-byte header and the two table entries.
    EXPECT_EQ(pBlock[48], 0x40);
    EXPECT_EQ(pBlock[49] | pBlock[50] | pBlock[51], 0);
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, pBlock, sizeof bih);
    EXPECT_EQ(bih.biXPelsPerMeter, 0) << "no resolution known";
    VlmGlobalFree(hBlock);
}

TEST(ScanImageTest, PelsPerMeterRoundsToNearest)
{
    // The values are dpi divided by 0.0254: 25 gives 984.25 and rounds down, 72 gives 2834.6 and
    // rounds up. A negative resolution counts as unknown and gives 0.
    const struct {
        int nDpi;
        LONG nPels;
    } cases[] = {{25, 984}, {72, 2835}, {96, 3780}, {600, 23622}, {-5, 0}};
    for (const auto& c : cases) {
        CScanImage image(c.nDpi);
        const uint8_t byte = 0;
        ASSERT_EQ(image.BeginFrame({SANE_FRAME_GRAY, SANE_TRUE, 1, 1, 1, 8}), ScanError::None);
        ASSERT_EQ(image.Append(&byte, 1), ScanError::None);
        ASSERT_EQ(image.EndFrame(), ScanError::None);
        HGLOBAL hBlock = image.TakeBlock();
        ASSERT_NE(hBlock, nullptr);
        BITMAPINFOHEADER bih;
        std::memcpy(&bih, VlmGlobalLock(hBlock), sizeof bih);
        EXPECT_EQ(bih.biXPelsPerMeter, c.nPels) << c.nDpi << " dpi";
        VlmGlobalFree(hBlock);
    }
}

TEST(ScanImageTest, RefusesWhatItCannotTrust)
{
    // Takes the parameters by value, so every case starts from the same valid set. The frame has
    // no bytes, so its error has to come from BeginFrame or EndFrame and cannot come from Append.
    auto with = [](SANE_Parameters p, const std::function<void(SANE_Parameters&)>& change) {
        change(p);
        return Frame{p, {}};
    };
    // Ten bytes per line for ten 8-bit pixels, four lines. The cases below break this narrowly:
    // RGB would need 30 bytes and gets 29, line art would need 2 and gets 1, while at depth 4 the
    // line is long enough and just the depth is refused.
    const SANE_Parameters gray{SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 4, 8};
    Frame shortFrame = encodeFrame(SANE_FRAME_GRAY, 8, 10, 4, 0);
    shortFrame.bytes.resize(35);  // three lines and a half of four
    Frame emptyHand = encodeFrame(SANE_FRAME_GRAY, 8, 10, -1, 0);
    // An incomplete last line is dropped when the length is unknown, but here that leaves no line
    // at all, which counts as ended early.
    emptyHand.bytes.resize(9);  // not one whole line

    const struct {
        const char* pszName;
        std::vector<Frame> frames;
        // FramesDisagree stands for passes that differ in width, depth or height, or repeat a
        // colour. FrameSequence stands for a last pass that leaves colours missing, or a gray
        // frame after a colour.
        ScanError nExpected;
    } cases[] = {
        {"zero_width", {with(gray, [](auto& p) { p.pixels_per_line = 0; })}, ScanError::BadParameters},
        {"negative_width", {with(gray, [](auto& p) { p.pixels_per_line = -3; })}, ScanError::BadParameters},
        {"zero_lines", {with(gray, [](auto& p) { p.lines = 0; })}, ScanError::BadParameters},
        {"lines_minus_two", {with(gray, [](auto& p) { p.lines = -2; })}, ScanError::BadParameters},
        {"depth_4", {with(gray, [](auto& p) { p.depth = 4; })}, ScanError::BadParameters},
        {"depth_0", {with(gray, [](auto& p) { p.depth = 0; })}, ScanError::BadParameters},
        {"unknown_format", {with(gray, [](auto& p) { p.format = SANE_Frame(7); })}, ScanError::BadParameters},
        // Written by a device's C code: a value the enum cannot hold.
        {"format_outside_the_enum",
         {with(gray, [](auto& p) { const int n = 64256; std::memcpy(&p.format, &n, sizeof n); })},
         ScanError::BadParameters},
        {"line_shorter_than_pixels", {with(gray, [](auto& p) { p.bytes_per_line = 9; })}, ScanError::BadParameters},
        {"rgb_line_shorter_than_pixels",
         {with(gray, [](auto& p) { p.format = SANE_FRAME_RGB; p.bytes_per_line = 29; })}, ScanError::BadParameters},
        {"lineart_line_shorter", {with(gray, [](auto& p) { p.depth = 1; p.bytes_per_line = 1; })},
         ScanError::BadParameters},
        {"zero_bytes_per_line", {with(gray, [](auto& p) { p.bytes_per_line = 0; })}, ScanError::BadParameters},
        {"absurd_bytes_per_line", {with(gray, [](auto& p) { p.bytes_per_line = 0x7FFFFFFF; })},
         ScanError::BadParameters},
        {"width_over_65535", {with(gray, [](auto& p) { p.pixels_per_line = 65536; p.bytes_per_line = 65536; })},
         ScanError::BadParameters},
        {"height_over_65535", {with(gray, [](auto& p) { p.lines = 65536; })}, ScanError::BadParameters},
        {"block_over_2_gib",
         {with(gray, [](auto& p) {
             // Width and height are both at the largest allowed value, so the refusal comes from
             // the product: rows of 196608 bytes times 65535 are about 12 GiB, more than 32 bits
             // can hold. Hence TooLarge and not BadParameters.
             p.format = SANE_FRAME_RGB;
             p.pixels_per_line = 65535;
             p.bytes_per_line = 3 * 65535;
             p.lines = 65535;
         })},
         ScanError::TooLarge},
        {"stopped_early", {shortFrame}, ScanError::EndedEarly},
        {"unknown_length_without_a_line", {emptyHand}, ScanError::EndedEarly},
        {"colour_frames_of_other_widths",
         {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_GREEN, 8, 6, 3, 0, false)},
         ScanError::FramesDisagree},
        {"colour_frames_of_other_depths",
         {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_GREEN, 16, 5, 3, 0, false)},
         ScanError::FramesDisagree},
        {"colour_frames_of_other_heights",
         {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_GREEN, 8, 5, 4, 0, false)},
         ScanError::FramesDisagree},
        {"unknown_length_colours_of_other_lengths",
         {encodeFrame(SANE_FRAME_RED, 8, 5, -3, 0, false), encodeFrame(SANE_FRAME_GREEN, 8, 5, -4, 0, false)},
         ScanError::FramesDisagree},
        {"same_colour_twice",
         {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false)},
         ScanError::FramesDisagree},
        {"last_frame_with_colours_missing",
         {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_GREEN, 8, 5, 3, 0, true)},
         ScanError::FrameSequence},
        {"gray_after_a_colour",
         {encodeFrame(SANE_FRAME_RED, 8, 5, 3, 0, false), encodeFrame(SANE_FRAME_GRAY, 8, 5, 3, 0, true)},
         ScanError::FrameSequence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScanImage image(100);
        // Steps of 4 do not divide the 10-byte lines evenly, so the short frames also end in the
        // middle of a line.
        EXPECT_EQ(feed(image, c.frames, 4), c.nExpected);
        EXPECT_FALSE(image.IsComplete());
        EXPECT_EQ(image.TakeBlock(), nullptr) << "no half picture is handed over";
    }
}

// A hand scanner that never stops is cut off at the block limit, before memory runs out.
TEST(ScanImageTest, UnknownLengthStopsAtTheLimit)
{
    // Header 40 + table 1024, rows of 12 bytes: 100 rows fit in 2264 bytes.
    CScanImage image(100, 40 + 1024 + 12 * 100);
    ASSERT_EQ(image.BeginFrame({SANE_FRAME_GRAY, SANE_TRUE, 10, 10, -1, 8}), ScanError::None);
    const std::vector<uint8_t> line(10, 0x80);
    ScanError e = ScanError::None;
    int nLines = 0;
    // The bound of 1000 ends the loop with a failed check, instead of running on, if the limit
    // never takes effect.
    while (e == ScanError::None && nLines < 1000) {
        e = image.Append(line.data(), line.size());
        ++nLines;
    }
    EXPECT_EQ(e, ScanError::TooLarge);
    // The refused call is counted too: 100 lines are accepted and the 101st fails.
    EXPECT_EQ(nLines, 101);

    CScanImage known(100, 40 + 1024 + 12 * 100);
    // With a known height the size is checked before any data arrives. 100 rows fill the limit
    // exactly and are still accepted.
    EXPECT_EQ(known.BeginFrame({SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 100, 8}), ScanError::None);
    CScanImage tooMany(100, 40 + 1024 + 12 * 100);
    // One more row would need 2276 bytes against 2264.
    EXPECT_EQ(tooMany.BeginFrame({SANE_FRAME_GRAY, SANE_TRUE, 10, 10, 101, 8}), ScanError::TooLarge);
}

namespace {

// Found by fuzzing: the rows were allocated and zeroed for every announced
// line before any arrived. They now grow with the lines that come.
TEST(ScanImageTest, ADeviceThatAnnouncesMuchAndSendsLittleCostsLittle)
{
    // Declared before the image, so that it is already in place when the image makes its first
    // allocation.
    CLargestAllocation allocations;
    CScanImage image(300);
    // bytes_per_line, pixels_per_line, lines, depth: 900 MB of 8-bit gray announced.
    const SANE_Parameters huge{SANE_FRAME_GRAY, SANE_TRUE, 30000, 30000, 30000, 8};
    // The announcement is within the limits and has to be accepted, so the saving must come from
    // when memory is taken, not from a refusal.
    ASSERT_EQ(image.BeginFrame(huge), ScanError::None);
    const std::vector<uint8_t> line(30000, 0x80);
    ASSERT_EQ(image.Append(line.data(), line.size()), ScanError::None);
    EXPECT_EQ(image.EndFrame(), ScanError::EndedEarly);
    // The bound is about 210 million bytes: far below the 900 million announced, yet generous for
    // the one 30000-byte row that arrived.
    EXPECT_LT(allocations.Largest(), size_t(200) << 20);
}

}  // namespace
