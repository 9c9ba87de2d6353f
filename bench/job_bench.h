#pragma once
#include "codec/jpeg_params.h"

class CDib;

// One whole background job of a document holding a copy of dib: from
// StartCompression to the completion notice handled on this (the UI) thread.
class CJobBench {
public:
    CJobBench(const CDib& dib, const JpegParams& params);
    ~CJobBench();
    void Run();

private:
    struct Impl;
    Impl* m_pImpl;
};
