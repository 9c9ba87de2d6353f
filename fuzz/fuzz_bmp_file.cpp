// The bitmap file reader, from memory and from a file, then the conversion to
// 24 bits every opened picture goes through.
#include "fuzz_support.h"
#include "image/dib.h"
#include "image/dib_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    DibParts parts;
    const bool bRead = ReadBmpFile(pData, nSize, parts);
    CDib dib;
    if (dib.LoadBmp(WriteScratchFile(pData, nSize, "bmp")) != bRead)
        __builtin_trap();  // the two paths must agree
    if (bRead)
        dib.ConvertTo(24);
    return 0;
}
