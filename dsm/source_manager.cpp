/*
 * Answers TWAIN requests by driving a SANE device. Entry checks the state and passes each request
 * on; the program opens the manager, opens a source and enables it, then undoes these steps in
 * reverse, and closing out of order is refused. A scan runs on a reader's own thread, whose
 * callbacks are queued to m_pContext. Its outcome becomes a notice in m_notices, which the program
 * has to fetch by polling, since nothing here calls into the program. Each scan has a generation
 * number, so that queued calls from a stopped scan are ignored.
 */
#include "source_manager.h"

#include "scan_dialog.h"
#include "scan_settings.h"
#include "select_dialog.h"
#include "sane_options.h"
#include "sane_status.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

// Copies at most 32 bytes and a NUL, never splitting a UTF-8 character.
void copyStr32(TW_STR32& dst, const std::string& strSrc)
{
    size_t n = std::min<size_t>(strSrc.size(), 32);
    // strSrc[n] is the first byte left out; if it is a continuation byte, the cut falls inside a
    // character. With eleven 3-byte characters (33 bytes), n goes from 32 back to 30, where the
    // last character starts, and ten whole ones are kept.
    if (n < strSrc.size()) {
        while (n > 0 && (static_cast<unsigned char>(strSrc[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memset(dst, 0, sizeof(TW_STR32));
    std::memcpy(dst, strSrc.data(), n);
}

// A refusal by the picture builder takes precedence over the device's status, which is looked at
// only when nError is None.
QString failureText(const CScanReader::Result& result, bool bCancelRequested)
{
    switch (result.nError) {
    case ScanError::None:
        break;
    case ScanError::BadParameters:
        return QCoreApplication::translate("CSourceManager", "スキャナが扱えない画像の形式を伝えてきたため、読み取りを中止しました。");
    case ScanError::TooLarge:
        return QCoreApplication::translate("CSourceManager", "画像が大きすぎるため読み取れません。範囲か解像度を小さくしてください。");
    case ScanError::FramesDisagree:
    case ScanError::FrameSequence:
        return QCoreApplication::translate("CSourceManager", "スキャナから届いた色の面がそろわないため、読み取りを中止しました。");
    case ScanError::EndedEarly:
        return QCoreApplication::translate("CSourceManager", "スキャナが画像の途中で送信をやめたため、読み取りに失敗しました。");
    case ScanError::NoMemory:
        return QCoreApplication::translate("CSourceManager", "メモリが足りないため読み取れません。");
    }
    // A cancelled status that nobody asked for here is reported as a failure, like other device
    // errors.
    if (result.nStatus == SANE_STATUS_CANCELLED && bCancelRequested)
        return QCoreApplication::translate("CSourceManager", "読み取りを取り消しました。");
    return SaneFailureText(QCoreApplication::translate("CSourceManager", "読み取りに失敗しました"), result.nStatus);
}

}  // namespace

CSourceManager::CSourceManager() = default;

// The order matters: the reader must be joined before sane_close takes its handle away, and the
// device search must have ended before sane_exit.
CSourceManager::~CSourceManager()
{
    // The program should have closed everything; never leave a thread reading.
    StopScan();
    DiscardImage();
    // Widgets must not be destroyed once the application object is gone, so in that case the
    // dialog is left alone.
    if (m_pDialog && QCoreApplication::instance())
        delete m_pDialog.data();
    if (m_hDevice)
        sane_close(m_hDevice);
    m_search.Wait();
    // Can still be set after CloseDsm, which leaves SANE open while a search is running.
    if (m_bSaneOpen)
        sane_exit();
}

// The checks go from least to most state. Opening is the one request taken while the manager is
// closed, identity requests need the open manager, and the rest must name the open source in
// pDest. These last also need a non-null pData, even MSG_DISABLEDS, which does not read it.
TW_UINT16 CSourceManager::Entry(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 nDG, TW_UINT16 nDAT,
                                TW_UINT16 nMSG, TW_MEMREF pData)
{
    if (nDG == DG_CONTROL && nDAT == DAT_PARENT && nMSG == MSG_OPENDSM)
        return OpenDsm(pOrigin, pData);
    if (!m_bDsmOpen)
        return TWRC_FAILURE;
    if (nDG == DG_CONTROL && nDAT == DAT_PARENT && nMSG == MSG_CLOSEDSM)
        return CloseDsm();
    if (nDG == DG_CONTROL && nDAT == DAT_IDENTITY) {
        auto* pIdentity = static_cast<TW_IDENTITY*>(pData);
        if (!pIdentity)
            return TWRC_FAILURE;
        switch (nMSG) {
        case MSG_GETDEFAULT:
            return GetDefault(pIdentity);
        case MSG_USERSELECT:
            return UserSelect(pIdentity);
        case MSG_OPENDS:
            return OpenDs(pIdentity);
        case MSG_CLOSEDS:
            return IsOpenSource(pIdentity) ? CloseDs() : TWRC_FAILURE;
        default:
            return TWRC_FAILURE;
        }
    }

    // Everything else speaks to the open source.
    if (!IsOpenSource(pDest) || !pData)
        return TWRC_FAILURE;
    if (nDG == DG_CONTROL && nDAT == DAT_CAPABILITY && nMSG == MSG_SET)
        return SetCapability(static_cast<const TW_CAPABILITY*>(pData));
    if (nDG == DG_CONTROL && nDAT == DAT_USERINTERFACE && nMSG == MSG_ENABLEDS)
        return EnableDs(static_cast<const TW_USERINTERFACE*>(pData));
    if (nDG == DG_CONTROL && nDAT == DAT_USERINTERFACE && nMSG == MSG_DISABLEDS)
        return DisableDs();
    if (nDG == DG_CONTROL && nDAT == DAT_EVENT && nMSG == MSG_PROCESSEVENT)
        return ProcessEvent(static_cast<TW_EVENT*>(pData));
    if (nDG == DG_IMAGE && nDAT == DAT_IMAGENATIVEXFER && nMSG == MSG_GET)
        return NativeTransfer(static_cast<TW_HANDLE*>(pData));
    if (nDG == DG_CONTROL && nDAT == DAT_PENDINGXFERS && nMSG == MSG_ENDXFER) {
        static_cast<TW_PENDINGXFERS*>(pData)->Count = 0;  // one picture per scan
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

// Compares only the Id. The handle is tested first because m_nSourceId is 0 without a source,
// which an identity not yet filled in would match.
bool CSourceManager::IsOpenSource(const TW_IDENTITY* pDest) const
{
    return m_hDevice && pDest && pDest->Id == m_nSourceId;
}

TW_UINT16 CSourceManager::OpenDsm(TW_IDENTITY* pOrigin, TW_MEMREF pData)
{
    if (m_bDsmOpen)
        return TWRC_FAILURE;
    SANE_Int nVersion = 0;
    // Skipped when the last CloseDsm left SANE running for an unfinished search.
    if (!m_bSaneOpen && sane_init(&nVersion, nullptr) != SANE_STATUS_GOOD)
        return TWRC_FAILURE;
    m_bSaneOpen = true;
    m_bDsmOpen = true;
    m_bSearchCancelled = false;
    m_search.ForgetEmptyList();
    // pData points to a variable that holds the window, here a QWidget pointer, hence the two
    // levels.
    m_pParent = pData ? static_cast<QWidget*>(*static_cast<void**>(pData)) : nullptr;
    if (pOrigin && pOrigin->Id == 0)
        pOrigin->Id = m_nNextId++;
    // Created on the calling thread, so calls queued to it run there.
    m_pContext = std::make_unique<QObject>();
    return TWRC_SUCCESS;
}

TW_UINT16 CSourceManager::CloseDsm()
{
    if (m_hDevice)
        return TWRC_FAILURE;
    // Destroying the context also drops calls still queued to it. No reader can be using it: the
    // source is closed, which required disabling it, and that joined the reader.
    m_pContext.reset();
    m_notices.clear();
    // A search the user left still runs inside SANE: the session stays for it.
    if (!m_search.IsSearching()) {
        sane_exit();
        m_bSaneOpen = false;
    }
    m_bDsmOpen = false;
    return TWRC_SUCCESS;
}

// Gives a device the same Id for as long as this object lives. If the counter stands at 2, a new
// name gets 2 and the counter moves to 3; asking for that name again returns 2 and leaves the
// counter at 3. Programs draw their Ids from the same counter, so the two kinds don't collide.
TW_UINT32 CSourceManager::IdFor(const std::string& strName)
{
    auto [it, bNew] = m_ids.try_emplace(strName, m_nNextId);
    if (bNew)
        ++m_nNextId;
    return it->second;
}

void CSourceManager::FillIdentity(TW_IDENTITY& identity, const ScanDevice& device)
{
    identity.Id = IdFor(device.strName);
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_USA;
    identity.Version.Country = TWCY_USA;
    copyStr32(identity.Version.Info, device.strName);
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copyStr32(identity.Manufacturer, device.strVendor);
    copyStr32(identity.ProductFamily, device.strType);
    copyStr32(identity.ProductName, device.strModel);
}

// A cancelled search sticks until the next OpenDsm: if GetDefault failed that way, a following
// OpenDs fails at once instead of searching again.
bool CSourceManager::FindDevices(std::vector<ScanDevice>& devices)
{
    // Asked once per session: the program may ask several times for one command.
    if (m_bSearchCancelled || !m_search.Devices(m_pParent, false, devices)) {
        m_bSearchCancelled = true;
        return false;
    }
    return true;
}

TW_UINT16 CSourceManager::GetDefault(TW_IDENTITY* pIdentity)
{
    std::vector<ScanDevice> devices;
    if (!FindDevices(devices))
        return TWRC_FAILURE;
    const size_t nDefault = DefaultScanDevice(devices);
    if (nDefault == kNoDevice)
        return TWRC_FAILURE;
    FillIdentity(*pIdentity, devices[nDefault]);
    return TWRC_SUCCESS;
}

TW_UINT16 CSourceManager::UserSelect(TW_IDENTITY* pIdentity)
{
    std::vector<ScanDevice> devices;
    if (!FindDevices(devices))
        return TWRC_CANCEL;
    // The refresh calls m_search directly, not FindDevices, so cancelling it does not mark the
    // session's search as cancelled.
    CSelectDialog dialog(
        devices, DefaultScanDevice(devices),
        [this](QWidget* pParent, std::vector<ScanDevice>& found) { return m_search.Devices(pParent, true, found); },
        m_pParent);
    if (dialog.exec() != QDialog::Accepted)
        return TWRC_CANCEL;
    const size_t nChosen = dialog.Selected();
    // The index belongs to the dialog's list; the local devices may be out of date after a
    // refresh.
    if (nChosen >= dialog.Devices().size())
        return TWRC_CANCEL;
    const ScanDevice& chosen = dialog.Devices()[nChosen];
    RememberScanDevice(chosen.strName);
    FillIdentity(*pIdentity, chosen);
    return TWRC_SUCCESS;
}

TW_UINT16 CSourceManager::OpenDs(TW_IDENTITY* pIdentity)
{
    if (m_hDevice)
        return TWRC_FAILURE;  // one source at a time
    std::vector<ScanDevice> devices;
    if (!FindDevices(devices))
        return TWRC_FAILURE;
    if (devices.empty()) {
        QMessageBox box(QMessageBox::Information, QCoreApplication::translate("CSourceManager", "スキャン"),
                        QCoreApplication::translate("CSourceManager", "スキャナが見つかりません。"),
                        QMessageBox::Ok, m_pParent);
        box.setObjectName(QStringLiteral("vlmNoScannerBox"));
        box.exec();
        return TWRC_FAILURE;
    }
    size_t nDevice = kNoDevice;
    // An identity with neither Id nor product name asks for the default device. Otherwise a
    // non-zero Id decides, and the product name counts only when the Id is 0.
    if (pIdentity->Id == 0 && pIdentity->ProductName[0] == '\0') {
        nDevice = DefaultScanDevice(devices);
    } else {
        // The first match wins, so of two scanners of the same model the name finds the one listed
        // first. Names are compared over at most 32 bytes because FillIdentity cuts them there: a
        // 40-letter ASCII model matches its first 32 letters. Looking in m_ids directly, not
        // through IdFor, gives out no new Ids.
        for (size_t i = 0; i < devices.size() && nDevice == kNoDevice; ++i) {
            const auto it = m_ids.find(devices[i].strName);
            if (pIdentity->Id != 0 ? (it != m_ids.end() && it->second == pIdentity->Id)
                                   : devices[i].strModel.compare(0, 32, pIdentity->ProductName,
                                                                 strnlen(pIdentity->ProductName, 32)) == 0)
                nDevice = i;
        }
    }
    if (nDevice == kNoDevice)
        return TWRC_FAILURE;
    SANE_Handle hDevice = nullptr;
    if (sane_open(devices[nDevice].strName.c_str(), &hDevice) != SANE_STATUS_GOOD || !hDevice)
        return TWRC_FAILURE;
    // The members are set only once the device is open, so a failed attempt leaves no source
    // behind.
    m_hDevice = hDevice;
    m_strDevice = devices[nDevice].strName;
    // Done before EnableDs can create the dialog, which then starts on a device that already has
    // its remembered values.
    RestoreScanSettings(m_hDevice, m_strDevice);
    FillIdentity(*pIdentity, devices[nDevice]);
    m_nSourceId = pIdentity->Id;
    return TWRC_SUCCESS;
}

// Refusing while enabled ensures that neither the dialog nor a reader still uses the handle being
// closed.
TW_UINT16 CSourceManager::CloseDs()
{
    if (m_bEnabled)
        return TWRC_FAILURE;
    sane_close(m_hDevice);
    m_hDevice = nullptr;
    m_strDevice.clear();
    m_nSourceId = 0;
    return TWRC_SUCCESS;
}

// Stores nothing: native transfer is the only mechanism accepted, so the answer just says whether
// the program asked for that one.
TW_UINT16 CSourceManager::SetCapability(const TW_CAPABILITY* pCap)
{
    if (pCap->Cap != ICAP_XFERMECH || pCap->ConType != TWON_ONEVALUE)
        return TWRC_FAILURE;
    const void* pContainer = VlmGlobalLock(pCap->hContainer);
    if (!pContainer || VlmGlobalSize(pCap->hContainer) < sizeof(TW_ONEVALUE))
        return TWRC_FAILURE;
    TW_ONEVALUE value;
    std::memcpy(&value, pContainer, sizeof value);
    VlmGlobalUnlock(pCap->hContainer);
    // A 16-bit item sits in the low half of Item.
    return value.ItemType == TWTY_UINT16 && TW_UINT16(value.Item & 0xFFFF) == TWSX_NATIVE ? TWRC_SUCCESS
                                                                                           : TWRC_FAILURE;
}

// Success means only that the source is enabled. Without a window the scan starts right away, and
// its outcome arrives later as MSG_XFERREADY or MSG_CLOSEDSREQ.
TW_UINT16 CSourceManager::EnableDs(const TW_USERINTERFACE* pUI)
{
    if (m_bEnabled)
        return TWRC_FAILURE;
    m_bEnabled = true;
    m_bShowUI = pUI->ShowUI != 0;
    m_notices.clear();
    if (!m_bShowUI) {
        StartScan();
        return TWRC_SUCCESS;
    }
    QWidget* pParent = pUI->hParent ? static_cast<QWidget*>(pUI->hParent) : m_pParent.data();
    auto* pDialog = new CScanDialog(m_hDevice, pParent);
    m_pDialog = pDialog;
    // The dialog is also the context object of these connections, so they end with it.
    QObject::connect(pDialog, &CScanDialog::scanClicked, pDialog, [this] { StartScan(); });
    QObject::connect(pDialog, &CScanDialog::cancelScanClicked, pDialog, [this] {
        // A click that arrives after the scan has ended finds no reader and does nothing.
        // Otherwise the reader is only asked to stop and not joined, so the window stays
        // responsive; OnScanDone finishes the job.
        if (m_pReader) {
            m_bCancelRequested = true;
            m_pReader->Cancel();
        }
    });
    QObject::connect(pDialog, &CScanDialog::closeRequested, pDialog, [this] { OnCloseRequested(); });
    pDialog->show();
    return TWRC_SUCCESS;
}

TW_UINT16 CSourceManager::DisableDs()
{
    if (!m_bEnabled)
        return TWRC_FAILURE;
    // Comes first so that no scan is running when the dialog and the picture go. A finished
    // picture that the program has not fetched is dropped here.
    StopScan();
    // Never called from the dialog's own handlers: we never call into the program.
    delete m_pDialog.data();
    m_pDialog = nullptr;
    m_notices.clear();
    DiscardImage();
    m_bEnabled = false;
    return TWRC_SUCCESS;
}

// Hands out one notice per call, oldest first, so a program has to keep calling to get them all.
TW_UINT16 CSourceManager::ProcessEvent(TW_EVENT* pEvent)
{
    if (!m_bEnabled || m_notices.empty()) {
        pEvent->TWMessage = MSG_NULL;
        return TWRC_NOTDSEVENT;
    }
    pEvent->TWMessage = m_notices.front();
    m_notices.pop_front();
    return TWRC_DSEVENT;
}

TW_UINT16 CSourceManager::NativeTransfer(TW_HANDLE* phImage)
{
    if (!m_bEnabled || !m_hImage)
        return TWRC_FAILURE;
    *phImage = m_hImage;  // the program frees it
    // Ownership has passed on: clearing the handle keeps DiscardImage from freeing the program's
    // picture and makes a second request fail.
    m_hImage = nullptr;
    return TWRC_XFERDONE;
}

void CSourceManager::StartScan()
{
    // A scan already running is left alone, so a second click changes nothing.
    if (m_pReader || !m_hDevice)
        return;
    DiscardImage();
    // The notice goes together with the picture discarded above; otherwise the program would be
    // told of a picture it can't fetch.
    std::erase(m_notices, TW_UINT16(MSG_XFERREADY));
    m_bCancelRequested = false;
    // The options are read here, and the resolution just below, because the device belongs to the
    // reading thread once the reader starts.
    RememberScanSettings(m_hDevice, m_strDevice);
    m_pReader = std::make_unique<CScanReader>(m_hDevice, CSaneOptions(m_hDevice).Dpi());
    const unsigned nGeneration = ++m_nGeneration;
    QObject* pContext = m_pContext.get();
    if (m_pDialog)
        m_pDialog->SetScanning(true);
    // Both callbacks run on the reading thread and touch only their captured copies. The
    // generation and the dialog are looked at inside the queued calls, which run on the UI thread,
    // so these members need no lock.
    m_pReader->Start(
        [this, pContext, nGeneration](int nPercent) {
            QMetaObject::invokeMethod(
                pContext,
                [this, nGeneration, nPercent] {
                    if (nGeneration == m_nGeneration && m_pDialog)
                        m_pDialog->SetProgress(nPercent);
                },
                Qt::QueuedConnection);
        },
        [this, pContext, nGeneration] {
            QMetaObject::invokeMethod(pContext, [this, nGeneration] { OnScanDone(nGeneration); }, Qt::QueuedConnection);
        });
}

void CSourceManager::StopScan()
{
    if (!m_pReader)
        return;
    m_pReader->Cancel();
    m_pReader->Join();
    // The reader may have queued its last call before Join returned. If scan 3 is stopped, the
    // number becomes 4, the waiting OnScanDone(3) does nothing, and the next scan is number 5.
    ++m_nGeneration;
    m_pReader.reset();  // frees a picture nobody took
}

void CSourceManager::OnScanDone(unsigned nGeneration)
{
    if (nGeneration != m_nGeneration || !m_pReader)
        return;
    // Needed before TakeResult. The wait is short, because queuing this call was the thread's last
    // act.
    m_pReader->Join();
    const CScanReader::Result result = m_pReader->TakeResult();
    // From here on StartScan accepts a new scan.
    m_pReader.reset();
    if (m_pDialog)
        m_pDialog->SetScanning(false);
    if (result.hImage) {
        // This object now owns the picture until NativeTransfer hands it over or DiscardImage
        // frees it.
        m_hImage = result.hImage;
        m_notices.push_back(MSG_XFERREADY);
        if (m_pDialog)
            m_pDialog->SetStatus(QCoreApplication::translate("CSourceManager", "読み取りが完了しました。"));
        return;
    }
    // With a window open the failure is only shown there and the source stays enabled, so the user
    // can scan again.
    if (m_pDialog)
        m_pDialog->SetStatus(failureText(result, m_bCancelRequested));
    else
        m_notices.push_back(MSG_CLOSEDSREQ);  // without a window nobody could try again
}

// Only passes the wish on; the dialog stays until the program answers with MSG_DISABLEDS. Repeated
// clicks leave at most one such notice waiting.
void CSourceManager::OnCloseRequested()
{
    if (m_bEnabled && std::find(m_notices.begin(), m_notices.end(), MSG_CLOSEDSREQ) == m_notices.end())
        m_notices.push_back(MSG_CLOSEDSREQ);
}

void CSourceManager::DiscardImage()
{
    VlmGlobalFree(m_hImage);
    // Keeps a later call, such as the destructor's after DisableDs, from freeing the same picture
    // twice.
    m_hImage = nullptr;
}
