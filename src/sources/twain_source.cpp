/*
 * Drives a scanner through the data source manager library, which OpenSourceManager loads at run
 * time and CallDsm calls for every request. The open manager, the open source and the enabled
 * source are nested states: Acquire enters them in that order, and they must be left in reverse,
 * which m_bDsmOpen, m_bDsOpen and m_bDsEnabled guard. RunModalLoop then polls ProcessEvent, which
 * starts the transfers or closes everything on the source's notice and so ends the loop. The last
 * image stays in m_hImage for the caller.
 */
#include "sources/twain_source.h"

#include "resources/string_table.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

#include <dlfcn.h>

namespace {

QString g_strManagerFolder;

void copyText(TW_STR32& dest, const char* pszText)
{
    // Clearing all 34 bytes first supplies the NUL: of a 40-character text 32 are copied, and
    // bytes 32 and 33 stay zero. A null text leaves the field empty.
    std::memset(dest, 0, sizeof(dest));
    if (pszText)
        std::strncpy(dest, pszText, sizeof(dest) - 2);  // 32 characters and the NUL
}

// Handles below 32 are error values of the platform, never an image.
bool isBlockHandle(TW_HANDLE h)
{
    return reinterpret_cast<uintptr_t>(h) >= 32;
}

// The manager's file name on this platform: the table's name with the
// platform's library suffix.
QString managerFileName()
{
    const QString strName = LoadStringId(IDS_TWAIN_DSM_NAME).left(34);
#ifdef _WIN32
    return strName;
#else
    // Only the last suffix goes: a name such as a.b.dll becomes a.b.so.
    return QFileInfo(strName).completeBaseName() + QLatin1String(".so");
#endif
}

}  // namespace

CTwainSource::CTwainSource()
    : m_bDsmOpen(0),
      m_hDsmLib(nullptr),
      m_appId{},
      m_srcId{},
      m_bDsOpen(0),
      m_bDsEnabled(0),
      m_pfnDsmEntry(nullptr),
      m_ui{},
      m_hWndParent(nullptr),
      m_nTransfer(0),
      m_hImage(nullptr)
{
}

CTwainSource::~CTwainSource()
{
    // Inside out, because CloseSource refuses while the source is enabled and CloseSourceManager
    // does nothing while a source is open.
    if (m_bDsEnabled)
        DisableSource();
    if (m_bDsOpen)
        CloseSource();
    CloseSourceManager();
}

void CTwainSource::SetManagerFolder(const QString& strFolder)
{
    g_strManagerFolder = strFolder;
}

QString CTwainSource::GetManagerPath()
{
    QString strFolder = g_strManagerFolder;
    if (strFolder.isEmpty())
        strFolder = QCoreApplication::applicationDirPath();
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    return strFolder + managerFileName();
}

void CTwainSource::SetIdentity(const char* pszInfo, const char* pszProductName, const char* pszManufacturer,
                               const char* pszProductFamily)
{
    // Zero asks the manager for an id, which it can write back through the pointer CallDsm passes.
    m_appId.Id = 0;
    m_appId.Version.MajorNum = 1;
    m_appId.Version.MinorNum = 5;
    m_appId.Version.Language = TWLG_USA;
    m_appId.Version.Country = TWCY_USA;
    copyText(m_appId.Version.Info, pszInfo);
    m_appId.ProtocolMajor = TWON_PROTOCOLMAJOR;
    m_appId.ProtocolMinor = TWON_PROTOCOLMINOR;
    m_appId.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copyText(m_appId.Manufacturer, pszManufacturer);
    copyText(m_appId.ProductFamily, pszProductFamily);
    copyText(m_appId.ProductName, pszProductName);
    // Has to be found before OpenSourceManager and EnableSource, which hand it on as the parent.
    m_hWndParent = VlmGetMainWindow();
}

TW_UINT16 CTwainSource::CallDsm(TW_IDENTITY* pDest, TW_UINT32 nDG, TW_UINT16 nDAT, TW_UINT16 nMSG, TW_MEMREF pData)
{
    // Without a loaded manager every request fails here, so callers need no check of their own. A
    // null pDest addresses the manager itself, &m_srcId the source.
    if (!m_pfnDsmEntry)
        return TWRC_FAILURE;
    return m_pfnDsmEntry(&m_appId, pDest, nDG, nDAT, nMSG, pData);
}

bool CTwainSource::OpenSourceManager()
{
    if (m_bDsmOpen)
        return true;
    const QString strPath = GetManagerPath();
    if (!QFileInfo(strPath).isFile())
        return false;
    // By the path just checked: a bare name would be looked up in the
    // system's library folders instead. Never unloaded: a manager that made
    // toolkit objects may have left registrations pointing into it.
    m_hDsmLib = dlopen(QFile::encodeName(strPath).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_hDsmLib)
        return false;
    m_pfnDsmEntry = reinterpret_cast<DSMENTRYPROC>(dlsym(m_hDsmLib, TW_DSM_ENTRY_NAME));
    if (m_pfnDsmEntry) {
        const TW_UINT16 rc = CallDsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &m_hWndParent);
        m_bDsmOpen = rc == TWRC_SUCCESS ? 1 : 0;
    }
    if (!m_bDsmOpen) {
        // Nothing would release it later: only an open manager is closed.
        dlclose(m_hDsmLib);
        m_hDsmLib = nullptr;
        m_pfnDsmEntry = nullptr;
    }
    return m_bDsmOpen != 0;
}

bool CTwainSource::CloseSourceManager()
{
    // True here means nothing was refused, not that the manager is closed: an open source keeps it
    // open.
    if (!m_bDsmOpen || m_bDsOpen)
        return true;
    // A refusal leaves the library and the entry point in place, so that closing can be tried
    // again.
    if (CallDsm(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &m_hWndParent) != TWRC_SUCCESS)
        return false;
    m_bDsmOpen = 0;
    dlclose(m_hDsmLib);
    m_hDsmLib = nullptr;
    m_pfnDsmEntry = nullptr;
    m_srcId.Id = 0;
    return true;
}

bool CTwainSource::OpenSource()
{
    if (!m_bDsmOpen)
        return false;
    if (m_bDsOpen)
        return true;
    if (CallDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_srcId) == TWRC_SUCCESS)
        m_bDsOpen = 1;
    return m_bDsOpen != 0;
}

bool CTwainSource::CloseSource()
{
    if (!m_bDsOpen || m_bDsEnabled)
        return false;
    if (CallDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_srcId) != TWRC_SUCCESS)
        return false;
    m_bDsOpen = 0;
    m_srcId.Id = 0;
    m_srcId.ProductName[0] = '\0';
    return true;
}

TW_UINT16 CTwainSource::SelectSource()
{
    if (m_bDsOpen)
        return TWRC_FAILURE;
    // The dialog works on a copy, so a cancelled or failed selection leaves m_srcId as it was. The
    // default is fetched first to prefill that copy; the selection goes ahead even if this fails.
    TW_IDENTITY scratch{};
    CallDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &scratch);
    const TW_UINT16 rc = CallDsm(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &scratch);
    if (rc == TWRC_SUCCESS)
        m_srcId = scratch;
    return rc;
}

TW_UINT16 CTwainSource::SetNativeTransfer()
{
    HGLOBAL hContainer = VlmGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TW_ONEVALUE));
    if (!hContainer)
        return TWRC_FAILURE;
    auto* pValue = static_cast<TW_ONEVALUE*>(VlmGlobalLock(hContainer));
    pValue->ItemType = TWTY_UINT16;
    pValue->Item = TWSX_NATIVE;
    VlmGlobalUnlock(hContainer);
    TW_CAPABILITY cap{};
    cap.Cap = ICAP_XFERMECH;
    cap.ConType = TWON_ONEVALUE;
    cap.hContainer = hContainer;
    const TW_UINT16 rc = CallDsm(&m_srcId, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    VlmGlobalFree(hContainer);
    return rc;
}

bool CTwainSource::EnableSource(TW_BOOL bShowUI)
{
    if (!m_bDsOpen || m_bDsEnabled)
        return false;
    m_ui.ShowUI = bShowUI;
    m_ui.hParent = m_hWndParent;
    if (CallDsm(&m_srcId, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui) != TWRC_SUCCESS)
        return false;
    m_bDsEnabled = 1;
    return true;
}

bool CTwainSource::DisableSource()
{
    if (!m_bDsEnabled)
        return false;
    TW_USERINTERFACE ui{};
    ui.ShowUI = TWON_DONTCARE8;
    ui.hParent = m_hWndParent;
    if (CallDsm(&m_srcId, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS) {
        m_bDsEnabled = 0;
        return true;
    }
    // A source that will not be enabled again is taken as disabled.
    if (CallDsm(&m_srcId, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_FAILURE) {
        m_bDsEnabled = 0;
        return true;
    }
    // Reached after any answer but TWRC_FAILURE, success included: the source may be up again, so
    // disabling is tried once more. If that fails too, the flag stays set and CloseSource keeps
    // refusing.
    if (CallDsm(&m_srcId, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) == TWRC_SUCCESS) {
        m_bDsEnabled = 0;
        return true;
    }
    return false;
}

bool CTwainSource::Acquire(HWND /*hWnd*/, TW_BOOL bShowUI, TW_UINT16 nTransfer)
{
    if (!m_bDsOpen) {
        // The manager then opens its default source.
        m_srcId.Id = 0;
        m_srcId.ProductName[0] = '\0';
        m_appId.Id = 0;
    }
    // While this is 0, ProcessEvent passes over MSG_XFERREADY.
    m_nTransfer = 0;
    if (!OpenSourceManager())
        return false;
    if (!OpenSource()) {
        CloseSourceManager();
        return false;
    }
    if (SetNativeTransfer() != TWRC_SUCCESS)
        return false;  // the caller closes what is open
    if (m_bDsEnabled)
        return true;
    const bool bEnabled = EnableSource(bShowUI);
    // Serves as a switch only: 1 and 5 act alike, and the source's pending count decides how many
    // images are fetched.
    m_nTransfer = nTransfer;
    return bEnabled;
}

void CTwainSource::RunModalLoop()
{
    FreeImage();
    // The toolkit runs its own events; the source's notices are asked for on
    // every turn, and at least this often when nothing else happens.
    QTimer poll;
    // WaitForMoreEvents sleeps until something happens, so without the 20 ms timer, about 50
    // wake-ups a second, a notice could lie unasked for while the program is idle.
    poll.start(20);
    // ProcessEvent clears m_bDsOpen on its way through CloseSource; a source that refuses to close
    // keeps the loop going.
    while (m_bDsOpen) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        VLM_MSG msg{};
        msg.hwnd = VlmGetMainWindow();
        // A message the source does not take was dispatched by the toolkit already.
        ProcessEvent(&msg, VlmGetMainWindow());
    }
}

bool CTwainSource::ProcessEvent(VLM_MSG* pMsg, HWND /*hWnd*/)
{
    if (!m_bDsmOpen || !m_bDsOpen)
        return false;
    TW_EVENT event{};
    event.pEvent = pMsg;
    event.TWMessage = MSG_NULL;
    const TW_UINT16 rc = CallDsm(&m_srcId, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    // The notice is acted on whatever rc says; rc only decides the result.
    switch (event.TWMessage) {
    case MSG_XFERREADY:
        if (m_nTransfer != 0)
            DoNativeTransfers();
        break;
    case MSG_CLOSEDSREQ:
        if (DisableSource() && CloseSource())
            CloseSourceManager();
        break;
    default:
        break;
    }
    return rc == TWRC_DSEVENT;
}

void CTwainSource::DoNativeTransfers()
{
    TW_PENDINGXFERS pending{};
    do {
        TW_HANDLE hImage = nullptr;
        const TW_UINT16 rc = CallDsm(&m_srcId, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &hImage);
        // A failing end of transfer leaves nothing pending.
        pending = TW_PENDINGXFERS{};
        // Sent after each transfer, failed ones included, since its answer drives the loop: with
        // three pages Count comes back as 2, 1 and 0, and the third image is the one kept. 0xFFFF,
        // an unknown number, also goes on.
        CallDsm(&m_srcId, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (rc == TWRC_XFERDONE) {
            if (pending.Count == 0 && VlmGlobalLock(hImage)) {
                CloseAfterTransfers();
                VlmGlobalUnlock(hImage);
            }
            SetImage(isBlockHandle(hImage) ? hImage : nullptr);
        } else {
            if (isBlockHandle(hImage))
                VlmGlobalFree(hImage);  // whatever a failed transfer left behind
            if (pending.Count == 0)
                CloseAfterTransfers();
            SetImage(nullptr);
        }
    } while (pending.Count != 0);
    m_nTransfer = 0;
}

void CTwainSource::CloseAfterTransfers()
{
    if (DisableSource() && CloseSource())
        CloseSourceManager();
    // Cleared even when closing was refused, so later ready notices are ignored.
    m_nTransfer = 0;
}

void CTwainSource::ChooseSource(const char* pszInfo, const char* pszProductName, const char* pszManufacturer,
                                const char* pszProductFamily)
{
    SetIdentity(pszInfo, pszProductName, pszManufacturer, pszProductFamily);
    if (OpenSourceManager()) {
        // Acquire clears m_srcId when no source is open, so the choice reaches a later scan only
        // as the manager's default.
        SelectSource();
        CloseSourceManager();
    }
}

// Only the last image is kept; the ones it replaces are freed, not lost.
void CTwainSource::SetImage(TW_HANDLE hImage)
{
    // The same handle again must not be freed, or m_hImage would point to a released block.
    if (hImage != m_hImage)
        FreeImage();
    m_hImage = hImage;
}

void CTwainSource::FreeImage()
{
    if (m_hImage)
        VlmGlobalFree(m_hImage);
    m_hImage = nullptr;
}
