// The three functions every plug-in exports, built on its g_spiFormat.
#include "packed_dib.h"
#include "spi_format.h"
#include "spi_input.h"

#include <cstring>

namespace {

// Cuts text that does not fit and returns the length without the terminator: "*.gif" into 4 bytes
// stores "*.g" and returns 3. A null pointer or empty buffer gives 0 and writes nothing.
int copyText(const char* pszText, char* pBuf, int nBufLen)
{
    if (!pszText || !pBuf || nBufLen <= 0)
        return 0;
    size_t n = std::strlen(pszText);
    if (n > size_t(nBufLen - 1))
        n = size_t(nBufLen - 1);
    std::memcpy(pBuf, pszText, n);
    pBuf[n] = '\0';
    return int(n);
}

}  // namespace

extern "C" {

SPI_EXPORT int SPI_CALL GetPluginInfo(int infono, char* buf, int buflen)
{
    switch (infono) {
    case 0: return copyText(SPI_VERSION_IMPORT, buf, buflen);
    case 1: return copyText(g_spiFormat.pszName, buf, buflen);
    case 2: return copyText(g_spiFormat.pszPattern, buf, buflen);
    case 3: return copyText(g_spiFormat.pszDescription, buf, buflen);
    default: return 0;
    }
}

SPI_EXPORT int SPI_CALL IsSupported(char* /*filename*/, uintptr_t dw)
{
    // dw is the address of the file's head; a null one carries nothing to judge.
    if (!dw)
        return 0;
    // The size passed is fixed, so the block at dw must hold SPI_HEAD_SIZE readable bytes.
    return g_spiFormat.pfnIsHead(reinterpret_cast<const uint8_t*>(dw), SPI_HEAD_SIZE) ? 1 : 0;
}

SPI_EXPORT int SPI_CALL GetPicture(char* buf, long len, unsigned int flag, SPI_HANDLE* pHBInfo, SPI_HANDLE* pHBm,
                                   SPI_PROGRESS lpProgressCallback, long lData)
{
    if (!pHBInfo || !pHBm)
        return SPI_OTHER_ERROR;
    *pHBInfo = nullptr;
    *pHBm = nullptr;
    // A nonzero answer cancels, here before any input is read.
    if (lpProgressCallback && lpProgressCallback(0, 1, lData))
        return SPI_ABORT;
    CSpiInput input;
    int nResult = input.Open(buf, len, flag);
    if (nResult != SPI_SUCCESS)
        return nResult;
    // Does not rely on an earlier IsSupported call: the head is tested again before decoding.
    if (!g_spiFormat.pfnIsHead(input.Data(), input.Size()))
        return SPI_NOT_SUPPORTED;
    // Owns the picture until Release, so an early return below frees it and leaves the host's
    // handles null.
    CPackedDib dib;
    nResult = g_spiFormat.pfnDecode(input.Data(), input.Size(), dib);
    if (nResult != SPI_SUCCESS)
        return nResult;
    dib.ClearPadding();
    // Last point to cancel: after Release the host would have blocks to free.
    if (lpProgressCallback && lpProgressCallback(1, 1, lData))
        return SPI_ABORT;
    dib.Release(pHBInfo, pHBm);
    return SPI_SUCCESS;
}

}  // extern "C"
