/*
 * Checks the JPEG codec by making pictures from formulas, compressing and decoding them through
 * memory files or the disk, and comparing pixels, stream bytes, messages and progress notices.
 * Where exact results matter, the same work is done by calling libjpeg directly and the two are
 * compared. A codec works on the image last given to SetImage, so one codec can save one picture
 * and then load into another; SetImage also drops the notice receiver, which has to be set again
 * afterwards. The limits on pixel and library memory outlast a single call, so tests put them back
 * after use.
 */
#include "codec/jpeg_codec.h"
#include "image/dib.h"
#include "platform/file.h"
#include "platform/mem_file.h"
#include "resources/string_table.h"
#include "library_jpeg.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The message number and the entry value only have to come back unchanged in each notice.
constexpr UINT kNotifyMsg = WM_USER + 5;
constexpr LPARAM kEntry = 0x5A5A;

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<int, 3>;  // bytes 0, 1, 2 as stored

// A 24-bit image whose pixel (x, y), counted from the top, is fn(x, y) in stored order.
void makeImage(CDib& dib, int w, int h, const std::function<Pixel(int, int)>& fn)
{
    // ASSERT needs a function returning void, so the image is an output parameter. A failed
    // allocation or Attach ends this helper but not the calling test.
    const BITMAPINFOHEADER bih = MakeInfoHeader(w, h, 24);
    const uint64_t nStride = CDib::RowStride(w, 24);
    PixelBlock pixels = AllocPixelBlock(nStride * h);
    ASSERT_TRUE(pixels);
    // Clears the padding too, since the loop below writes only the three bytes of each pixel. A
    // row of 35 pixels has 105 bytes and is padded to 108.
    std::memset(pixels.get(), 0, nStride * h);
    // The block is moved into the image, so from here on pixels are reached through
    // GetPixelAddress and not through the local pointer.
    ASSERT_TRUE(dib.Attach(bih, std::move(pixels)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = fn(x, y);
            uint8_t* q = dib.GetPixelAddress(x, y);
            q[0] = uint8_t(p[0]);
            q[1] = uint8_t(p[1]);
            q[2] = uint8_t(p[2]);
        }
}

// Gentle slopes lose little in compression. Up to 39 x 41 the values stay within a byte: at most
// 40 + 4 * 38 = 192 and 60 + 3 * 40 = 180, at least 200 - 76 - 40 = 84. In much larger pictures
// they wrap when makeImage stores them, so those tests do not compare colours.
Pixel smooth(int x, int y)
{
    return {40 + 4 * x, 60 + 3 * y, 200 - 2 * x - y};
}

// Deterministic noise: compresses to well over one 4096-byte buffer.
Pixel noise(int x, int y)
{
    // Unsigned arithmetic wraps by definition, so the same pixel gets the same value on every run
    // and streams made from it can be compared byte for byte.
    uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    v = v * 1103515245u + 12345u;
    return {int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)};
}

Pixel pixelAt(const CDib& dib, int x, int y)
{
    const uint8_t* p = dib.GetPixelAddress(x, y);
    return {p[0], p[1], p[2]};
}

Bytes contents(const CMemFile& file)
{
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A failed compression is reported with EXPECT, since the function returns a value; the caller
// then still gets whatever bytes were written.
Bytes compressToMemory(CDib& dib, const JpegParams& params, bool bSwap)
{
    CJpegCodec codec;
    codec.SetImage(&dib);
    CMemFile file;
    EXPECT_TRUE(codec.Compress(file, params, bSwap));
    return contents(file);
}

// With pCodec given, dib is not used: the caller must have set the target image on that codec.
// This form is for tests that question the codec after decoding, for example about GetLibraryRows.
bool decodeFromMemory(const Bytes& stream, CDib& dib, bool bSwap, CJpegCodec* pCodec = nullptr)
{
    CJpegCodec local;
    CJpegCodec& codec = pCodec ? *pCodec : local;
    if (!pCodec)
        codec.SetImage(&dib);
    CMemFile file;
    file.Write(stream.data(), unsigned(stream.size()));
    // Writing leaves the position at the end, where the decoder would find no data.
    file.SeekToBegin();
    return codec.Decode(file, bSwap);
}

Bytes readFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

void writeFile(const QString& strPath, const Bytes& data)
{
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
}

// The frame header of a stream, read from its markers.
struct FrameInfo {
    // Stays 0 when no frame header is found. Tests that patch bytes at nOffset check this first,
    // because the offset would then be 0 too.
    int nSofMarker = 0;
    int nOffset = 0;  // of the SOF marker
    int nHeight = 0;
    int nWidth = 0;
    std::vector<std::array<int, 2>> sampling;  // h, v per component
};

FrameInfo readFrame(const Bytes& s)
{
    FrameInfo info;
    // Skips the two bytes of the start marker; from there each segment begins with FF, its marker
    // and a two-byte length.
    size_t i = 2;
    while (i + 4 <= s.size() && s[i] == 0xFF) {
        const int nMarker = s[i + 1];
        const size_t nLength = size_t(s[i + 2]) << 8 | s[i + 3];
        // Accepts baseline, extended sequential and progressive frames. After the marker come
        // length (+2), precision (+4), height (+5), width (+7) and component count (+9), so ten
        // bytes must be present.
        if (nMarker >= 0xC0 && nMarker <= 0xC2 && i + 10 <= s.size()) {
            info.nSofMarker = nMarker;
            info.nOffset = int(i);
            info.nHeight = s[i + 5] << 8 | s[i + 6];
            info.nWidth = s[i + 7] << 8 | s[i + 8];
            // Each component takes three bytes, with the sampling factors in the second: 0x22
            // gives {2, 2}. The bound stops the loop when a damaged count points past the stream.
            for (int c = 0; c < s[i + 9] && i + 12 + 3 * c < s.size(); ++c)
                info.sampling.push_back({s[i + 11 + 3 * c] >> 4, s[i + 11 + 3 * c] & 15});
            return info;
        }
        // The length counts its own two bytes but not the marker's. A segment at offset 2 with
        // length 16 is therefore followed by the next one at 20.
        i += 2 + nLength;
    }
    return info;
}

// Memory that cannot grow past nLimit bytes, like a full disk.
class CLimitedMemFile : public CMemFile {
public:
    explicit CLimitedMemFile(size_t nLimit) : CMemFile(1024), m_nLimit(nLimit) {}

protected:
    // nBytes is the whole size wanted, not the increase. Returning null is how growth fails, which
    // the tests see as a diskFull file error or as a false result, depending on when it happens.
    uint8_t* Realloc(uint8_t* lpMem, size_t nBytes) override
    {
        return nBytes > m_nLimit ? nullptr : CMemFile::Realloc(lpMem, nBytes);
    }

private:
    size_t m_nLimit;
};

// Records how the codec calls the file.
class CCountingMemFile : public CMemFile {
public:
    // The call is recorded before it can fail, so the size of m_reads is the 1-based number of the
    // current call. With m_nFailReadsFrom at 2 the first read is served and all later ones throw.
    unsigned Read(void* pBuf, unsigned nCount) override
    {
        m_reads.push_back(nCount);
        return m_nFailReadsFrom && m_reads.size() >= m_nFailReadsFrom ? ThrowRead() : CMemFile::Read(pBuf, nCount);
    }
    void Write(const void* pBuf, unsigned nCount) override
    {
        m_writes.push_back(nCount);
        CMemFile::Write(pBuf, nCount);
    }
    std::vector<unsigned> m_reads, m_writes;
    size_t m_nFailReadsFrom = 0;  // 1-based read call that starts failing; 0 never

private:
    // Returns no value; the return type only lets the call stand as one arm of the conditional in
    // Read.
    unsigned ThrowRead() { ThrowError(CFileException::hardIO); }
};

// The values are quality, horizontal and vertical factor of the first component, progressive and
// grayscale. Between them the sets cover 4:2:0, 4:4:4 and 4:2:2 sampling, both stream kinds and
// gray.
const JpegParams kParamSets[] = {
    {85, 2, 2, 0, 0}, {85, 1, 1, 0, 0}, {85, 2, 2, 1, 0}, {85, 2, 2, 0, 1}, {50, 2, 1, 0, 0},
};

std::string name(const JpegParams& p)
{
    return "q" + std::to_string(p.quality) + " " + std::to_string(p.horizontal) + "x" +
           std::to_string(p.vertical) + (p.progressive ? " progressive" : "") + (p.grayscale ? " gray" : "");
}

}  // namespace

TEST(JpegCodec, RoundTripsOverParametersAndOddSizes)
{
    // None of the sizes is a multiple of 8 or 16, so the blocks at the right and bottom edges are
    // only partly filled. Each width also leaves padding in the row: 3 bytes for 35 and 39 pixels,
    // 1 for a single pixel.
    const std::array<int, 2> sizes[] = {{35, 39}, {39, 41}, {1, 1}};
    for (const JpegParams& params : kParamSets)
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(name(params) + " " + std::to_string(w) + "x" + std::to_string(h));
            CDib source;
            makeImage(source, w, h, smooth);
            const Bytes stream = compressToMemory(source, params, true);

            const FrameInfo frame = readFrame(stream);
            EXPECT_EQ(frame.nSofMarker, params.progressive ? 0xC2 : 0xC0);
            EXPECT_EQ(frame.nWidth, w);
            EXPECT_EQ(frame.nHeight, h);
            ASSERT_EQ(frame.sampling.size(), params.grayscale ? 1u : 3u);
            // The asked factors go to the first component, in gray streams as well. The two colour
            // components stay at 1x1, so 2x2 halves the colour resolution both ways.
            EXPECT_EQ(frame.sampling[0], (std::array<int, 2>{params.horizontal, params.vertical}));
            for (size_t c = 1; c < frame.sampling.size(); ++c)
                EXPECT_EQ(frame.sampling[c], (std::array<int, 2>{1, 1}));

            CDib decoded;
            ASSERT_TRUE(decodeFromMemory(stream, decoded, true));
            // The decoder has to write a plain 40-byte header with the optional fields at zero,
            // whatever the stream was compressed with.
            const BITMAPINFOHEADER& bih = *decoded.GetInfo();
            EXPECT_EQ(bih.biSize, 40u);
            EXPECT_EQ(bih.biWidth, w);
            EXPECT_EQ(bih.biHeight, h);
            EXPECT_EQ(bih.biPlanes, 1);
            EXPECT_EQ(bih.biBitCount, 24);
            EXPECT_EQ(bih.biCompression, BI_RGB);
            EXPECT_EQ(bih.biSizeImage, 0u);
            EXPECT_EQ(bih.biXPelsPerMeter, 0);
            EXPECT_EQ(bih.biYPelsPerMeter, 0);
            EXPECT_EQ(bih.biClrUsed, 0u);
            // Padding bytes must be zero and not left over from memory, since other tests compare
            // whole pixel blocks with memcmp.
            for (int y = 0; y < h; ++y)
                for (uint64_t i = uint64_t(w) * 3; i < decoded.GetStride(); ++i)
                    EXPECT_EQ(decoded.GetPixelAddress(0, y)[i], 0) << "padding of row " << y;

            int nMaxError = 0;
            double fTotalError = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Pixel s = pixelAt(source, x, y), d = pixelAt(decoded, x, y);
                    Pixel expected = s;
                    if (params.grayscale) {
                        EXPECT_TRUE(d[0] == d[1] && d[1] == d[2]) << x << "," << y;
                        // Byte 0 is blue, so it takes the smallest weight. For the first pixel
                        // {40, 60, 200} this is 4.56 + 35.22 + 59.8 + 0.5, cut to 100.
                        const int luma = int(0.114 * s[0] + 0.587 * s[1] + 0.299 * s[2] + 0.5);
                        expected = {luma, luma, luma};
                    }
                    for (int c = 0; c < 3; ++c) {
                        nMaxError = std::max(nMaxError, std::abs(d[c] - expected[c]));
                        fTotalError += std::abs(d[c] - expected[c]);
                    }
                }
            // Two limits work together: the first catches a single badly wrong sample, the second
            // a small shift over the whole picture that the first would let through.
            EXPECT_LE(nMaxError, 12);
            EXPECT_LE(fTotalError / (3.0 * w * h), 3.0);
        }
}

TEST(JpegCodec, QualityOutsideTheRangeIsClamped)
{
    CDib source;
    makeImage(source, 35, 39, noise);
    // The quality determines the quantisation tables, which are written into the stream, so equal
    // bytes mean that 0 was treated as 1 and, below, 150 as 100.
    EXPECT_EQ(compressToMemory(source, {0, 2, 2, 0, 0}, true), compressToMemory(source, {1, 2, 2, 0, 0}, true));
    EXPECT_EQ(compressToMemory(source, {150, 2, 2, 0, 0}, true), compressToMemory(source, {100, 2, 2, 0, 0}, true));
}

TEST(JpegCodec, SwapFlagsPlaceColours)
{
    struct Case {
        bool bCompressSwap, bDecodeSwap, bStaysBlue;
    };
    // Equal flags cancel out and blue stays in byte 0; with only one of them set, red and blue
    // change places once. A single flat colour at 1x1 sampling keeps compression from blurring the
    // answer.
    const Case cases[] = {{true, true, true}, {false, false, true}, {true, false, false}, {false, true, false}};
    CDib source;
    makeImage(source, 16, 16, [](int, int) { return Pixel{255, 0, 0}; });  // blue
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bCompressSwap) + "/" + std::to_string(c.bDecodeSwap));
        CDib decoded;
        ASSERT_TRUE(decodeFromMemory(compressToMemory(source, {85, 1, 1, 0, 0}, c.bCompressSwap), decoded,
                                     c.bDecodeSwap));
        const Pixel p = pixelAt(decoded, 8, 8);
        EXPECT_LE(p[1], 8);
        // Allows 8 levels of loss at either end of the range, 255 - 8 = 247 for the full channel.
        EXPECT_GE(c.bStaysBlue ? p[0] : p[2], 247);
        EXPECT_LE(c.bStaysBlue ? p[2] : p[0], 8);
    }
}

// Saving hands the library the image's own rows; the file must be exactly what
// exchanging red and blue into a copy and compressing that would give.
TEST(JpegCodec, SavedBytesEqualTheCopyAndSwapPath)
{
    const QString strPath = MakeTempDir() + "/saved.jpg";
    for (const JpegParams& params : kParamSets) {
        SCOPED_TRACE(name(params));
        CDib source, swapped;
        makeImage(source, 128, 96, noise);
        // The second image holds the same noise with bytes 0 and 2 exchanged. It is compressed
        // below without the swap flag, so the library sees the same colours by another route.
        makeImage(swapped, 128, 96, [](int x, int y) {
            const Pixel p = noise(x, y);
            return Pixel{p[2], p[1], p[0]};
        });
        CJpegCodec codec;
        codec.SetImage(&source);
        ASSERT_TRUE(codec.CompressToFile(strPath, params));
        const Bytes saved = readFile(strPath);
        // More than one 4096-byte buffer must be filled, otherwise the comparison would not cover
        // the flush between buffers.
        EXPECT_GT(saved.size(), 4096u);
        EXPECT_EQ(saved, compressToMemory(swapped, params, false));

        // What the preview decodes from memory equals what opening the file gives.
        CDib fromFile, fromMemory;
        codec.SetImage(&fromFile);
        ASSERT_TRUE(codec.DecodeFile(strPath));
        // The swap flag is true both ways, which matches what CompressToFile and DecodeFile do
        // without taking a flag.
        ASSERT_TRUE(decodeFromMemory(compressToMemory(source, params, true), fromMemory, true));
        EXPECT_EQ(0, std::memcmp(fromFile.GetBits(), fromMemory.GetBits(), fromFile.GetImageSize()));
    }
}

TEST(JpegCodec, StreamsMoveWholeBuffers)
{
    CDib source;
    makeImage(source, 160, 160, noise);
    CJpegCodec codec;
    codec.SetImage(&source);
    CCountingMemFile file;
    ASSERT_TRUE(codec.Compress(file, {}, true));
    const size_t nLength = file.GetLength();
    ASSERT_GT(nLength, 3 * 4096u);
    // The division rounds up. A stream of 13000 bytes needs (13000 + 4095) / 4096 = 4 writes:
    // three full ones, 12288 bytes, and a last one of 712. An exact multiple must not cause an
    // extra empty write.
    ASSERT_EQ(file.m_writes.size(), (nLength + 4095) / 4096);
    for (size_t i = 0; i + 1 < file.m_writes.size(); ++i)
        EXPECT_EQ(file.m_writes[i], 4096u);

    file.SeekToBegin();
    CDib decoded;
    codec.SetImage(&decoded);
    ASSERT_TRUE(codec.Decode(file, true));
    // Only a lower bound, because the decoder may ask once more at the end of the file.
    EXPECT_GE(file.m_reads.size(), (nLength + 4095) / 4096);
    // What is recorded is the count asked for, so the last read shows 4096 as well, though fewer
    // bytes are left.
    for (unsigned n : file.m_reads)
        EXPECT_EQ(n, 4096u);
}

TEST(JpegCodec, NoticesComeAtTheRuleRowsInBothDirections)
{
    struct Case {
        const char* name;
        int nHeight;
        UINT nSteps;
        bool bTargetCleared;  // SetImage after SetNotify
        std::vector<int> rows;
    };
    // With q = nHeight / nSteps in whole numbers, the first notice comes at row q + 1 and the
    // others q + 2 apart. 480 / 8 = 60 gives 61, 123 and so on to 433, as 495 is past the end; 10
    // / 8 = 1 gives 2, 5, 8; 5 / 8 = 0 gives 1, 3. Zero steps behaves like q = 0 and must not
    // divide.
    const Case cases[] = {
        {"480 rows", 480, 8, false, {61, 123, 185, 247, 309, 371, 433}},
        {"10 rows", 10, 8, false, {2, 5, 8}},
        {"5 rows", 5, 8, false, {1, 3}},
        {"steps 0", 10, 0, false, {1, 3, 5, 7, 9}},
        {"no receiver", 480, 8, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDib source, decoded;
        makeImage(source, 4, c.nHeight, smooth);
        CRecordingReceiver receiver;
        CJpegCodec codec;
        // This first registration is dropped by the SetImage that follows. The last case leaves it
        // so and expects no notices; the others register again after each SetImage.
        codec.SetNotify(&receiver, kNotifyMsg, c.nSteps, kEntry);
        codec.SetImage(&source);
        if (!c.bTargetCleared)
            codec.SetNotify(&receiver, kNotifyMsg, c.nSteps, kEntry);
        CMemFile file;
        ASSERT_TRUE(codec.Compress(file, {}, true));
        codec.SetImage(&decoded);
        if (!c.bTargetCleared)
            codec.SetNotify(&receiver, kNotifyMsg, c.nSteps, kEntry);
        file.SeekToBegin();
        ASSERT_TRUE(codec.Decode(file, true));

        // Compression and decoding must each report the same rows, so the list is expected twice
        // in a row.
        std::vector<int> expected = c.rows;
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        std::vector<int> rows;
        for (const auto& notice : receiver.m_notices) {
            EXPECT_EQ(notice.nMsg, kNotifyMsg);
            EXPECT_EQ(notice.lParam, kEntry);
            // The high 16 bits of wParam carry the picture's height and the low 16 the row.
            EXPECT_EQ(notice.wParam >> 16, WPARAM(c.nHeight));
            rows.push_back(int(notice.wParam & 0xFFFF));
        }
        EXPECT_EQ(rows, expected);
    }
}

namespace {
class CThreadCheckingReceiver : public CRecordingReceiver {
public:
    // Compares the running thread with the one this object belongs to. The flag is checked only
    // after the worker has ended.
    void OnNotify(UINT nMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (QThread::currentThread() != thread())
            m_bWrongThread = true;
        CRecordingReceiver::OnNotify(nMsg, wParam, lParam);
    }
    bool m_bWrongThread = false;
};
}  // namespace

TEST(JpegCodec, NoticesFromAWorkerWaitForTheReceiversThread)
{
    CDib source, decoded;
    makeImage(source, 8, 480, smooth);
    CThreadCheckingReceiver receiver;
    size_t nAfterCompress = 0, nAfterDecode = 0;
    bool bCompressed = false, bDecoded = false;
    // The worker has its own codec but shares the receiver and the images with this thread, which
    // does not touch the images while the worker runs.
    QThread* pWorker = QThread::create([&] {
        CJpegCodec codec;
        codec.SetImage(&source);
        codec.SetNotify(&receiver, kNotifyMsg, 8, kEntry);
        CMemFile file;
        bCompressed = codec.Compress(file, {}, false);
        // Sent notices are handled before the sender goes on.
        nAfterCompress = receiver.m_notices.size();
        codec.SetImage(&decoded);
        codec.SetNotify(&receiver, kNotifyMsg, 8, kEntry);
        file.SeekToBegin();
        bDecoded = codec.Decode(file, false);
        nAfterDecode = receiver.m_notices.size();
    });
    // This thread has to handle events while the worker runs: each notice makes the worker wait
    // until the receiver has taken it here, so a bare wait() would block both threads.
    QEventLoop loop;
    // Connected before the start. The loop belongs to this thread, so the quit arrives as a queued
    // event and is not lost even if the worker ends before exec().
    QObject::connect(pWorker, &QThread::finished, &loop, &QEventLoop::quit);
    pWorker->start();
    loop.exec();
    // The signal comes slightly before the thread has really ended, and a QThread must not be
    // deleted while it runs.
    pWorker->wait();
    delete pWorker;

    EXPECT_TRUE(bCompressed);
    EXPECT_TRUE(bDecoded);
    EXPECT_FALSE(receiver.m_bWrongThread);
    // 480 rows in 8 steps give 7 notices. Seeing all of them counted right after Compress, inside
    // the worker, shows that they were delivered and not merely queued.
    EXPECT_EQ(nAfterCompress, 7u);
    EXPECT_EQ(nAfterDecode, 14u);
    ASSERT_EQ(receiver.m_notices.size(), 14u);
    EXPECT_EQ(receiver.m_notices[0].wParam, WPARAM(480 * 65536 + 61));
}

TEST(JpegCodec, FileErrorsWhileWritingReachTheCaller)
{
    // The size of the picture decides where the error occurs. The large one fills several buffers
    // and fails in the middle; the small one fits in one buffer, so its first write comes when the
    // stream is finished.
    CDib large, small;
    makeImage(large, 128, 128, noise);
    makeImage(small, 8, 8, smooth);
    CJpegCodec codec;

    // Growth fails inside the library's buffer flush: the file error comes out.
    codec.SetImage(&large);
    // Room for two full buffers of 4096 bytes, so the third write has to grow the file past the
    // limit.
    CLimitedMemFile full(8192);
    try {
        codec.Compress(full, {}, true);
        ADD_FAILURE() << "no file error";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    // The last bytes fail when the stream ends: a library error, false.
    codec.SetImage(&small);
    CLimitedMemFile none(0);
    EXPECT_FALSE(codec.Compress(none, {}, true));

    // The codec works on afterwards.
    CMemFile file;
    EXPECT_TRUE(codec.Compress(file, {}, true));

    codec.SetImage(&large);
    // On Linux /dev/full opens normally but refuses every write for lack of space, which repeats
    // both outcomes with a real file: an exception in mid-stream, false at the end.
    EXPECT_THROW(codec.CompressToFile("/dev/full", {}), CFileException);
    codec.SetImage(&small);
    EXPECT_FALSE(codec.CompressToFile("/dev/full", {}));
}

TEST(JpegCodec, LibraryErrorsWhileCompressingGiveFalse)
{
    struct Case {
        const char* name;
        int nWidth;
        JpegParams params;
    };
    // Each case is just outside a limit of the library: 65500 for the width, 4 for a sampling
    // factor and 10 blocks for one MCU. With 4x4 luma and two colour blocks the last one has 18.
    const Case cases[] = {
        {"wider than the format allows", 65501, {}},
        {"sampling factor 5", 8, {85, 5, 1, 0, 0}},
        {"colour MCU of 18 blocks", 8, {85, 4, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDib source;
        makeImage(source, c.nWidth, 1, smooth);
        CJpegCodec codec;
        codec.SetImage(&source);
        CMemFile file;
        EXPECT_FALSE(codec.Compress(file, c.params, true));
    }
}

// The settings take a stored pair only when a colour stream can be written with it.
TEST(JpegCodec, SamplingIsPossibleExactlyWhenTheEncoderWritesIt)
{
    CDib source;
    makeImage(source, 16, 16, smooth);
    int nPossible = 0;
    // Runs past the valid range on both sides, so zero, negative and too large factors must be
    // refused by both. Inside it the block count decides: 4x2 has 8 + 2 = 10 and is possible, 3x3
    // has 11 and is not.
    for (int h = -1; h <= 5; ++h) {
        for (int v = -1; v <= 5; ++v) {
            CJpegCodec codec;
            codec.SetImage(&source);
            CMemFile file;
            EXPECT_EQ(codec.Compress(file, JpegParams{85, h, v, 0, 0}, true), IsSamplingPossible(h, v)) << h << "," << v;
            nPossible += IsSamplingPossible(h, v);
        }
    }
    EXPECT_EQ(nPossible, 12);  // 1 to 4 by 1 to 4, less 3x3, 3x4, 4x3 and 4x4
}

TEST(JpegCodec, CompressToFileReplacesOrLeavesAlone)
{
    const QString strDir = MakeTempDir();
    CDib source;
    makeImage(source, 35, 39, smooth);
    CJpegCodec codec;
    codec.SetImage(&source);

    const QString strPath = strDir + "/old.jpg";
    // The old file is far longer than the new stream, so any part of it left behind would show in
    // the comparison.
    writeFile(strPath, Bytes(100000, 0xAB));
    ASSERT_TRUE(codec.CompressToFile(strPath, {}));
    EXPECT_EQ(readFile(strPath), compressToMemory(source, {}, true));

    // A missing folder is not created, and a folder given as the file path, below, is refused with
    // false and not with an exception.
    EXPECT_FALSE(codec.CompressToFile(strDir + "/missing/x.jpg", {}));
    EXPECT_FALSE(QFile::exists(strDir + "/missing/x.jpg"));
    EXPECT_FALSE(codec.CompressToFile(strDir, {}));

    // No 24-bit image: the existing file keeps its bytes.
    CDib empty;
    codec.SetImage(&empty);
    // The image has to be checked before the file is opened for writing, because opening would
    // already have emptied it.
    const Bytes before = readFile(strPath);
    EXPECT_FALSE(codec.CompressToFile(strPath, {}));
    EXPECT_EQ(readFile(strPath), before);
}

TEST(JpegCodec, FourComponentFilesDecodeToTrueColours)
{
    struct Case {
        const char* name;
        J_COLOR_SPACE fileSpace;
        bool bAdobe;
        std::vector<uint8_t> ink;
        // Red first. Each channel is its share of light scaled by that of black: for plain ink {0,
        // 0, 255, 51} red is (255 - 0) * (255 - 51) / 255 = 204 and blue is 0. In the inverted
        // Adobe form the ink bytes are multiplied directly, 255 * 128 / 255 = 128.
        Pixel rgb;
    };
    // Adobe files store ink inverted (255 is none); plain files store it as is.
    const Case cases[] = {
        {"adobe cmyk red", JCS_CMYK, true, {255, 0, 0, 255}, {255, 0, 0}},
        {"adobe cmyk half black", JCS_CMYK, true, {255, 255, 255, 128}, {128, 128, 128}},
        {"adobe cmyk teal", JCS_CMYK, true, {0, 200, 160, 255}, {0, 200, 160}},
        {"adobe ycck blue", JCS_YCCK, true, {0, 0, 255, 255}, {0, 0, 255}},
        {"adobe ycck dark green", JCS_YCCK, true, {0, 255, 0, 128}, {0, 128, 0}},
        {"plain cmyk red", JCS_CMYK, false, {0, 255, 255, 0}, {255, 0, 0}},
        {"plain cmyk with black", JCS_CMYK, false, {0, 0, 255, 51}, {204, 204, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = EncodeWithLibrary(9, 7, 4, JCS_CMYK, c.fileSpace, c.bAdobe, c.ink);
        for (bool bSwap : {true, false}) {
            CDib decoded;
            ASSERT_TRUE(decodeFromMemory(stream, decoded, bSwap));
            EXPECT_EQ(decoded.GetWidth(), 9);
            EXPECT_EQ(decoded.GetHeight(), 7);
            // The expected colours are written red first; with the swap the image holds blue
            // first, so the ends change places.
            const Pixel expected = bSwap ? Pixel{c.rgb[2], c.rgb[1], c.rgb[0]} : c.rgb;
            // Tests the four corners of the 9 x 7 picture, which takes in the partly filled
            // blocks.
            for (int y : {0, 6})
                for (int x : {0, 8}) {
                    const Pixel p = pixelAt(decoded, x, y);
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(p[i], expected[i], 3) << "swap " << bSwap << " at " << x << "," << y;
                }
        }
    }
}

TEST(JpegCodec, GrayscaleFileDecodesToThreeEqualBytes)
{
    const Bytes stream = EncodeWithLibrary(5, 3, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false, {77});
    CDib decoded;
    ASSERT_TRUE(decodeFromMemory(stream, decoded, true));
    EXPECT_EQ(decoded.GetBitCount(), 24);
    // The last pixel of the 5 x 3 picture. One component in the file still gives a 24-bit image.
    EXPECT_EQ(pixelAt(decoded, 4, 2), (Pixel{77, 77, 77}));
}

TEST(JpegCodec, BadInputFailsAndKeepsTheImage)
{
    CDib source;
    makeImage(source, 64, 48, noise);
    const Bytes valid = compressToMemory(source, {85, 2, 2, 0, 0}, true);
    const FrameInfo frame = readFrame(valid);
    ASSERT_EQ(frame.nSofMarker, 0xC0);
    const size_t sof = size_t(frame.nOffset);
    // Every damaged stream starts from a fresh copy of the valid one, so a case differs from a
    // decodable file only in the bytes it names.
    auto patched = [&](const std::function<void(Bytes&)>& fn) {
        Bytes s = valid;
        fn(s);
        return s;
    };

    struct Case {
        const char* name;
        Bytes stream;
        bool bDecodes;
        bool bMemoryMessage;
        uint64_t nPixelLimit = kMaxPixelBytes;
    };
    // The patches use offsets from the frame marker: length at +2, height at +5, width at +7,
    // first sampling byte at +11. 0xFFDC is 65500, the largest side the library takes, so that
    // header is accepted and the failure comes from the memory for the pixels. The case with a
    // limit of 1000 fails in the same way, as 64 x 48 pixels need 9216 bytes.
    const Case cases[] = {
        {"empty file", {}, false, false},
        {"not a jpeg", {'B', 'M', 'x', 'y', 'z', 0, 1, 2}, false, false},
        {"start marker only", {0xFF, 0xD8}, false, false},
        {"garbage after the start", patched([](Bytes& s) { s.resize(40); std::fill(s.begin() + 2, s.end(), 0x55); }),
         false, false},
        {"zero frame length", patched([&](Bytes& s) { s[sof + 2] = 0; s[sof + 3] = 0; }), false, false},
        {"zero width", patched([&](Bytes& s) { s[sof + 7] = 0; s[sof + 8] = 0; }), false, false},
        {"bad sampling factor", patched([&](Bytes& s) { s[sof + 11] = 0x55; }), false, false},
        {"two components",
         EncodeWithLibrary(4, 4, 2, JCS_UNKNOWN, JCS_UNKNOWN, false, {10, 20}), false, false},
        {"65500 x 65500",
         patched([&](Bytes& s) { s[sof + 5] = s[sof + 7] = 0xFF; s[sof + 6] = s[sof + 8] = 0xDC; }), false, true},
        {"no memory for the pixels", valid, false, true, 1000},
        {"cut in the scan", Bytes(valid.begin(), valid.begin() + long(valid.size() * 3 / 4)), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDib image;
        makeImage(image, 3, 2, smooth);
        // The address of the old pixels is kept so that a failed decode can be shown to have left
        // the very same block in place, not an equal copy.
        const uint8_t* pOldBits = image.GetBits();
        CMessageRecorder messages;
        // Set only around the one decode, so that neither the other cases nor later tests run
        // under the small limit.
        SetPixelBlockLimitForTesting(c.nPixelLimit);
        EXPECT_EQ(decodeFromMemory(c.stream, image, true), c.bDecodes);
        SetPixelBlockLimitForTesting(kMaxPixelBytes);
        // A stream cut in its scan counts as a success and gives the full size; the missing part
        // is no reason to refuse the picture.
        if (c.bDecodes) {
            EXPECT_EQ(image.GetWidth(), 64);
            EXPECT_EQ(image.GetHeight(), 48);
        } else {
            EXPECT_EQ(image.GetBits(), pOldBits);
            EXPECT_EQ(image.GetWidth(), 3);
            EXPECT_EQ(pixelAt(image, 2, 1), smooth(2, 1));
        }
        const auto texts = messages.Texts();
        // Only a lack of memory is told to the user, and exactly once. Data that is not a usable
        // JPEG gives false without a message, so a caller can go on to try another format.
        if (c.bMemoryMessage) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], LoadStringId(IDS_OUT_OF_MEMORY));
            EXPECT_EQ(texts[0], QString("ﾒﾓﾘが不足しています。"));
        } else {
            EXPECT_TRUE(texts.empty());
        }
    }
}

// Whatever the library makes of a stream, read whole, as blue, green, red
// rows, top row first: what any other reader built on it shows.
Bytes decodeWithLibrary(const Bytes& stream, int& nWidth, int& nHeight)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    // The standard error handler ends the process on a fatal error, so this helper is only for
    // streams the library can read, complete or cut after the header.
    cinfo.err = jpeg_std_error(&err);
    err.output_message = [](j_common_ptr) {};  // the warning of a cut stream
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Must follow jpeg_read_header, which sets the output colour space to its own default.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    nWidth = int(cinfo.output_width);
    nHeight = int(cinfo.output_height);
    Bytes pixels(size_t(nWidth) * 3 * size_t(nHeight));
    while (cinfo.output_scanline < cinfo.output_height) {
        // The target rows lie close together without the padding of a DIB, in the same layout as
        // rowsOf returns, so the two can be compared directly.
        JSAMPROW pRow = &pixels[size_t(cinfo.output_scanline) * nWidth * 3];
        jpeg_read_scanlines(&cinfo, &pRow, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

// The rows of a 24-bit picture without their padding, top row first.
Bytes rowsOf(const CDib& dib)
{
    Bytes rows;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        const uint8_t* p = dib.GetPixelAddress(0, y);
        rows.insert(rows.end(), p, p + size_t(dib.GetWidth()) * 3);
    }
    return rows;
}

// Collects what the library writes, so that a test can stop a compression
// half-way: the first rows of a picture whose header names it whole.
struct VectorDest {
    // Has to stay the first member: the library keeps only a pointer to it, and flush casts that
    // pointer back to the whole VectorDest.
    jpeg_destination_mgr pub;
    Bytes* pOut;
    JOCTET buffer[4096];

    // Flushing zero bytes adds nothing and only points the library at the empty buffer.
    static void init(j_compress_ptr cinfo) { flush(cinfo, 0); }
    // The library calls this when the buffer is full and expects all of it to be taken, whatever
    // free_in_buffer says. TRUE lets it go on.
    static boolean empty(j_compress_ptr cinfo)
    {
        flush(cinfo, sizeof buffer);
        return TRUE;
    }
    // Writes only the used part: with 4000 of the 4096 bytes free, the last 96.
    static void term(j_compress_ptr cinfo) { flush(cinfo, sizeof buffer - cinfo->dest->free_in_buffer); }
    static void flush(j_compress_ptr cinfo, size_t nBytes)
    {
        auto* d = reinterpret_cast<VectorDest*>(cinfo->dest);
        d->pOut->insert(d->pOut->end(), d->buffer, d->buffer + nBytes);
        d->pub.next_output_byte = d->buffer;
        d->pub.free_in_buffer = sizeof d->buffer;
    }
};

// The stream of a w x h picture at 4:2:0 of which only the first nRows rows
// were written; with bArithmetic coded arithmetically.
Bytes encodeFirstRows(int w, int h, int nRows, bool bArithmetic, const std::function<Pixel(int, int)>& fn)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    Bytes out;
    VectorDest dest{{nullptr, 0, VectorDest::init, VectorDest::empty, VectorDest::term}, &out, {}};
    cinfo.dest = &dest.pub;
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    // Unlike the images in the other tests, fn's values are taken as red, green, blue here, so a
    // caller has to reverse them when it compares with a decoded image.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.arith_code = bArithmetic;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    // next_scanline is the library's own count of the rows it has taken, and doubles as the y
    // handed to fn.
    while (int(cinfo.next_scanline) < nRows) {
        for (int x = 0; x < w; ++x) {
            const Pixel p = fn(x, int(cinfo.next_scanline));
            std::copy(p.begin(), p.end(), row.begin() + x * 3);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    // Finishing is allowed only when all rows have been given; with fewer the library reports a
    // fatal error. A partial stream is therefore ended by emptying the buffer by hand, and it has
    // no end marker.
    if (nRows >= h)
        jpeg_finish_compress(&cinfo);
    else
        VectorDest::term(&cinfo);  // what the library has written so far, as a cut file holds
    jpeg_destroy_compress(&cinfo);
    return out;
}

// A stream cut short shows what the library shows, row for row, while the
// library decodes only a few rows past the end of the data: the rest repeat
// its last row, which there is what the library makes of no data. Streams
// read whole decode as the library decodes them.
TEST(JpegCodec, StreamsCutShortDecodeAsTheLibraryShowsThem)
{
    CDib source;
    makeImage(source, 200, 640, noise);
    const struct {
        const char* pszName;
        JpegParams params;
    } kinds[] = {
        {"4:2:0", {85, 2, 2, 0, 0}},
        {"4:4:4", {85, 1, 1, 0, 0}},
        {"2:1 vertical", {85, 1, 2, 0, 0}},
        {"gray", {85, 2, 2, 0, 1}},
        {"progressive 4:2:0", {85, 2, 2, 1, 0}},
        {"progressive gray", {85, 1, 1, 1, 1}},
    };
    for (const auto& kind : kinds) {
        const Bytes stream = compressToMemory(source, kind.params, true);
        // Whole, without its end marker, in the first tenth, right after the header.
        const uint8_t kScan[] = {0xFF, 0xDA};
        // Finds the start of the first scan and keeps 40 bytes from there. The scan header of a
        // colour picture takes 14 of them, which leaves 26 bytes of coded data.
        const size_t nHeader =
            size_t(std::search(stream.begin(), stream.end(), std::begin(kScan), std::end(kScan)) - stream.begin()) + 40;
        // Keeps the shortest cut well below the tenth of the stream, so that the cuts below are
        // different cases.
        ASSERT_LT(nHeader, stream.size() / 10);
        for (const size_t nKeep : {stream.size(), stream.size() - 2, stream.size() / 10, nHeader}) {
            SCOPED_TRACE(std::string(kind.pszName) + ", " + std::to_string(nKeep) + " of " +
                         std::to_string(stream.size()) + " bytes");
            const Bytes cut(stream.begin(), stream.begin() + long(nKeep));
            int nWidth = 0, nHeight = 0;
            const Bytes expected = decodeWithLibrary(cut, nWidth, nHeight);
            CDib image;
            CJpegCodec codec;
            codec.SetImage(&image);
            // The codec is passed in so that its row count can be read after decoding.
            ASSERT_TRUE(decodeFromMemory(cut, image, true, &codec));
            ASSERT_EQ(image.GetWidth(), 200);
            EXPECT_TRUE(rowsOf(image) == expected);
            // In a sequential stream both short cuts end inside the only scan. A tenth of a
            // progressive stream is expected to reach past its first scan, and then the library
            // has to go through all rows.
            const bool bInFirstScan = nKeep == nHeader || (nKeep == stream.size() / 10 && !kind.params.progressive);
            // A cut in the first scan must be noticed early, with under 200 of the 640 rows
            // decoded by the library. In the other cases it must have decoded all 640.
            if (bInFirstScan)
                EXPECT_LT(codec.GetLibraryRows(), 200u);
            else
                EXPECT_EQ(codec.GetLibraryRows(), 640u);
        }
    }
}

// Valid pictures that other readers open, however few bytes they take; a
// photograph cut in its first rows opens at its full size.
TEST(JpegCodec, SmallFilesOfLargePicturesOpen)
{
    const QString strDir = MakeTempDir();
    const Pixel flat = {90, 120, 150};
    const struct {
        const char* pszName;
        int nWidth, nHeight, nRows;
        bool bArithmetic;
        size_t nLargestFile;
    } cases[] = {
        {"flat, arithmetic coding", 2000, 2000, 2000, true, 300},
        {"photograph cut in its first rows", 12000, 8000, 16, false, 30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Taking x modulo 40 keeps the slope within a byte, at most 40 + 4 * 39 = 196, across the
        // whole 12000 pixels.
        const Bytes stream = encodeFirstRows(c.nWidth, c.nHeight, c.nRows, c.bArithmetic,
                                             [&](int x, int y) { return c.bArithmetic ? flat : smooth(x % 40, y); });
        ASSERT_LT(stream.size(), c.nLargestFile);
        writeFile(strDir + "/picture.jpg", stream);
        CDib image;
        CJpegCodec codec;
        codec.SetImage(&image);
        CMessageRecorder messages;
        ASSERT_TRUE(codec.DecodeFile(strDir + "/picture.jpg"));
        // A question or a memory message would be recorded here. Neither may appear, although the
        // second picture needs 12000 * 8000 * 3 = 288,000,000 bytes.
        EXPECT_TRUE(messages.Texts().empty());
        ASSERT_EQ(image.GetWidth(), c.nWidth);
        ASSERT_EQ(image.GetHeight(), c.nHeight);
        const Pixel top = pixelAt(image, 5, 5);
        // The encoder was given red first and the image holds blue first, so channel i is compared
        // with channel 2 - i.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(top[size_t(i)], c.bArithmetic ? flat[size_t(2 - i)] : smooth(5, 5)[size_t(2 - i)], 3);
        if (!c.bArithmetic) {
            // The rows the library did not decode repeat the last one it did, so the bottom row
            // must equal row GetLibraryRows() - 1.
            EXPECT_LT(codec.GetLibraryRows(), 200u);
            EXPECT_EQ(pixelAt(image, 3, c.nHeight - 1), pixelAt(image, 3, int(codec.GetLibraryRows()) - 1));
        }
    }
}

// A header may claim any size in a few bytes: before so much memory is
// taken from a file so small, the user is asked, under the file's name.
TEST(JpegCodec, TinyFilesOfHugePicturesAskFirst)
{
    const QString strDir = MakeTempDir();
    CDib source;
    makeImage(source, 16, 16, smooth);
    const struct {
        const char* pszName;
        JpegParams params;
        int nWidth, nHeight;
        // The amount the question names, in units of 2^30 bytes with one decimal. 9000 * 9000 * 3
        // = 243,000,000 bytes is 0.23, shown as 0.2; the progressive case adds its coefficients,
        // 1,536,000,000 bytes in all, shown as 1.4.
        const char* pszGigabytes;
    } cases[] = {
        // 12.0 GiB of pixels.
        {"huge.jpg", {85, 2, 2, 0, 0}, 65500, 65500, "12.0"},
        // 768 MB of pixels, as much again of the library's coefficients.
        {"progressive.jpg", {85, 2, 2, 1, 0}, 16000, 16000, "1.4"},
        // 243 MB of pixels from a file under a kilobyte.
        {"tiny.jpg", {85, 2, 2, 0, 0}, 9000, 9000, "0.2"},
    };
    for (const auto& c : cases) {
        Bytes stream = compressToMemory(source, c.params, true);
        const FrameInfo frame = readFrame(stream);
        ASSERT_NE(frame.nSofMarker, 0);
        // Writes the claimed size over the real 16 x 16, high byte first: 9000 is 0x2328 and
        // becomes 0x23, 0x28. The coded data stays as short as it was.
        stream[size_t(frame.nOffset) + 5] = uint8_t(c.nHeight >> 8);
        stream[size_t(frame.nOffset) + 6] = uint8_t(c.nHeight);
        stream[size_t(frame.nOffset) + 7] = uint8_t(c.nWidth >> 8);
        stream[size_t(frame.nOffset) + 8] = uint8_t(c.nWidth);
        ASSERT_LT(stream.size(), 1000u);
        writeFile(strDir + "/" + c.pszName, stream);
        const QString strQuestion = QString::fromUtf8(c.pszName) +
                                    QStringLiteral(" は %1×%2 ピクセルで、開くには約 %3 GB のメモリが必要です。開きますか?")
                                        .arg(c.nWidth)
                                        .arg(c.nHeight)
                                        .arg(QLatin1String(c.pszGigabytes));
        for (const int nAnswer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.pszName) + (nAnswer == IDYES ? " yes" : " no"));
            CDib image;
            makeImage(image, 3, 2, smooth);
            CJpegCodec codec;
            codec.SetImage(&image);
            CMessageRecorder messages(nAnswer);
            // Given memory for no such picture, a yes ends in the memory message.
            SetPixelBlockLimitForTesting(1 << 20);
            EXPECT_FALSE(codec.DecodeFile(strDir + "/" + c.pszName));
            SetPixelBlockLimitForTesting(kMaxPixelBytes);
            // After a no the question is the only message. After a yes the small pixel limit makes
            // the allocation fail, which shows that the decode really went on. Either way the 3 x
            // 2 image stays.
            const std::vector<QString> expected =
                nAnswer == IDYES ? std::vector<QString>{strQuestion, LoadStringId(IDS_OUT_OF_MEMORY)}
                                 : std::vector<QString>{strQuestion};
            EXPECT_EQ(messages.Texts(), expected);
            EXPECT_EQ(image.GetWidth(), 3);
        }
        // A stream of the program's own is never in question.
        CDib image;
        CMessageRecorder messages;
        SetPixelBlockLimitForTesting(1 << 20);
        // Goes through Decode and not DecodeFile, so there is no file name and no question, but
        // the memory limit applies and is reported all the same.
        EXPECT_FALSE(decodeFromMemory(stream, image, true));
        SetPixelBlockLimitForTesting(kMaxPixelBytes);
        EXPECT_EQ(messages.Texts(), std::vector<QString>{LoadStringId(IDS_OUT_OF_MEMORY)});
    }
}

TEST(JpegCodec, TheLibrarysMemoryIsBounded)
{
    // A progressive picture holds its coefficients (2 bytes a sample) until the
    // last scan: 256 x 256 at 4:4:4 needs 384 KiB, a sequential one a few rows.
    CDib source;
    makeImage(source, 256, 256, noise);
    const Bytes progressive = compressToMemory(source, {85, 1, 1, 1, 0}, true);
    const Bytes sequential = compressToMemory(source, {85, 1, 1, 0, 0}, true);
    // 256 KiB lies between the two needs, so only the progressive stream is refused. Zero, below,
    // takes this limit away again, and the same stream then decodes.
    SetJpegMemoryLimitForTesting(256 * 1024);
    CDib image;
    EXPECT_FALSE(decodeFromMemory(progressive, image, true));
    EXPECT_TRUE(decodeFromMemory(sequential, image, true));
    SetJpegMemoryLimitForTesting(0);
    EXPECT_TRUE(decodeFromMemory(progressive, image, true));
}

TEST(JpegCodec, ReadErrorsEndTheData)
{
    CDib source;
    makeImage(source, 128, 128, noise);
    const Bytes stream = compressToMemory(source, {}, true);
    // The stream must need more than two buffers, or the read that is made to fail might not be
    // reached.
    ASSERT_GT(stream.size(), 2 * 4096u);
    struct Case {
        size_t nFailFrom;
        bool bDecodes;
    };
    // A read error is not passed on as an exception but treated as the end of the data. Failing at
    // once leaves nothing to decode; failing at the second read leaves 4096 bytes, enough for the
    // headers and some rows, so the picture opens like a cut file.
    for (const Case& c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.nFailFrom);
        CCountingMemFile file;
        file.Write(stream.data(), unsigned(stream.size()));
        file.SeekToBegin();
        file.m_nFailReadsFrom = c.nFailFrom;
        CDib image;
        CJpegCodec codec;
        codec.SetImage(&image);
        EXPECT_EQ(codec.Decode(file, true), c.bDecodes);
        EXPECT_EQ(image.IsEmpty(), !c.bDecodes);
    }
}

TEST(JpegCodec, LoadFileTriesJpegThenBitmap)
{
    const QString strDir = MakeTempDir();
    CDib source;
    makeImage(source, 35, 39, smooth);
    CJpegCodec codec;
    codec.SetImage(&source);
    ASSERT_TRUE(codec.CompressToFile(strDir + "/a.jpg", {}));
    ASSERT_TRUE(source.SaveBmp(strDir + "/a.bmp"));
    writeFile(strDir + "/a.txt", Bytes(300, 'x'));

    CDib image;
    codec.SetImage(&image);
    ASSERT_TRUE(codec.LoadFile(strDir + "/a.jpg"));
    EXPECT_EQ(image.GetWidth(), 35);
    // The slope does not survive compression exactly, so a difference shows that the pixels came
    // from the JPEG file and are not the source's own.
    EXPECT_NE(0, std::memcmp(image.GetBits(), source.GetBits(), source.GetImageSize()));  // lossy

    ASSERT_TRUE(codec.LoadFile(strDir + "/a.bmp"));
    ASSERT_EQ(image.GetImageSize(), source.GetImageSize());
    // The bitmap is lossless, so here every byte must match, padding included.
    EXPECT_EQ(0, std::memcmp(image.GetBits(), source.GetBits(), source.GetImageSize()));

    // A text file, a missing file and an empty path must all fail and leave the bitmap loaded
    // before in place.
    const uint8_t* pBits = image.GetBits();
    EXPECT_FALSE(codec.LoadFile(strDir + "/a.txt"));
    EXPECT_FALSE(codec.LoadFile(strDir + "/none.jpg"));
    EXPECT_FALSE(codec.LoadFile(QString()));
    EXPECT_EQ(image.GetBits(), pBits);

    // Without a target image even a good file gives false.
    codec.SetImage(nullptr);
    EXPECT_FALSE(codec.LoadFile(strDir + "/a.jpg"));
}

namespace {

// The stream the library writes for these steps alone, from the image's rows
// top first: the yardstick for both codings.
Bytes libraryStream(CDib& dib, const JpegParams& params, bool bOptimize)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be set before jpeg_create_compress, which clears the rest of the
    // structure but keeps this pointer.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* pData = nullptr;
    unsigned long nSize = 0;
    // Starting from a null pointer, the library allocates the buffer itself and enlarges it as
    // needed. Pointer and size are final only after jpeg_finish_compress, and the buffer is then
    // the caller's to free.
    jpeg_mem_dest(&cinfo, &pData, &nSize);
    cinfo.image_width = JDIMENSION(dib.GetWidth());
    cinfo.image_height = JDIMENSION(dib.GetHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // The order matters: jpeg_set_colorspace sets up the components again, so it must come before
    // the progression script, which depends on their number, and before the sampling factors,
    // which it would overwrite.
    if (params.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (params.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.comp_info[0].h_samp_factor = params.horizontal;
    cinfo.comp_info[0].v_samp_factor = params.vertical;
    jpeg_set_quality(&cinfo, params.quality, TRUE);
    cinfo.optimize_coding = bOptimize ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW pRow = dib.GetPixelAddress(0, int(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &pRow, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied before the library's buffer is freed on the next line.
    Bytes stream(pData, pData + nSize);
    std::free(pData);
    return stream;
}

}  // namespace

// Off, the standard tables give exactly the bytes they always gave; on, the
// tables the library makes for the picture, the same pixels in fewer bytes.
// Progressive streams are optimised either way.
TEST(JpegCodec, OptimisedCodingIsTheLibrarysAndChangesOnlyTheSize)
{
    std::vector<JpegParams> cases;
    for (const SamplingMode& mode : kSamplingModes)
        cases.push_back({85, mode.wHorizontal, mode.wVertical, 0, 0});
    cases.push_back({20, 2, 2, 0, 1});
    cases.push_back({85, 2, 2, 1, 0});
    cases.push_back({50, 1, 1, 1, 1});
    CDib source;
    // 67 x 45 fills no whole number of blocks in either direction, so the edge blocks are part of
    // the comparison with the library.
    makeImage(source, 67, 45, noise);
    for (const JpegParams& params : cases) {
        SCOPED_TRACE(name(params));
        CJpegCodec codec;
        codec.SetImage(&source);
        CMemFile standard, optimised;
        ASSERT_TRUE(codec.Compress(standard, JpegEncoding(params, 0), true));
        ASSERT_TRUE(codec.Compress(optimised, JpegEncoding(params, 1), true));
        EXPECT_EQ(contents(standard), libraryStream(source, params, false));
        EXPECT_EQ(contents(optimised), libraryStream(source, params, true));
        // Both streams are equal here, so the check for a smaller size below cannot hold and is
        // left out.
        if (params.progressive) {
            EXPECT_EQ(contents(optimised), contents(standard));
            continue;
        }
        EXPECT_LT(optimised.GetLength(), standard.GetLength());
        CDib fromStandard, fromOptimised;
        ASSERT_TRUE(decodeFromMemory(contents(standard), fromStandard, true));
        ASSERT_TRUE(decodeFromMemory(contents(optimised), fromOptimised, true));
        // Only the entropy coding differs, and that step loses nothing, so the decoded pixels must
        // be identical and not merely close.
        EXPECT_EQ(0, std::memcmp(fromStandard.GetBits(), fromOptimised.GetBits(), fromStandard.GetImageSize()));
    }
}
