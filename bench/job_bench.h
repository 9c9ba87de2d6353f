#pragma once
#include "codec/jpeg_params.h"

#include <cstdint>

class CDib;

// One whole background job of a document holding a copy of dib: from
// StartCompression to the completion notice handled on this (the UI) thread.
class CJobBench {
public:
    CJobBench(const CDib& dib, const JpegEncoding& encoding);
    ~CJobBench();
    void Run();
    // A target search through the document's size workers, from no sizes
    // known: the highest quality whose file is at most nTarget bytes.
    int Search(uint64_t nTarget);

private:
    struct Impl;
    Impl* m_pImpl;
};
