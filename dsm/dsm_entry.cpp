// The manager's one export. Everything else in the module is hidden.
#include "source_manager.h"

#include <exception>

extern "C" TW_EXPORT TW_UINT16 TW_CALL DSM_Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG,
                                                 TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData)
{
    static CSourceManager manager;
    // No exception may cross into the program.
    try {
        return manager.Entry(pOrigin, pDest, DG, DAT, MSG, pData);
    } catch (const std::exception&) {
        return TWRC_FAILURE;
    }
}
