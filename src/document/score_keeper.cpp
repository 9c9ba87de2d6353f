/*
 * Runs the scoring jobs, one of them current at a time, and keeps alive the pictures their threads
 * still read. Start cancels the current job and launches a new one; cancelled jobs stay in m_jobs
 * until their ended event arrives, and event passes on scores from the current job alone. Pictures
 * and records no longer wanted go through Release, which holds them until no job in m_jobs reads
 * them. Nothing here locks, so the methods must all run on the thread that receives the events.
 */
#include "document/score_keeper.h"

#include "document/image_entry.h"
#include "document/score_job.h"
#include "image/dib.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <new>
#include <utility>

CScoreKeeper::CScoreKeeper(std::function<void(ImageEntry*)> scored, QObject* pParent)
    : QObject(pParent), m_scored(std::move(scored))
{
}

CScoreKeeper::~CScoreKeeper()
{
    CancelAndWait();
}

void CScoreKeeper::Start(ImageEntry* pEntry)
{
    Cancel(nullptr);
    if (!m_bEnabled || !pEntry || !pEntry->m_pSrcImage || !pEntry->m_pOutImage)
        return;
    // Cleared before the job is made, so a failed start leaves no old figures behind.
    pEntry->m_score = ImageScore();
    const uint64_t nSerial = m_nNextSerial++;
    // Each metric splits its work over every core: its threads run at idle
    // priority, so they take only what nothing else wants, and the figures
    // do not depend on how many there are.
    const int nThreads = std::max(QThread::idealThreadCount(), 1);
    std::unique_ptr<CScoreJob> pJob;
    try {
        // The job keeps references only: while it runs, the record must hold on to both pictures
        // or have them passed to Release.
        pJob = std::make_unique<CScoreJob>(nSerial, pEntry, *pEntry->SourceFor(pEntry->m_params), *pEntry->m_pOutImage,
                                           this, nThreads, pEntry->m_params.grayscale != 0);
    } catch (const std::bad_alloc&) {
        return;  // no score this time; the preview does not need one
    }
    if (!pJob->Start())
        return;  // the system made no thread
    m_pCurrent = pJob.get();
    m_jobs.push_back(std::move(pJob));
}

void CScoreKeeper::Cancel(const ImageEntry* pEntry)
{
    if (m_pCurrent && (!pEntry || m_pCurrent->GetEntry() == pEntry)) {
        // This only flags the thread and does not wait; the job stays in m_jobs, as it may still
        // be reading.
        m_pCurrent->Cancel();
        m_pCurrent = nullptr;
    }
}

void CScoreKeeper::CancelAndWait()
{
    m_pCurrent = nullptr;
    for (const auto& pJob : m_jobs)
        pJob->Cancel();
    // Done before the events are removed, because a running thread could otherwise post another
    // one afterwards.
    m_jobs.clear();  // each waits for its thread
    // Whatever they posted names jobs that are gone.
    QCoreApplication::removePostedEvents(this, CScoreJob::CScoreEvent::EventType());
    QCoreApplication::removePostedEvents(this, CScoreJob::CEndedEvent::EventType());
    FreeReleased();
}

bool CScoreKeeper::IsScoring(const ImageEntry* pEntry) const
{
    return m_pCurrent && m_pCurrent->GetEntry() == pEntry;
}

bool CScoreKeeper::IsReading(const CDib* pDib) const
{
    // Looks at cancelled jobs too, not just m_pCurrent.
    return std::any_of(m_jobs.begin(), m_jobs.end(), [pDib](const auto& pJob) { return pJob->Reads(pDib); });
}

bool CScoreKeeper::ReadsAny(const ImageEntry& entry) const
{
    return IsReading(entry.m_pSrcImage.get()) || IsReading(entry.m_pSrgbImage.get()) ||
           IsReading(entry.m_pOutImage.get()) || IsReading(entry.m_pOriginal.get()) ||
           std::any_of(entry.m_resized.begin(), entry.m_resized.end(),
                       [this](const auto& resized) { return IsReading(resized.second.get()); });
}

void CScoreKeeper::Release(std::unique_ptr<CDib> pDib)
{
    // A picture that no job reads is deleted on return, with the parameter.
    if (pDib && IsReading(pDib.get()))
        m_releasedDibs.push_back(std::move(pDib));
}

void CScoreKeeper::Release(std::shared_ptr<CDib> pDib)
{
    // Keeping this reference stops the picture from going when its other owners let go of it.
    if (pDib && IsReading(pDib.get()))
        m_releasedShared.push_back(std::move(pDib));
}

void CScoreKeeper::Release(std::unique_ptr<ImageEntry> pEntry)
{
    if (!pEntry)
        return;
    // Clears m_pCurrent if it is this record's job, so no later score event writes into the
    // record.
    Cancel(pEntry.get());
    if (ReadsAny(*pEntry))
        m_releasedEntries.push_back(std::move(pEntry));
}

void CScoreKeeper::FreeReleased()
{
    std::erase_if(m_releasedDibs, [this](const auto& pDib) { return !IsReading(pDib.get()); });
    std::erase_if(m_releasedShared, [this](const auto& pDib) { return !IsReading(pDib.get()); });
    std::erase_if(m_releasedEntries, [this](const auto& pEntry) { return !ReadsAny(*pEntry); });
}

void CScoreKeeper::OnJobEnded(uint64_t nSerial)
{
    const auto it =
        std::find_if(m_jobs.begin(), m_jobs.end(), [nSerial](const auto& pJob) { return pJob->GetSerial() == nSerial; });
    if (it == m_jobs.end())
        return;
    if (it->get() == m_pCurrent)
        m_pCurrent = nullptr;
    // Must come before FreeReleased, which would otherwise still count this job as a reader.
    m_jobs.erase(it);  // joins the thread
    FreeReleased();
}

bool CScoreKeeper::event(QEvent* pEvent)
{
    if (pEvent->type() == CScoreJob::CEndedEvent::EventType()) {
        OnJobEnded(static_cast<CScoreJob::CEndedEvent*>(pEvent)->m_nSerial);
        return true;
    }
    if (pEvent->type() != CScoreJob::CScoreEvent::EventType())
        return QObject::event(pEvent);
    const auto& scored = *static_cast<CScoreJob::CScoreEvent*>(pEvent);
    // A cancelled job's results belong to parameters that are no longer shown.
    if (!m_pCurrent || m_pCurrent->GetSerial() != scored.m_nSerial || m_pCurrent->IsCancelled())
        return true;
    ImageEntry* pEntry = m_pCurrent->GetEntry();
    pEntry->m_score = scored.m_score;
    // Cleared before the callback, so IsScoring already answers false there.
    if (scored.m_score.bComplete)
        m_pCurrent = nullptr;
    if (m_scored)
        m_scored(pEntry);
    return true;
}
