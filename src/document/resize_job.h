#pragma once
// One background resize of a record's picture to its output size. The worker
// reads only the picture it was given (shared, so it outlives the record if
// need be) and posts a CDoneEvent with the result to the document, which
// installs it on its own thread. Progress goes to the main window as
// WM_COMPRESSNOTIFY notices while the record's state is JOB_RESIZING.
#include "resize/resize_dib.h"

#include <QEvent>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class CDib;
class CNotifyReceiver;
class ImageEntry;
class QObject;

class CResizeJob {
public:
    class CDoneEvent : public QEvent {
    public:
        static QEvent::Type EventType();
        CDoneEvent(uint64_t nSerial, ImageEntry* pEntry) : QEvent(EventType()), m_nSerial(nSerial), m_pEntry(pEntry) {}

        // The job may be gone when this arrives: the serial says whose it was.
        uint64_t m_nSerial;
        ImageEntry* m_pEntry;  // compared, never read, until the serial matched
        EResizeResult m_nResult = EResizeResult::Cancelled;
        std::unique_ptr<CDib> m_pImage;  // the resized picture when Done
    };

    // pResultTarget and pNotify (may be null) outlive the job. Throws
    // std::bad_alloc: the result's event is made here, so posting it never allocates.
    CResizeJob(uint64_t nSerial, ImageEntry* pEntry, std::shared_ptr<const CDib> pSource, QSize size, CNotifyReceiver* pNotify,
               QObject* pResultTarget);
    // Cancels and waits for the worker; what it posted stays in the queue.
    ~CResizeJob();
    CResizeJob(const CResizeJob&) = delete;
    CResizeJob& operator=(const CResizeJob&) = delete;

    // False when the system made no thread.
    bool Start();
    QSize GetSize() const { return m_size; }
    uint64_t GetSerial() const { return m_nSerial; }

private:
    void Run();

    uint64_t m_nSerial;
    ImageEntry* m_pEntry;
    std::shared_ptr<const CDib> m_pSource;
    QSize m_size;
    CNotifyReceiver* m_pNotify;
    QObject* m_pResultTarget;
    std::unique_ptr<CDoneEvent> m_pDone;
    std::unique_ptr<CDib> m_pImage;
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
};
