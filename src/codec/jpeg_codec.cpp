#include "codec/jpeg_codec.h"

#include "codec/jpeg_stream.h"
#include "colour/ink_transform.h"
#include "image/dib.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/notify.h"
#include "resources/string_table.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<size_t> g_nLibraryMemoryLimit{kJpegMemoryLimit};

// A library error jumps from inside the library back into runCompress; the
// job lives in the caller's frame, which the jump never crosses.
struct CompressJob {
    JpegErrorMgr err;
    jpeg_compress_struct cinfo;
    CDib* pImage;
    CFile* pFile;
    JpegEncoding encoding;
    bool bSwap;
    const std::atomic<bool>* pCancel;
    const std::vector<JpegMarker>* pMarkers;
    CJpegCodec::Progress progress;

    ~CompressJob() { Destroy(); }
    // Safe to call twice; hands back a file error that waited for the object to go.
    std::exception_ptr Destroy()
    {
        std::exception_ptr pError = ReleaseFileDest(&cinfo);
        jpeg_destroy_compress(&cinfo);
        return pError;
    }
};

struct DecodeJob {
    JpegErrorMgr err;
    jpeg_decompress_struct cinfo;
    CFile* pFile;
    bool bSwap;
    bool bInk;          // CMYK or YCCK: the library gives ink, we convert
    bool bInvertedInk;  // Adobe writes ink inverted: 255 is no ink
    bool bReadProfile;  // an ink picture is converted through the file's CMYK profile
    JOCTET* pProfile;   // the file's ICC profile, from the library's malloc; freed here
    unsigned nProfileSize;
    const CInkTransform* pInkTransform;  // null: the plain formula
    uint64_t nStride;
    uint8_t* pPixels;  // owned by Decode
    JDIMENSION nLibraryRows;  // the rows the library gave; those below were filled
    CJpegCodec::Progress progress;

    ~DecodeJob()
    {
        Destroy();
        std::free(pProfile);
    }
    void Destroy() { jpeg_destroy_decompress(&cinfo); }  // safe to call twice
};

// The recovery point of a compression: no local here may have a destructor.
bool runCompress(CompressJob& job)
{
    jpeg_compress_struct& cinfo = job.cinfo;
    cinfo.err = InitErrorMgr(job.err);
    if (setjmp(job.err.recovery))
        return false;

    jpeg_create_compress(&cinfo);
    CJpegCodec::InitFileDest(&cinfo, job.pFile);
    cinfo.image_width = JDIMENSION(job.pImage->GetWidth());
    cinfo.image_height = JDIMENSION(job.pImage->GetHeight());
    cinfo.input_components = 3;
    // The library reads the image's own rows, so the file holds true colours
    // with swap and nothing is copied; without swap the rows pass as stored.
    cinfo.in_color_space = job.bSwap ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    const JpegParams& params = job.encoding.params;
    if (params.grayscale)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (params.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.comp_info[0].h_samp_factor = params.horizontal;
    cinfo.comp_info[0].v_samp_factor = params.vertical;
    jpeg_set_quality(&cinfo, params.quality, TRUE);
    if (job.encoding.optimizeCoding)
        cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    if (job.pMarkers) {
        for (const JpegMarker& marker : *job.pMarkers)
            jpeg_write_marker(&cinfo, marker.nCode, marker.data.data(), unsigned(marker.data.size()));
    }

    while (cinfo.next_scanline < cinfo.image_height) {
        if (job.pCancel && job.pCancel->load(std::memory_order_relaxed))
            return false;
        job.progress.Step(cinfo.next_scanline);
        JSAMPROW pRow = job.pImage->GetPixelAddress(0, int(cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &pRow, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// First recovery point of a decoding: the header and the output format, so the
// pixel block can be sized before the library commits memory of its own.
bool readHeader(DecodeJob& job)
{
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = InitErrorMgr(job.err);
    if (setjmp(job.err.recovery))
        return false;

    jpeg_create_decompress(&cinfo);
    // Beyond this the library fails (it has no backing store) instead of allocating.
    cinfo.mem->max_memory_to_use = long(g_nLibraryMemoryLimit.load());
    CJpegCodec::InitFileSource(&cinfo, job.pFile);
    if (job.bReadProfile)
        jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        cinfo.out_color_space = JCS_CMYK;
        job.bInk = true;
        job.bInvertedInk = cinfo.saw_Adobe_marker;
        // A malformed profile only leaves it out.
        if (job.bReadProfile && !jpeg_read_icc_profile(&cinfo, &job.pProfile, &job.nProfileSize))
            job.pProfile = nullptr;
    } else {
        // Grayscale comes out as three equal bytes; colour goes straight into
        // the image's blue, green, red order with swap.
        cinfo.out_color_space = job.bSwap ? JCS_EXT_BGR : JCS_RGB;
    }
    jpeg_calc_output_dimensions(&cinfo);
    // Every copy below assumes these widths.
    return cinfo.output_components == (job.bInk ? 4 : 3);
}

// iMCU rows of the library's own output past the last that data reached.
// Upsampling reaches a row across, the smoothing of progressive pictures two
// block rows: the last of these rows already shows no data, and so would every
// row below it.
constexpr JDIMENSION kRowsPastTheEnd = 4;

// The first output row that need not come from the library: once the file ran
// out in the first scan, the rows below the end show no data, and running the
// entropy decoder over invented bytes for each would cost seconds on a huge
// picture. A later scan's end leaves rows of earlier scans to decode; a few
// bytes of arithmetic coding may still hold any number of rows.
JDIMENSION firstFilledRow(const jpeg_decompress_struct& cinfo)
{
    const auto* src = reinterpret_cast<const FileSourceMgr*>(cinfo.src);
    if (!src->bEnded || src->nEndScan > 1 || cinfo.arith_code)
        return cinfo.output_height;
    const uint64_t nRowsPerIMCU = uint64_t(cinfo.max_v_samp_factor) * unsigned(cinfo.min_DCT_scaled_size);
    return JDIMENSION(std::min<uint64_t>(cinfo.output_height, (src->nEndRow + kRowsPastTheEnd) * nRowsPerIMCU));
}

// What opening the stream will take: the picture, and for a stream of several
// scans the library's coefficients (2 bytes a sample) until the last scan.
uint64_t memoryNeeded(const jpeg_decompress_struct& cinfo)
{
    uint64_t nBytes = CDib::RowStride(cinfo.output_width, 24) * cinfo.output_height;
    if (jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo))) {
        for (int c = 0; c < cinfo.num_components; ++c)
            nBytes += uint64_t(cinfo.comp_info[c].width_in_blocks) * cinfo.comp_info[c].height_in_blocks *
                      sizeof(JBLOCK);
    }
    return nBytes;
}

// A header may claim any size in a few bytes, and a file cut short still
// opens: a picture of more than a gibibyte, from a file under a thousandth of
// the memory it needs, is opened only if the user says so; and a file under a
// kilobyte never costs more than 200 MB without asking.
constexpr uint64_t kLargePictureBytes = uint64_t(1) << 30;
constexpr uint64_t kLargePictureRatio = 1000;
constexpr uint64_t kTinyFileBytes = 1024;
constexpr uint64_t kTinyFilePictureBytes = uint64_t(200) << 20;

bool mayAllocate(const jpeg_decompress_struct& cinfo, uint64_t nFileBytes, const QString& strName)
{
    const uint64_t nNeeded = memoryNeeded(cinfo);
    const bool bLarge = nNeeded > kLargePictureBytes && nFileBytes < nNeeded / kLargePictureRatio;
    const bool bTiny = nNeeded > kTinyFilePictureBytes && nFileBytes < kTinyFileBytes;
    if (!bLarge && !bTiny)
        return true;
    const QString strGigabytes = QString::number(double(nNeeded) / double(uint64_t(1) << 30), 'f', 1);
    const QString strText = QString::asprintf(LoadStringId(IDS_ASK_OPEN_LARGE).toUtf8().constData(),
                                              strName.toUtf8().constData(), unsigned(cinfo.output_width),
                                              unsigned(cinfo.output_height), strGigabytes.toUtf8().constData());
    return VlmMessageBox(strText, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void inkToPixels(const JSAMPLE* pInk, uint8_t* pDest, JDIMENSION nWidth, bool bInverted, bool bSwap)
{
    for (JDIMENSION x = 0; x < nWidth; ++x, pInk += 4, pDest += 3) {
        unsigned c = pInk[0], m = pInk[1], y = pInk[2], k = pInk[3];
        if (!bInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const uint8_t r = uint8_t((c * k + 127) / 255);
        const uint8_t g = uint8_t((m * k + 127) / 255);
        const uint8_t b = uint8_t((y * k + 127) / 255);
        pDest[0] = bSwap ? b : r;
        pDest[1] = g;
        pDest[2] = bSwap ? r : b;
    }
}

// Second recovery point: decodes every row into its final place in the block.
bool readRows(DecodeJob& job)
{
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.recovery))
        return false;

    jpeg_start_decompress(&cinfo);
    JSAMPARRAY pInkRow = nullptr;
    if (job.bInk)
        pInkRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    const uint64_t nRowBytes = uint64_t(cinfo.output_width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Rows are bottom-up: the first decoded row goes last.
        JSAMPROW pDest = job.pPixels + job.nStride * (cinfo.output_height - 1 - cinfo.output_scanline);
        if (cinfo.output_scanline > 0 && cinfo.output_scanline >= firstFilledRow(cinfo)) {
            job.nLibraryRows = cinfo.output_scanline;
            for (JDIMENSION y = cinfo.output_scanline; y < cinfo.output_height; ++y, pDest -= job.nStride)
                std::memcpy(pDest, pDest + job.nStride, size_t(job.nStride));
            // Not finished: the library would want the rows it did not give.
            return true;
        }
        job.progress.Step(cinfo.output_scanline);
        JSAMPROW pRow = pInkRow ? pInkRow[0] : pDest;
        if (jpeg_read_scanlines(&cinfo, &pRow, 1) != 1)
            return false;
        if (pInkRow && job.pInkTransform)
            job.pInkTransform->ConvertRow(pRow, pDest, cinfo.output_width);
        else if (pInkRow)
            inkToPixels(pRow, pDest, cinfo.output_width, job.bInvertedInk, job.bSwap);
        // The block is not zeroed: clear the padding so no stale memory reaches a saved bitmap.
        std::memset(pDest + nRowBytes, 0, size_t(job.nStride - nRowBytes));
    }
    job.nLibraryRows = cinfo.output_height;
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

void SetJpegMemoryLimitForTesting(size_t nBytes)
{
    g_nLibraryMemoryLimit = nBytes ? nBytes : kJpegMemoryLimit;
}

void CJpegCodec::SetImage(CDib* pImage)
{
    m_pImage = pImage;
    m_hWndNotify = nullptr;
    m_pNotifyGate = nullptr;
    m_nNotifyMsg = 0;
    m_nProgressSteps = 0;
    m_bReuseImageMemory = false;
    m_pCancel = nullptr;
    m_pMarkers = nullptr;
}

void CJpegCodec::SetNotify(CNotifyReceiver* hWndNotify, UINT nNotifyMsg, UINT nProgressSteps, LPARAM lNotifyParam)
{
    m_hWndNotify = hWndNotify;
    m_pNotifyGate = nullptr;
    m_nNotifyMsg = nNotifyMsg;
    m_nProgressSteps = nProgressSteps;
    m_lNotifyParam = lNotifyParam;
}

void CJpegCodec::SetNotify(CNoticeGate* pGate, UINT nNotifyMsg, UINT nProgressSteps, LPARAM lNotifyParam)
{
    SetNotify(static_cast<CNotifyReceiver*>(nullptr), nNotifyMsg, nProgressSteps, lNotifyParam);
    m_pNotifyGate = pGate;
}

void CJpegCodec::Progress::Begin(const CJpegCodec& codec, UINT nHeight)
{
    hWnd = codec.m_hWndNotify;
    pGate = codec.m_pNotifyGate;
    nMsg = codec.m_nNotifyMsg;
    lParam = codec.m_lNotifyParam;
    nTotal = nHeight;
    nInterval = codec.m_nProgressSteps ? nHeight / codec.m_nProgressSteps : 0;
    nCounter = 0;
}

void CJpegCodec::Progress::Step(UINT nRowsDone)
{
    if (!hWnd && !pGate)
        return;
    const UINT nPrevious = nCounter++;
    if (nPrevious > nInterval) {
        const WPARAM wParam = (WPARAM(nTotal & 0xFFFF) << 16) | WPARAM(nRowsDone & 0xFFFF);
        if (pGate)
            pGate->Send(nMsg, wParam, lParam);
        else
            SendNotify(hWnd, nMsg, wParam, lParam);
        nCounter = 0;
    }
}

bool CJpegCodec::LoadFile(const QString& strPath)
{
    if (!m_pImage || strPath.isEmpty())
        return false;
    return DecodeFile(strPath) || m_pImage->LoadBmp(strPath);
}

bool CJpegCodec::CompressToFile(const QString& strPath, const JpegEncoding& encoding)
{
    // Nothing to write: leave any existing file alone.
    if (!m_pImage || m_pImage->GetBitCount() != 24)
        return false;
    CFile file;
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite))
        return false;
    const bool bOk = Compress(file, encoding, true);
    file.Close();
    return bOk;
}

bool CJpegCodec::Compress(CFile& file, const JpegEncoding& encoding, bool bSwap)
{
    if (!m_pImage || m_pImage->GetBitCount() != 24)
        return false;
    CompressJob job{};
    job.pImage = m_pImage;
    job.pFile = &file;
    job.encoding = encoding;
    job.bSwap = bSwap;
    job.pCancel = m_pCancel;
    job.pMarkers = m_pMarkers;
    job.progress.Begin(*this, UINT(m_pImage->GetHeight()));
    const bool bOk = runCompress(job);
    if (std::exception_ptr pError = job.Destroy())
        std::rethrow_exception(pError);
    return bOk;
}

bool CJpegCodec::DecodeFile(const QString& strPath)
{
    if (!m_pImage)
        return false;
    CFile file;
    if (!file.Open(strPath, CFile::modeRead))
        return false;
    const bool bOk = DecodeStream(file, true, QFileInfo(strPath).fileName(), true);
    try {
        file.Close();
    } catch (const CFileException&) {
        // Everything was read; a complaint on closing changes nothing.
    }
    return bOk;
}

bool CJpegCodec::Decode(CFile& file, bool bSwap)
{
    return DecodeStream(file, bSwap, QString(), false);
}

bool CJpegCodec::DecodeStream(CFile& file, bool bSwap, const QString& strAskName, bool bInkProfile)
{
    if (!m_pImage)
        return false;
    DecodeJob job{};
    job.pFile = &file;
    job.bSwap = bSwap;
    job.bReadProfile = bInkProfile;
    if (!readHeader(job))
        return false;
    const CInkTransform ink(job.pProfile, job.nProfileSize, job.bInvertedInk, bSwap);
    if (ink.IsValid())
        job.pInkTransform = &ink;
    if (!strAskName.isEmpty() && !mayAllocate(job.cinfo, file.GetLength(), strAskName))
        return false;

    const jpeg_decompress_struct& cinfo = job.cinfo;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = LONG(cinfo.output_width);
    bih.biHeight = LONG(cinfo.output_height);
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biCompression = BI_RGB;
    job.nStride = CDib::RowStride(cinfo.output_width, 24);
    const uint64_t nBytes = job.nStride * cinfo.output_height;
    PixelBlock pixels = m_bReuseImageMemory ? m_pImage->ReleasePixels(nBytes) : PixelBlock();
    if (!pixels)
        pixels = AllocPixelBlock(nBytes);
    if (!pixels) {
        job.Destroy();  // give back the library's memory before the message
        ReportOutOfMemory();
        return false;
    }
    job.pPixels = pixels.get();
    job.progress.Begin(*this, cinfo.image_height);
    if (!readRows(job))
        return false;
    m_nLibraryRows = job.nLibraryRows;
    job.Destroy();
    return m_pImage->Attach(bih, std::move(pixels));
}
