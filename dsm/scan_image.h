#pragma once
// Turns the frames a scanner sends into one packed bitmap in a global block: a
// 40-byte header, the colour table, then the rows bottom row first, each padded
// to a multiple of 4 bytes with zeroed padding. Line art becomes 1 bit per pixel
// (entry 0 white, entry 1 black, as SANE's bits mean), gray 8 bits with a gray
// ramp, colour 24 bits stored blue, green, red. 16-bit samples keep their high
// byte; 1-bit colour is expanded to 0 or 255 per channel.
//
// Everything the device says is checked before it is used; the block is handed
// over only when every announced line of every frame has arrived. No SANE
// device and no widgets are needed: tests feed parameters and bytes directly.
#include "platform/global_memory.h"

#include <sane/sane.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Sides above this are refused (the program's bitmap reader takes no more).
constexpr uint32_t kMaxScanSide = 65535;
// Largest block handed over, header and table included.
constexpr uint64_t kMaxScanBlockBytes = uint64_t(1) << 31;
// A device's line may carry padding behind the pixels, but not without end.
constexpr uint32_t kMaxScanBytesPerLine = uint32_t(1) << 20;

enum class ScanError {
    None,
    BadParameters,   // zero, negative or absurd sizes, an unknown depth or format
    TooLarge,        // the bitmap would pass kMaxScanBlockBytes
    FramesDisagree,  // colour frames of different sizes, or a channel twice
    FrameSequence,   // frames that do not make one picture
    EndedEarly,      // end of data before the announced lines
    NoMemory,
};

class CScanImage {
public:
    // nDpi fills the header's pixels per metre (0 when unknown). Tests lower
    // nMaxBlockBytes to reach the limit cheaply.
    explicit CScanImage(int nDpi, uint64_t nMaxBlockBytes = kMaxScanBlockBytes);
    ~CScanImage();
    CScanImage(const CScanImage&) = delete;
    CScanImage& operator=(const CScanImage&) = delete;

    // A frame starts: p as sane_get_parameters gives it after sane_start.
    ScanError BeginFrame(const SANE_Parameters& p);
    // Bytes from sane_read, any amount. Bytes past the announced lines are dropped.
    ScanError Append(const uint8_t* pData, size_t nSize);
    // The device said end of data. A partial last line of a frame of unknown
    // length is dropped; fewer lines than announced is an error.
    ScanError EndFrame();

    // Every frame of the picture has ended.
    bool IsComplete() const;
    // The packed bitmap (the caller owns it), or null before IsComplete() or
    // when memory runs out.
    HGLOBAL TakeBlock();

    // The bytes one frame should bring, for progress; 0 when the length is unknown.
    uint64_t FrameBytes() const;
    uint64_t FrameBytesRead() const { return m_nFrameBytesRead; }

private:
    ScanError CheckGeometry(const SANE_Parameters& p, unsigned& nNeeded) const;
    ScanError GrowRows(uint64_t nLines);
    void ConvertLine();
    uint8_t* Row(uint64_t nLine);

    int m_nDpi;
    uint64_t m_nMaxBlockBytes;
    // What the picture is: 1, 8 or 24 bits; set by the first frame.
    int m_nBitCount = 0;
    uint32_t m_nWidth = 0;
    int64_t m_nAnnouncedLines = 0;  // -1: unknown length
    size_t m_nStride = 0;
    unsigned m_nChannelsDone = 0;   // bit per red, green, blue frame
    bool m_bComplete = false;

    // The frame being read.
    bool m_bInFrame = false;
    SANE_Parameters m_frame{};
    int m_nChannel = -1;  // 0 blue, 1 green, 2 red for a one-colour frame; -1 otherwise
    unsigned m_nNeeded = 0;                // bytes of a line that carry pixels
    std::vector<uint8_t> m_line;           // the pixel bytes of the line being filled
    uint64_t m_nLinePos = 0;               // position within the device's line
    uint64_t m_nLinesDone = 0;             // complete lines of this frame
    uint64_t m_nFrameBytesRead = 0;
    uint64_t m_nPictureLines = 0;          // lines of the first frame (its final height)

    // Rows top row first, stride apart, held until the height is known.
    std::vector<uint8_t> m_rows;
};
