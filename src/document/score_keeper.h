#pragma once
// The document's scores: at most one score job counts at a time, for the
// result just shown; a job that was cancelled may still be running, and the
// pictures it reads stay alive until it has ended. Everything here runs on
// the user-interface thread.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDib;
class CScoreJob;
class ImageEntry;

class CScoreKeeper : public QObject {
    Q_OBJECT
public:
    // scored runs after a record's m_score has changed.
    explicit CScoreKeeper(std::function<void(ImageEntry*)> scored, QObject* pParent = nullptr);
    // Cancels every job and waits for them.
    ~CScoreKeeper() override;

    // Scores the record's output against its source, dropping any other score
    // in progress. The record keeps both pictures until Cancel or Release.
    void Start(ImageEntry* pEntry);
    // Off: Start does nothing (a benchmark's timings stay its own).
    void Enable(bool bEnable) { m_bEnabled = bEnable; }
    // Drops the score in progress for pEntry; nothing of it arrives any more.
    void Cancel(const ImageEntry* pEntry);
    // Cancels every job and waits until they have ended.
    void CancelAndWait();
    bool IsScoring(const ImageEntry* pEntry) const;
    // No job runs, cancelled or not, and nothing released waits for one.
    bool IsIdle() const
    {
        return m_jobs.empty() && m_releasedDibs.empty() && m_releasedShared.empty() && m_releasedEntries.empty();
    }
    // True while a job that has not ended reads the picture.
    bool IsReading(const CDib* pDib) const;
    // Whether a job reads any of the record's pictures.
    bool ReadsAny(const ImageEntry& entry) const;
    // Takes pictures and records the document lets go: destroyed at once,
    // or once the last job that reads them has ended.
    void Release(std::unique_ptr<CDib> pDib);
    void Release(std::shared_ptr<CDib> pDib);
    void Release(std::unique_ptr<ImageEntry> pEntry);

protected:
    bool event(QEvent* pEvent) override;

private:
    void OnJobEnded(uint64_t nSerial);
    // Frees what no running job reads any more.
    void FreeReleased();

    std::function<void(ImageEntry*)> m_scored;
    std::vector<std::unique_ptr<CScoreJob>> m_jobs;  // running or not yet reaped
    CScoreJob* m_pCurrent = nullptr;                 // the one whose results count
    uint64_t m_nNextSerial = 1;
    bool m_bEnabled = true;
    std::vector<std::unique_ptr<CDib>> m_releasedDibs;
    std::vector<std::shared_ptr<CDib>> m_releasedShared;
    std::vector<std::unique_ptr<ImageEntry>> m_releasedEntries;
};
