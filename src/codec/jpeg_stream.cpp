#include "codec/jpeg_stream.h"

#include "codec/jpeg_codec.h"
#include "platform/file.h"

#include <jerror.h>

#include <algorithm>
#include <memory>
#include <new>

// The manager holds an exception_ptr, so it is built in place in pool memory.
static_assert(alignof(FileDestMgr) <= alignof(double), "pool blocks are aligned for double");

namespace {

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorMgr*>(cinfo->err)->recovery, 1);
}

FileDestMgr* destOf(j_compress_ptr cinfo)
{
    return reinterpret_cast<FileDestMgr*>(cinfo->dest);
}

FileSourceMgr* sourceOf(j_decompress_ptr cinfo)
{
    return reinterpret_cast<FileSourceMgr*>(cinfo->src);
}

void initDestination(j_compress_ptr cinfo)
{
    FileDestMgr* dest = destOf(cinfo);
    dest->pBuffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kStreamBufferSize));
    dest->pub.next_output_byte = dest->pBuffer;
    dest->pub.free_in_buffer = kStreamBufferSize;
}

// A C++ exception must never unwind through the library's C frames: the error
// is caught here, parked in the manager, and the library is left by its error
// manager only after the handler has ended. Compress rethrows it.
boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    FileDestMgr* dest = destOf(cinfo);
    bool bFailed = !dest->pFile;
    if (dest->pFile) {
        try {
            dest->pFile->Write(dest->pBuffer, unsigned(kStreamBufferSize));
        } catch (...) {
            dest->pendingError = std::current_exception();
            bFailed = true;
        }
    }
    if (bFailed)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->pBuffer;
    dest->pub.free_in_buffer = kStreamBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    FileDestMgr* dest = destOf(cinfo);
    const size_t nCount = kStreamBufferSize - dest->pub.free_in_buffer;
    bool bFailed = false;
    if (dest->pFile) {
        try {
            if (nCount > 0)
                dest->pFile->Write(dest->pBuffer, unsigned(nCount));
            dest->pFile->Flush();
        } catch (const CFileException&) {
            bFailed = true;
        } catch (...) {
            // Not a file error: the caller gets it back, as from emptyOutputBuffer.
            dest->pendingError = std::current_exception();
            bFailed = true;
        }
    } else {
        bFailed = nCount > 0;  // the bytes would be lost
    }
    if (bFailed)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

void initSource(j_decompress_ptr cinfo)
{
    sourceOf(cinfo)->start_of_file = TRUE;
}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    FileSourceMgr* src = sourceOf(cinfo);
    size_t nRead = 0;
    if (src->pFile) {
        try {
            nRead = std::min<size_t>(src->pFile->Read(src->pBuffer, unsigned(kStreamBufferSize)), kStreamBufferSize);
        } catch (...) {
            nRead = 0;  // a read error ends the data like the end of the file
        }
    }
    if (nRead == 0) {
        if (src->start_of_file)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Cut short: an end-of-image marker lets the library finish the picture.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        if (!src->bEnded) {
            // The Huffman decoder holds up to 64 bits read ahead, each of which
            // may end one more MCU of real data.
            const JDIMENSION nPerRow = std::max<JDIMENSION>(cinfo->MCUs_per_row, 1);
            src->bEnded = TRUE;
            src->nEndScan = cinfo->input_scan_number;
            src->nEndRow = cinfo->input_iMCU_row + (64 + nPerRow - 1) / nPerRow;
        }
        src->pBuffer[0] = 0xFF;
        src->pBuffer[1] = JPEG_EOI;
        nRead = 2;
    }
    src->pub.next_input_byte = src->pBuffer;
    src->pub.bytes_in_buffer = nRead;
    src->start_of_file = FALSE;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long nCount)
{
    if (nCount <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    while (size_t(nCount) > src->bytes_in_buffer) {
        nCount -= long(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += nCount;
    src->bytes_in_buffer -= size_t(nCount);
}

void termSource(j_decompress_ptr) {}

}  // namespace

jpeg_error_mgr* InitErrorMgr(JpegErrorMgr& err)
{
    jpeg_error_mgr* pErr = jpeg_std_error(&err.pub);
    pErr->error_exit = errorExit;
    // A failure is reported as a false result; the library's text would only
    // reach a terminal, as when a bitmap is first tried as JPEG.
    pErr->output_message = [](j_common_ptr) {};
    return pErr;
}

std::exception_ptr ReleaseFileDest(j_compress_ptr cinfo)
{
    if (!cinfo->dest || cinfo->dest->init_destination != initDestination)
        return nullptr;
    FileDestMgr* dest = destOf(cinfo);
    std::exception_ptr pError = std::move(dest->pendingError);
    std::destroy_at(dest);
    cinfo->dest = nullptr;
    return pError;
}

void CJpegCodec::InitFileDest(jpeg_compress_struct* cinfo, CFile* pFile)
{
    if (!cinfo->dest || cinfo->dest->init_destination != initDestination) {
        void* pBlock = (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT,
                                                  sizeof(FileDestMgr));
        cinfo->dest = &(new (pBlock) FileDestMgr{})->pub;
    }
    FileDestMgr* dest = destOf(cinfo);
    dest->pub.init_destination = initDestination;
    dest->pub.empty_output_buffer = emptyOutputBuffer;
    dest->pub.term_destination = termDestination;
    dest->pFile = pFile;
}

void CJpegCodec::InitFileSource(jpeg_decompress_struct* cinfo, CFile* pFile)
{
    if (!cinfo->src || cinfo->src->init_source != initSource) {
        auto* src = static_cast<FileSourceMgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSourceMgr)));
        src->pBuffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                       JPOOL_PERMANENT, kStreamBufferSize));
        cinfo->src = &src->pub;
    }
    FileSourceMgr* src = sourceOf(cinfo);
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInputBuffer;
    src->pub.skip_input_data = skipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pFile = pFile;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->bEnded = FALSE;
}
