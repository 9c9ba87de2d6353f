#pragma once
// The library's destination and source managers on a CFile, 4096 bytes a call.
#include <cstdio>
#include <exception>

#include <jpeglib.h>

class CFile;

constexpr size_t kStreamBufferSize = 4096;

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
};
