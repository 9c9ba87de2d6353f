#include "document/score_job.h"

#include "metrics/butteraugli.h"
#include "metrics/ssim.h"

#include <QCoreApplication>

QEvent::Type CScoreJob::CScoreEvent::EventType()
{
    static const auto nType = QEvent::Type(QEvent::registerEventType());
    return nType;
}

CScoreJob::CScoreEvent::CScoreEvent(uint64_t nSerial, const ImageScore& score)
    : QEvent(EventType()), m_nSerial(nSerial), m_score(score)
{
}

CScoreJob::CScoreJob(uint64_t nSerial, ImageEntry* pEntry, const CDib& source, const CDib& result, QObject* pTarget,
                     int nThreads)
    : m_nSerial(nSerial), m_pEntry(pEntry), m_source(source), m_result(result), m_pTarget(pTarget), m_nThreads(nThreads)
{
}

CScoreJob::~CScoreJob()
{
    Cancel();
    wait();
}

void CScoreJob::run()
{
    // The metrics' own threads inherit this thread's idle policy.
    ImageScore score;
    score.ssim = ComputeSsim(m_source, m_result, &m_bCancel, m_nThreads);
    if (IsCancelled())
        return;
    if (score.ssim)
        QCoreApplication::postEvent(m_pTarget, new CScoreEvent(m_nSerial, score));
    score.butteraugli = ComputeButteraugli(m_source, m_result, &m_bCancel, m_nThreads);
    if (IsCancelled())
        return;
    score.bComplete = true;
    QCoreApplication::postEvent(m_pTarget, new CScoreEvent(m_nSerial, score));
}
