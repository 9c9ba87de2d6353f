/*
 * Stands in for a scanner manager behind the DSM_Entry call. A test queues answers by data type
 * and message; each call logs its name, takes the next answer from the matching queue, fills or
 * records the caller's data and returns the answer's code. The script, log and record are globals
 * of the module, so they last from call to call until FakeDsm_Reset clears them.
 */
#include "fake_dsm.h"

#include "platform/global_memory.h"
#include "platform/win_types.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>

namespace {

// Each pair of data type and message has its own queue, so order matters only among answers to the
// same pair.
std::map<std::pair<TW_UINT16, TW_UINT16>, std::deque<FakeDsmAnswer>> g_script;
std::string g_log;
FakeDsmRecord g_record;

const char* nameOf(TW_UINT16 nDAT, TW_UINT16 nMSG)
{
    switch (nMSG) {
    case MSG_OPENDSM: return "OPENDSM";
    case MSG_CLOSEDSM: return "CLOSEDSM";
    case MSG_OPENDS: return "OPENDS";
    case MSG_CLOSEDS: return "CLOSEDS";
    case MSG_GETDEFAULT: return "GETDEFAULT";
    case MSG_USERSELECT: return "USERSELECT";
    case MSG_SET: return nDAT == DAT_CAPABILITY ? "SET" : "?";
    case MSG_ENABLEDS: return "ENABLEDS";
    case MSG_DISABLEDS: return "DISABLEDS";
    case MSG_PROCESSEVENT: return "EVENT";
    case MSG_GET: return nDAT == DAT_IMAGENATIVEXFER ? "GET" : "?";
    case MSG_ENDXFER: return "ENDXFER";
    default: return "?";
    }
}

// Uses up the answer it returns: one pushed step serves one call.
FakeDsmAnswer next(TW_UINT16 nDAT, TW_UINT16 nMSG)
{
    auto it = g_script.find({nDAT, nMSG});
    if (it == g_script.end() || it->second.empty()) {
        FakeDsmAnswer answer;
        if (nMSG == MSG_PROCESSEVENT)
            answer.rc = TWRC_NOTDSEVENT;
        return answer;
    }
    FakeDsmAnswer answer = it->second.front();
    it->second.pop_front();
    return answer;
}

// A 1x1 8-bit gray packed bitmap whose one pixel is nValue; its table is a ramp.
HGLOBAL makeImage(int nValue)
{
    // 40 bytes of header, 1024 of colour table and 4 for the one row, since bitmap rows are padded
    // to four bytes: 1068 in all.
    const size_t nSize = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 4;
    HGLOBAL h = VlmGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nSize);
    auto* p = static_cast<uint8_t*>(VlmGlobalLock(h));
    // The fields left at zero mean an uncompressed bitmap with the full 256-colour table.
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = 1;
    info.biHeight = 1;
    info.biPlanes = 1;
    info.biBitCount = 8;
    info.biSizeImage = 4;
    std::memcpy(p, &info, sizeof(info));
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q{BYTE(i), BYTE(i), BYTE(i), 0};
        std::memcpy(p + sizeof(info) + i * sizeof(RGBQUAD), &q, sizeof(q));
    }
    // The pixel is the first byte of the last four; the other three are padding, zeroed by the
    // allocation.
    p[nSize - 4] = uint8_t(nValue);
    return h;
}

void fillIdentity(TW_IDENTITY* pId, const char* pszProduct)
{
    // Without a scripted product name the caller's identity is left as it was.
    if (!pId || !pszProduct)
        return;
    pId->Id = 7;
    std::strncpy(pId->ProductName, pszProduct, sizeof(pId->ProductName) - 2);
}

}  // namespace

extern "C" {

TW_EXPORT void FakeDsm_Reset()
{
    g_script.clear();
    g_log.clear();
    g_record = FakeDsmRecord{};
}

// Copies the answer but not the product text it points to, which must live until the answer has
// been used.
TW_EXPORT void FakeDsm_Push(TW_UINT16 nDAT, TW_UINT16 nMSG, const FakeDsmAnswer* pAnswer)
{
    g_script[{nDAT, nMSG}].push_back(*pAnswer);
}

// The pointer leads into the live log, so it holds only until the next DSM_Entry call or reset.
TW_EXPORT const char* FakeDsm_Log()
{
    return g_log.c_str();
}

TW_EXPORT const FakeDsmRecord* FakeDsm_Record()
{
    return &g_record;
}

TW_EXPORT TW_UINT16 TW_CALL DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* /*pDest*/, TW_UINT32 /*nDG*/, TW_UINT16 nDAT,
                                      TW_UINT16 nMSG, TW_MEMREF pData)
{
    if (!g_log.empty())
        g_log += ' ';
    g_log += nameOf(nDAT, nMSG);
    // Taken before the switch, so a call uses up its answer whatever the message. The data below
    // is also filled in when the scripted code is a failure.
    const FakeDsmAnswer answer = next(nDAT, nMSG);
    switch (nMSG) {
    case MSG_OPENDSM:
        g_record.appAtOpen = *pOrigin;
        g_record.parentAtOpen = *static_cast<void**>(pData);
        break;
    case MSG_GETDEFAULT:
    case MSG_USERSELECT:
        fillIdentity(static_cast<TW_IDENTITY*>(pData), answer.product);
        break;
    case MSG_SET: {
        auto* pCap = static_cast<TW_CAPABILITY*>(pData);
        g_record.capability = *pCap;
        // The size and value are copied now, as the caller owns the container and may free it
        // after the call.
        g_record.nContainerSize = VlmGlobalSize(pCap->hContainer);
        if (const void* p = VlmGlobalLock(pCap->hContainer))
            std::memcpy(&g_record.container, p, sizeof(TW_ONEVALUE));
        break;
    }
    case MSG_ENABLEDS:
        g_record.ui = *static_cast<TW_USERINTERFACE*>(pData);
        break;
    case MSG_PROCESSEVENT:
        static_cast<TW_EVENT*>(pData)->TWMessage = answer.twMessage;
        break;
    // A new bitmap is handed over to the caller and not kept here. With image at 0 the raw handle
    // goes back instead, which lets a test return a null or bogus one.
    case MSG_GET:
        *static_cast<TW_HANDLE*>(pData) = answer.image ? makeImage(answer.image)
                                                        : reinterpret_cast<TW_HANDLE>(answer.handle);
        break;
    case MSG_ENDXFER:
        static_cast<TW_PENDINGXFERS*>(pData)->Count = answer.count;
        break;
    default:
        break;
    }
    return answer.rc;
}
}
