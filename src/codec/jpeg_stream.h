#pragma once
// The library's destination and source managers on a CFile, 4096 bytes a call,
// and the error manager that returns to the codec's recovery point.
#include <csetjmp>
#include <cstdio>
#include <exception>

#include <jpeglib.h>

class CFile;

constexpr size_t kStreamBufferSize = 4096;

// Lives in the library's permanent pool: constructed in place by InitFileDest,
// destroyed by ReleaseFileDest before the object is.
struct FileDestMgr {
    jpeg_destination_mgr pub;
    CFile* pFile;
    JOCTET* pBuffer;
    // A file error from empty_output_buffer waits here while the library unwinds.
    std::exception_ptr pendingError;
};

struct FileSourceMgr {
    jpeg_source_mgr pub;
    CFile* pFile;
    JOCTET* pBuffer;
    boolean start_of_file;
    // Where the file ran out, once it has: the scan the library was reading,
    // and the last iMCU row of it that the data read may still reach.
    boolean bEnded;
    int nEndScan;
    JDIMENSION nEndRow;
};

// The standard error manager whose error_exit writes the library's message and
// jumps back to `recovery`. The function that calls setjmp on it, and every
// frame between it and the library, must hold no object with a destructor.
struct JpegErrorMgr {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

jpeg_error_mgr* InitErrorMgr(JpegErrorMgr& err);

// Hands back the file error waiting in the object's FileDestMgr, if it has one,
// and ends the manager's life. Call right before jpeg_destroy_compress.
std::exception_ptr ReleaseFileDest(j_compress_ptr cinfo);
