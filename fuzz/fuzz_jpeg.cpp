// The JPEG loader: from a memory stream as the background jobs decode, or
// (built with VLM_FUZZ_FROM_FILE) from a file as opening does, where a file
// the JPEG decoder refuses goes on to the bitmap reader.
#include "codec/jpeg_codec.h"
#include "fuzz_support.h"
#include "image/dib.h"
#include "platform/mem_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QuietMessageBoxes();
    CDib dib;
    CJpegCodec codec;
    codec.SetImage(&dib);
#ifdef VLM_FUZZ_FROM_FILE
    codec.LoadFile(WriteScratchFile(pData, nSize, "jpg"));
#else
    // This path decodes only our own encoder's stream of a picture the
    // document already holds, so its size was paid for before: the harness
    // keeps such pictures to what the fuzzer can afford.
    SetPixelBlockLimitForTesting(256u << 20);
    CMemFile file;
    if (nSize > 0)
        file.Write(pData, unsigned(nSize));
    file.SeekToBegin();
    codec.Decode(file, nSize % 2 == 0);
#endif
    return 0;
}
