#pragma once
// Connects one CDib to the JPEG library: compresses the attached 24-bit image
// into a CFile stream and decodes a stream into it, sending progress notices
// about m_nProgressSteps times per pass. Cheap; make one per operation.
#include "codec/jpeg_params.h"
#include "metadata/metadata_markers.h"
#include "platform/win_types.h"

#include <QString>

#include <atomic>
#include <cstddef>

class CDib;

// Working memory the library may take for one decoding (a progressive
// picture's coefficients: 2 bytes a sample): pictures of up to about 700
// megapixels at 4:2:0.
constexpr size_t kJpegMemoryLimit = size_t(1) << 31;
// Tests only: a lower limit; 0 restores kJpegMemoryLimit.
void SetJpegMemoryLimitForTesting(size_t nBytes);

class CFile;
class CNoticeGate;
class CNotifyReceiver;
struct jpeg_compress_struct;
struct jpeg_decompress_struct;

class CJpegCodec {
public:
    CJpegCodec() = default;

    void SetImage(CDib* pImage);
    void SetNotify(CNotifyReceiver* hWndNotify, UINT nNotifyMsg, UINT nProgressSteps, LPARAM lNotifyParam);
    // The same notices through a gate that may hold them back.
    void SetNotify(CNoticeGate* pGate, UINT nNotifyMsg, UINT nProgressSteps, LPARAM lNotifyParam);
    // Decode writes into the image's own pixel memory when it is exactly the
    // size needed (pages already mapped cost nothing to write); the image is
    // then lost if decoding fails. Off by default; SetImage turns it off.
    void SetReuseImageMemory(bool bReuse) { m_bReuseImageMemory = bReuse; }
    // Compress gives up (false) at the next row once *pCancel is true; SetImage
    // clears it.
    void SetCancel(const std::atomic<bool>* pCancel) { m_pCancel = pCancel; }
    // Compress writes these markers right after the stream's own header; they
    // outlive the compression. SetImage clears them.
    void SetMarkers(const std::vector<JpegMarker>* pMarkers) { m_pMarkers = pMarkers; }

    // JPEG first, then the image's own bitmap reader.
    bool LoadFile(const QString& strPath);
    // Replaces the file; false when it cannot be created. File errors while
    // writing are raised as from Compress.
    bool CompressToFile(const QString& strPath, const JpegEncoding& encoding);
    // A file error raised while writing reaches the caller (CFileException)
    // after the library's object is gone; library errors give false.
    bool Compress(CFile& file, const JpegEncoding& encoding, bool bSwap);
    // A file from outside: before a picture of more than 1 GiB is allocated
    // from a file under a thousandth of that, the user is asked (a question
    // nobody answers "はい" to refuses it). A CMYK picture with a CMYK profile
    // is converted through it to sRGB.
    bool DecodeFile(const QString& strPath);
    // Any failure gives false and leaves the attached image as it was. A
    // stream cut short decodes: the rows below the end of its first scan
    // repeat the last row the library gave, which there shows no data.
    bool Decode(CFile& file, bool bSwap);
    // The rows of the last successful Decode that came from the library.
    UINT GetLibraryRows() const { return m_nLibraryRows; }

    static void InitFileDest(jpeg_compress_struct* cinfo, CFile* pFile);
    static void InitFileSource(jpeg_decompress_struct* cinfo, CFile* pFile);

    // Progress rule shared by both passes; public for the codec's helpers.
    struct Progress {
        CNotifyReceiver* hWnd = nullptr;
        CNoticeGate* pGate = nullptr;
        UINT nMsg = 0;
        LPARAM lParam = 0;
        UINT nTotal = 0;
        UINT nInterval = 0;
        UINT nCounter = 0;
        void Begin(const CJpegCodec& codec, UINT nHeight);
        void Step(UINT nRowsDone);
    };

private:
    // Asks under strAskName's name before a large picture; empty: never asks.
    // bInkProfile: a CMYK picture goes through the file's CMYK profile to sRGB.
    bool DecodeStream(CFile& file, bool bSwap, const QString& strAskName, bool bInkProfile);

    CDib* m_pImage = nullptr;
    CNotifyReceiver* m_hWndNotify = nullptr;
    CNoticeGate* m_pNotifyGate = nullptr;
    bool m_bReuseImageMemory = false;
    const std::atomic<bool>* m_pCancel = nullptr;
    const std::vector<JpegMarker>* m_pMarkers = nullptr;
    UINT m_nNotifyMsg = 0;
    UINT m_nProgressSteps = 0;
    LPARAM m_lNotifyParam = 0;
    UINT m_nLibraryRows = 0;
};
