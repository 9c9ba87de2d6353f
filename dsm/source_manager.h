#pragma once
// The data source manager behind DSM_Entry: the SANE session, the one open
// source, its dialog, its scan and the notices the program collects with
// MSG_PROCESSEVENT. Every call comes on the program's UI thread; the scan
// reads on a thread of its own and reports back through queued calls, and
// the device search runs on another while the caller's events go on.
#include "device_search.h"
#include "scan_devices.h"
#include "scan_reader.h"
#include "sources/twain.h"

#include <QPointer>

#include <deque>
#include <map>
#include <memory>

class CScanDialog;
class QObject;
class QWidget;

class CSourceManager {
public:
    CSourceManager();
    ~CSourceManager();
    CSourceManager(const CSourceManager&) = delete;
    CSourceManager& operator=(const CSourceManager&) = delete;

    TW_UINT16 Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 nDG, TW_UINT16 nDAT, TW_UINT16 nMSG,
                    TW_MEMREF pData);

private:
    TW_UINT16 OpenDsm(TW_IDENTITY* pOrigin, TW_MEMREF pData);
    TW_UINT16 CloseDsm();
    // The session's device list; false once the user cancelled its search.
    bool FindDevices(std::vector<ScanDevice>& devices);
    TW_UINT16 GetDefault(TW_IDENTITY* pIdentity);
    TW_UINT16 UserSelect(TW_IDENTITY* pIdentity);
    TW_UINT16 OpenDs(TW_IDENTITY* pIdentity);
    TW_UINT16 CloseDs();
    TW_UINT16 SetCapability(const TW_CAPABILITY* pCap);
    TW_UINT16 EnableDs(const TW_USERINTERFACE* pUI);
    TW_UINT16 DisableDs();
    TW_UINT16 ProcessEvent(TW_EVENT* pEvent);
    TW_UINT16 NativeTransfer(TW_HANDLE* phImage);

    bool IsOpenSource(const TW_IDENTITY* pDest) const;
    void FillIdentity(TW_IDENTITY& identity, const ScanDevice& device);
    TW_UINT32 IdFor(const std::string& strName);

    void StartScan();
    // Cancels a running scan and waits for its thread; its late notices are dropped.
    void StopScan();
    void OnScanDone(unsigned nGeneration);
    void OnCloseRequested();
    void DiscardImage();

    bool m_bDsmOpen = false;
    bool m_bSaneOpen = false;  // outlasts the manager's closing while a search runs
    bool m_bSearchCancelled = false;
    CDeviceSearch m_search;  // its list outlasts the manager's closing
    QPointer<QWidget> m_pParent;
    TW_UINT32 m_nNextId = 1;
    std::map<std::string, TW_UINT32> m_ids;  // SANE device name -> the Id given out

    SANE_Handle m_hDevice = nullptr;
    std::string m_strDevice;  // its SANE name
    TW_UINT32 m_nSourceId = 0;
    bool m_bEnabled = false;
    bool m_bShowUI = false;
    QPointer<CScanDialog> m_pDialog;

    // Queued calls from the reading thread land here, on the UI thread. It
    // outlives every reader: readers are joined before it goes.
    std::unique_ptr<QObject> m_pContext;
    std::unique_ptr<CScanReader> m_pReader;
    unsigned m_nGeneration = 0;  // the current scan; older notices are stale
    bool m_bCancelRequested = false;

    std::deque<TW_UINT16> m_notices;  // MSG_XFERREADY, MSG_CLOSEDSREQ
    HGLOBAL m_hImage = nullptr;       // the finished picture until MSG_GET takes it
};
