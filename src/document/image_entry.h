#pragma once
// One open picture of the document, with its own parameters, job and view
// positions.
#include "codec/jpeg_params.h"
#include "colour/colour_transform.h"
#include "metadata/metadata_markers.h"
#include "metrics/score.h"
#include "platform/win_types.h"
#include "sizing/quality_sizes.h"

#include <QPoint>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class CDib;
class CCompressJob;

enum : int32_t {
    SOURCE_FILE = 0,
    SOURCE_CLIPBOARD = 1,
    SOURCE_TWAIN = 2,
};

enum : int32_t {
    JOB_IDLE = 0,
    JOB_DECODING = 1,
    JOB_COMPRESSING = 2,
};

class ImageEntry {
public:
    ImageEntry();
    virtual ~ImageEntry();
    ImageEntry(const ImageEntry&) = delete;
    ImageEntry& operator=(const ImageEntry&) = delete;

    // Busy from the moment a worker is created until the document has taken
    // its result: m_pThread is set before the thread starts.
    bool IsBusy() const { return m_pThread || m_nState.load() != JOB_IDLE; }

    // What a compression reads and writes: grayscale output is the picture
    // in sRGB, without a profile; colour output the picture as it is, with
    // it. Without memory for the sRGB picture, the picture as it is.
    // User-interface thread only.
    const std::shared_ptr<CDib>& SourceFor(const JpegParams& params);
    const CColourTransform& ColourOf(const CDib* pImage) const
    {
        return pImage && pImage == m_pOutImage.get() ? m_outColour : m_colour;
    }
    const std::shared_ptr<const std::vector<JpegMarker>>& MarkersFor(const JpegParams& params) const
    {
        return params.grayscale ? m_pGrayMarkers : m_pMarkers;
    }

    QString m_strName;
    QString m_strPath;
    int32_t m_nSource = SOURCE_FILE;
    // Shared with the size probes that read it: a cancelled one still holds
    // it until its next row, even after the record has gone.
    std::shared_ptr<CDib> m_pSrcImage;
    // Replaced on the user-interface thread only, by the document: a score's
    // thread may be reading it.
    std::unique_ptr<CDib> m_pOutImage;
    JpegParams m_params;
    // Whether m_params' job optimised its Huffman tables (the document's choice then).
    int32_t m_nOptimizeCoding = 0;
    JpegEncoding Encoding() const { return {m_params, m_nOptimizeCoding}; }
    int32_t m_bModified = 0;
    std::atomic<int32_t> m_nState{JOB_IDLE};  // written by the worker while it runs
    CCompressJob* m_pThread = nullptr;        // user-interface thread only; not owned
    QPoint m_ptScroll{0, 0};
    QPoint m_ptZoomCenter{0, 0};
    int32_t m_bZoomFixed = 0;
    int32_t m_nReduction = 1;
    DWORD m_nFileSize = 0;
    DWORD m_nCompressedSize = 0;  // user-interface thread only
    // How visible the loss of m_pOutImage is; cleared when a job starts, filled
    // in after it ends. User-interface thread only.
    ImageScore m_score;
    // Compressed sizes measured for the size curve and target searches, by
    // the other parameters. User-interface thread only.
    SizeCache m_sizes;
    // What the file carried besides the pixels, whether the picture was
    // turned upright by its orientation, and how it is drawn (its profile to sRGB).
    JpegMetadata m_metadata;
    bool m_bTurned = false;
    CColourTransform m_colour;
    // How m_pOutImage is drawn: as m_colour, or not at all when it is grey
    // made from the picture in sRGB. User-interface thread only.
    CColourTransform m_outColour;
    // The metadata markers every compression of this picture writes, so that
    // jobs, size probes and saving give the same stream. Shared with workers;
    // replaced, never changed.
    std::shared_ptr<const std::vector<JpegMarker>> m_pMarkers;
    // The same without the colour profile, for grayscale output: an RGB
    // profile fits no grey pixels. m_pMarkers itself when there is no profile.
    std::shared_ptr<const std::vector<JpegMarker>> m_pGrayMarkers;
    std::shared_ptr<const std::vector<JpegMarker>> m_pOutMarkers;  // what m_pOutImage's stream wrote
    // m_pSrcImage through its profile to sRGB, made for the first grayscale
    // compression of a picture whose profile converts pixels, then kept
    // unchanged while the record lives. User-interface thread only.
    std::shared_ptr<CDib> m_pSrgbImage;
    // The last job, of m_params, failed. User-interface thread only.
    bool m_bJobFailed = false;
};

// Size of the picture written as a bitmap file: rows, colour table and the
// 14 + 40 header bytes. 64-bit, so that no header can overflow it.
uint64_t BmpFileSize(const BITMAPINFOHEADER& bih);
// The same for m_nFileSize: 0 ("no size") when it does not fit 32 bits.
DWORD BmpFileSize32(const BITMAPINFOHEADER& bih);
