// The plug-in host with a plug-in that hands the input back as its blocks
// (echo_spi.cpp): LoadImage reads them within what the allocator holds.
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
    if (s_host.LoadImage(&dib, WriteScratchFile(pData, nSize, "echo")))
        dib.ConvertTo(24);
    return 0;
}
