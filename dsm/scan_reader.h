#pragma once
// Reads one picture from an open SANE device on a thread of its own: starts
// each frame, reads to the end of data and builds the packed bitmap. The
// thread calls sane_cancel itself, at the end and when asked to stop, so that
// no other thread calls into the device while it reads.
#include "scan_image.h"

#include <sane/sane.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class CScanReader {
public:
    struct Result {
        HGLOBAL hImage = nullptr;  // the picture, owned by whoever takes the result
        SANE_Status nStatus = SANE_STATUS_GOOD;  // the device's failure, or CANCELLED
        ScanError nError = ScanError::None;      // what the picture builder refused
    };
    // Called on the reading thread: nPercent is -1 while the length is unknown.
    using ProgressFn = std::function<void(int nPercent)>;
    // Called on the reading thread as its last act.
    using DoneFn = std::function<void()>;

    // The device stays open and untouched by others until Join() returns.
    CScanReader(SANE_Handle hDevice, int nDpi);
    ~CScanReader();  // stops and joins; frees a result nobody took
    CScanReader(const CScanReader&) = delete;
    CScanReader& operator=(const CScanReader&) = delete;

    void Start(ProgressFn onProgress, DoneFn onDone);
    // Any thread: the reader stops after its current sane_read.
    void Cancel() { m_bCancel.store(true); }
    void Join();
    // After Join(): the result, once.
    Result TakeResult();

private:
    void Run(const ProgressFn& onProgress);
    Result Read(const ProgressFn& onProgress);

    SANE_Handle m_hDevice;
    int m_nDpi;
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
    std::mutex m_mutex;
    Result m_result;  // guarded by m_mutex
};
