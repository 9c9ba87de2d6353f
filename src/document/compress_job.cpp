#include "document/compress_job.h"

#include "codec/jpeg_codec.h"
#include "document/image_entry.h"
#include "image/dib.h"
#include "platform/file.h"
#include "platform/mem_file.h"

#include <QCoreApplication>

#include <new>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

QEvent::Type CCompressJob::CDoneEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

CCompressJob::CDoneEvent::CDoneEvent(CCompressJob* pJob, ImageEntry* pEntry)
    : QEvent(EventType()), m_pJob(pJob), m_pEntry(pEntry)
{
}

CCompressJob::CDoneEvent::~CDoneEvent() = default;

CCompressJob::CCompressJob(ImageEntry* pEntry, std::unique_ptr<CMemFile> pFile, CNotifyReceiver* pNotify,
                           QObject* pResultTarget)
    : m_pEntry(pEntry),
      m_pSource(pEntry->m_pSrcImage.get()),
      m_params(pEntry->m_params),
      m_pFile(std::move(pFile)),
      m_pNotify(pNotify),
      m_pResultTarget(pResultTarget),
      m_pDone(std::make_unique<CDoneEvent>(this, pEntry))
{
}

CCompressJob::~CCompressJob() = default;

void CCompressJob::SetJobPriority(Priority nPriority)
{
    if (!isRunning())
        return;
#ifdef Q_OS_LINUX
    // Qt keeps SCHED_IDLE when it raises an idle thread, so leave that policy
    // first. Without CAP_SYS_NICE the kernel may refuse; the job then finishes
    // at idle priority.
    if (nPriority != IdlePriority) {
        std::lock_guard lock(m_handleMutex);
        if (m_nNativeHandle) {
            const auto handle = pthread_t(m_nNativeHandle);
            int nPolicy = 0;
            sched_param param{};
            if (pthread_getschedparam(handle, &nPolicy, &param) == 0 && nPolicy == SCHED_IDLE) {
                param.sched_priority = 0;
                pthread_setschedparam(handle, SCHED_OTHER, &param);
            }
        }
    }
#endif
    setPriority(nPriority);
}

bool CCompressJob::CompressAndDecode(CDib* pResult)
{
    // Both passes swap, exactly as saving does: the stream is the file that
    // saving would write, and the picture is what that file decodes to.
    const LPARAM lRecord = reinterpret_cast<LPARAM>(m_pEntry);
    try {
        m_pEntry->m_nState = JOB_COMPRESSING;
        CJpegCodec encoder;
        encoder.SetImage(m_pSource);
        encoder.SetNotify(m_pNotify, WM_COMPRESSNOTIFY, kJobProgressSteps, lRecord);
        if (!encoder.Compress(*m_pFile, m_params, true))
            return false;

        m_pEntry->m_nState = JOB_DECODING;
        CJpegCodec decoder;
        decoder.SetImage(pResult);
        decoder.SetNotify(m_pNotify, WM_COMPRESSNOTIFY, kJobProgressSteps, lRecord);
        m_pFile->SeekToBegin();
        return decoder.Decode(*m_pFile, true);
    } catch (const CFileException&) {
        return false;  // the memory file could not grow
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void CCompressJob::run()
{
#ifdef Q_OS_LINUX
    {
        std::lock_guard lock(m_handleMutex);
        m_nNativeHandle = uint64_t(pthread_self());
    }
#endif
    CDoneEvent& done = *m_pDone;
    done.m_pImage.reset(new (std::nothrow) CDib);
    if (!done.m_pImage) {
        done.m_nOutcome = NoMemory;
    } else if (CompressAndDecode(done.m_pImage.get())) {
        done.m_nOutcome = Done;
        const uint64_t nLength = m_pFile->GetLength();
        done.m_nCompressedSize = nLength > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(nLength);
    } else {
        done.m_nOutcome = Failed;
        done.m_pImage.reset();
    }
    m_pFile.reset();
#ifdef Q_OS_LINUX
    {
        std::lock_guard lock(m_handleMutex);
        m_nNativeHandle = 0;
    }
#endif
    // From here the result target owns the outcome; the worker touches only m_bEnded.
    done.m_bPosted.store(true, std::memory_order_release);
    QCoreApplication::postEvent(m_pResultTarget, m_pDone.release());
    m_bEnded.store(true, std::memory_order_release);
}
