/*
 * Computes two metrics over one pair of pictures on a worker thread and reports to the target
 * through posted Qt events. Start launches the thread, Run posts up to two score events, and the
 * ended event follows even when Run returned early on a cancel.
 */
#include "document/score_job.h"

#include "metrics/butteraugli.h"
#include "metrics/ssim.h"
#include "platform/thread_policy.h"

#include <QCoreApplication>

#include <system_error>

QEvent::Type CScoreJob::CScoreEvent::EventType()
{
    // Registered once, on first use; a local static's initialisation is thread-safe, so the worker
    // may be the first to ask.
    static const auto nType = QEvent::Type(QEvent::registerEventType());
    return nType;
}

CScoreJob::CScoreEvent::CScoreEvent(uint64_t nSerial, const ImageScore& score)
    : QEvent(EventType()), m_nSerial(nSerial), m_score(score)
{
}

QEvent::Type CScoreJob::CEndedEvent::EventType()
{
    static const auto nType = QEvent::Type(QEvent::registerEventType());
    return nType;
}

CScoreJob::CEndedEvent::CEndedEvent(uint64_t nSerial) : QEvent(EventType()), m_nSerial(nSerial) {}

CScoreJob::CScoreJob(uint64_t nSerial, ImageEntry* pEntry, const CDib& source, const CDib& result, QObject* pTarget,
                     int nThreads)
    : m_nSerial(nSerial), m_pEntry(pEntry), m_source(source), m_result(result), m_pTarget(pTarget), m_nThreads(nThreads)
{
}

CScoreJob::~CScoreJob()
{
    // Cancel comes first to keep the join short. A job whose thread never started is not joinable,
    // and joining it would throw.
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool CScoreJob::Start()
{
    try {
        m_thread = std::thread([this] {
            // Below every other thread: the score never slows the preview or
            // the next job. The metrics' own threads inherit this policy.
            SetThreadIdlePolicy(CurrentThreadHandle(), true);
            Run();
            QCoreApplication::postEvent(m_pTarget, new CEndedEvent(m_nSerial));
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CScoreJob::Run()
{
    ImageScore score;
    score.ssim = ComputeSsim(m_source, m_result, &m_bCancel, m_nThreads);
    if (IsCancelled())
        return;
    // Without an SSIM value no partial score is posted, but the second metric still runs.
    if (score.ssim)
        QCoreApplication::postEvent(m_pTarget, new CScoreEvent(m_nSerial, score));
    score.butteraugli = ComputeButteraugli(m_source, m_result, &m_bCancel, m_nThreads);
    if (IsCancelled())
        return;
    // Set even if a metric gave no value: complete means nothing more will come.
    score.bComplete = true;
    QCoreApplication::postEvent(m_pTarget, new CScoreEvent(m_nSerial, score));
}
