/*
 * Runs one resize on its own thread and hands the result over as a Qt event. The constructor
 * allocates the event and the target picture, Start launches Run, and Run moves a finished picture
 * into the event and posts it. The event goes out after a failure or cancellation too, with
 * m_nResult telling which. As Run gives the event away, a job can run only once.
 */
#include "document/resize_job.h"

#include "document/compress_job.h"
#include "document/image_entry.h"
#include "image/dib.h"
#include "platform/notify.h"

#include <QCoreApplication>

#include <new>
#include <system_error>

QEvent::Type CResizeJob::CDoneEvent::EventType()
{
    static const auto nType = QEvent::Type(QEvent::registerEventType());
    return nType;
}

CResizeJob::CResizeJob(uint64_t nSerial, ImageEntry* pEntry, std::shared_ptr<const CDib> pSource, QSize size,
                       CNotifyReceiver* pNotify, QObject* pResultTarget)
    : m_nSerial(nSerial),
      m_pEntry(pEntry),
      m_pSource(std::move(pSource)),
      m_size(size),
      m_pNotify(pNotify),
      m_pResultTarget(pResultTarget),
      m_pDone(std::make_unique<CDoneEvent>(nSerial, pEntry)),
      m_pImage(std::make_unique<CDib>())
{
}

CResizeJob::~CResizeJob()
{
    // Set before the join, so that the resize can stop early instead of being waited out.
    m_bCancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool CResizeJob::Start()
{
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CResizeJob::Run()
{
    // Posted, never sent: the document may be waiting for this thread.
    int nLast = -1;
    auto progress = [this, &nLast](int nPercent) {
        if (!m_pNotify || nPercent == nLast || nPercent == 100)
            return;
        nLast = nPercent;
        try {
            // The percentage is in the low 16 bits and 100 in the high ones: 37 is sent as
            // 6553637.
            PostNotify(m_pNotify, WM_COMPRESSNOTIFY, WPARAM(nPercent | (100 << 16)), reinterpret_cast<LPARAM>(m_pEntry));
        } catch (const std::bad_alloc&) {
            // A step of the bar less; the resize goes on.
        }
    };
    m_pDone->m_nResult = ResizeDib(*m_pSource, m_size.width(), m_size.height(), *m_pImage, &m_bCancel, progress);
    if (m_pDone->m_nResult == EResizeResult::Done)
        m_pDone->m_pImage = std::move(m_pImage);
    // postEvent takes ownership, hence the release; m_pDone is null from here on.
    QCoreApplication::postEvent(m_pResultTarget, m_pDone.release());
}
