#pragma once
// The scanners SANE lists, found on a worker thread: with many backends SANE
// probes for seconds. The caller's thread runs the program's events meanwhile
// and, past a moment, a small modal "スキャナを探しています…" that can be
// cancelled. The list is kept for the program's run (one without devices
// until the manager opens again); a cancelled search goes on and its list is
// kept when it ends.
#include "scan_devices.h"

#include <atomic>
#include <optional>
#include <thread>

class QWidget;

class CDeviceSearch {
public:
    CDeviceSearch() = default;
    ~CDeviceSearch();  // waits for a search still running: SANE may not go before it
    CDeviceSearch(const CDeviceSearch&) = delete;
    CDeviceSearch& operator=(const CDeviceSearch&) = delete;

    // The kept list, or a new one when there is none or bRefresh. False when
    // the user cancelled the search. Called on the UI thread with SANE open.
    bool Devices(QWidget* pParent, bool bRefresh, std::vector<ScanDevice>& devices);
    // A search still running: nothing else may call into SANE.
    bool IsSearching() const { return m_thread.joinable() && !m_bDone.load(); }
    // Until a running search has ended; its list is kept.
    void Wait();
    // A scanner plugged in since should be found: called when a session starts.
    void ForgetEmptyList();

private:
    void Start();

    std::optional<std::vector<ScanDevice>> m_kept;
    std::thread m_thread;
    std::atomic<bool> m_bDone{false};
    std::vector<ScanDevice> m_found;  // the worker's; read only after m_bDone
};
