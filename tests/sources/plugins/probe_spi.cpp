// Claims every file and fails to read it, noting what it was given. The test
// reads the notes through TestProbeState after opening this module itself.
#include "probe_state.h"

#include <cstring>

namespace {
ProbeState g_state;
}

extern "C" {

SPI_EXPORT ProbeState* TestProbeState()
{
    return &g_state;
}

SPI_EXPORT int SPI_CALL GetPluginInfo(int infono, char* buf, int buflen)
{
    if (infono != 0 || buflen < 5)
        return 0;
    std::memcpy(buf, "00IN", 5);
    return 4;
}

SPI_EXPORT int SPI_CALL IsSupported(char* filename, uintptr_t dw)
{
    ++g_state.nSupportedCalls;
    std::strncpy(g_state.szLastName, filename, sizeof g_state.szLastName - 1);
    std::memcpy(g_state.head, reinterpret_cast<const void*>(dw), SPI_HEAD_SIZE);
    return 1;
}

SPI_EXPORT int SPI_CALL GetPicture(char*, long, unsigned int, SPI_HANDLE*, SPI_HANDLE*, SPI_PROGRESS, long)
{
    ++g_state.nPictureCalls;
    return SPI_BROKEN_DATA;
}

}  // extern "C"
