// The plug-in host with a plug-in that hands the input back as its blocks
// (echo_spi.cpp), with any result and one block, both or none: LoadImage
// reads them within what the allocator holds, takes a picture only from a
// success with both, and frees whatever the plug-in left.
#include "fuzz_support.h"
#include "image/dib.h"
#include "sources/susie_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    static CSusieHost s_host;
    static const int nLoaded = s_host.LoadPlugins(false, QStringLiteral(VLM_FUZZ_SPI_DIR));
    if (nLoaded != 1)
        __builtin_trap();  // the echo plug-in must be there
    CDib dib;
    if (!s_host.LoadImage(&dib, WriteScratchFile(pData, nSize, "echo")))
        return 0;
    if (pData[0] != 0 || (pData[1] & 3) != 3)
        __builtin_trap();  // a picture from a plug-in that failed or left a block out
    dib.ConvertTo(24);
    return 0;
}
