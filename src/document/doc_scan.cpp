// Pictures entering the document from a scanner, and the choice of scanner.
#include "document/vellumine_doc.h"

#include "document/doc_interfaces.h"
#include "document/doc_internal.h"
#include "image/dib.h"
#include "platform/global_memory.h"
#include "sources/twain_source.h"

#include <QScopeGuard>

#include <cfenv>

namespace {

// The identity the program presents to the scanner manager.
constexpr char kIdentityInfo[] = "Vellumine";
constexpr char kProductName[] = "Vellumine";
constexpr char kManufacturer[] = "Vellumine Project";
constexpr char kProductFamily[] = "Vellumine";

constexpr TW_BOOL kShowUI = 8;
constexpr TW_UINT16 kTransferRequest = 3;

// Drivers may leave the floating-point unit in any state; start from the default.
void resetFloatingPoint()
{
    std::fesetenv(FE_DFL_ENV);
}

// Closes whatever the acquisition still has open, in order.
void closeAll(CTwainSource& twain)
{
    twain.DisableSource();
    twain.CloseSource();
    twain.CloseSourceManager();
}

}  // namespace

void CVellumineDoc::OnTwainAcquire()
{
    if (!m_pFrame || m_bScanning)
        return;
    std::unique_ptr<ImageEntry> pEntry = NewSourceEntry();
    if (!pEntry)
        return;
    pEntry->m_nSource = SOURCE_TWAIN;
    pEntry->m_bModified = 1;

    resetFloatingPoint();
    CDocFrame* pFrame = m_pFrame;
    pFrame->ShowWaitCursor(true);
    pFrame->EnableMainWindow(false);
    m_bScanning = true;
    CTwainSource twain;
    HGLOBAL hImage = nullptr;
    const auto cleanUp = qScopeGuard([&] {
        if (m_pFrame)
            m_pFrame->ShowWaitCursor(false);
        VlmGlobalFree(hImage);
        closeAll(twain);
    });

    twain.SetIdentity(kIdentityInfo, kProductName, kManufacturer, kProductFamily);
    bool bLoaded = false;
    if (twain.Acquire(VlmGetMainWindow(), kShowUI, kTransferRequest)) {
        twain.RunModalLoop();
        hImage = twain.GetImageHandle();
        // The block comes from outside: read within its size.
        if (const void* pBlock = VlmGlobalLock(hImage)) {
            bLoaded = pEntry->m_pSrcImage->CreateFromPackedDib(pBlock, VlmGlobalSize(hImage), nullptr, 0);
            VlmGlobalUnlock(hImage);
        }
    }
    m_bScanning = false;
    // The frame may not have survived the loop; closing is refused while it runs.
    if (!m_pFrame)
        return;
    m_pFrame->EnableMainWindow(true);
    m_pFrame->ActivateMainWindow();

    if (!bLoaded || !ToTrueColour(*pEntry->m_pSrcImage))
        return;
    pEntry->m_nFileSize = BmpFileSize32(*pEntry->m_pSrcImage->GetInfo());
    AddNamedEntry(std::move(pEntry));  // names it "TWAIN%d" and uses the number up on success
}

void CVellumineDoc::OnTwainSelect()
{
    if (m_bScanning)
        return;
    resetFloatingPoint();
    if (m_pFrame)
        m_pFrame->ShowWaitCursor(true);
    {
        CTwainSource twain;
        twain.ChooseSource(kIdentityInfo, kProductName, kManufacturer, kProductFamily);
        closeAll(twain);
    }
    if (m_pFrame)
        m_pFrame->ShowWaitCursor(false);
}
