#pragma once
// Scores one finished result against its source on a thread of its own at
// idle priority: SSIM first, then the butteraugli distance, each posted to the
// target as soon as it is known. The two pictures must stay alive and
// unchanged until the thread has ended; Cancel makes it end within a few
// milliseconds of being scheduled.
// A std::thread, not a QThread: joining it means the thread is gone, where
// QThread::wait returns before Qt's detached thread has freed its own data.
#include "metrics/score.h"

#include <QEvent>

#include <atomic>
#include <cstdint>
#include <thread>

class CDib;
class ImageEntry;

// The grey picture the encoder makes of a 24-bit one: BT.601's Y in 16-bit
// fixed point, rounded, as the JPEG library computes it, in all three bytes.
// Grey results are scored against it, so the colour they leave out does not count.
bool MakeEncoderLuma(const CDib& source, CDib& luma, const std::atomic<bool>& bCancel);

class CScoreJob {
public:
    class CScoreEvent : public QEvent {
    public:
        static QEvent::Type EventType();
        CScoreEvent(uint64_t nSerial, const ImageScore& score);

        uint64_t m_nSerial;  // the job's
        ImageScore m_score;  // everything known so far; bComplete on the last
    };
    // Posted last, as the thread ends.
    class CEndedEvent : public QEvent {
    public:
        static QEvent::Type EventType();
        explicit CEndedEvent(uint64_t nSerial);

        uint64_t m_nSerial;
    };

    // nSerial names the job in its events; nThreads: how many threads each metric may use.
    // bGrayscale: the result is grey, and is scored against the source's luma
    // as the encoder computes it, so the colour it left out does not count.
    CScoreJob(uint64_t nSerial, ImageEntry* pEntry, const CDib& source, const CDib& result, QObject* pTarget,
              int nThreads, bool bGrayscale = false);
    // Cancels and waits until the thread has ended.
    ~CScoreJob();
    CScoreJob(const CScoreJob&) = delete;
    CScoreJob& operator=(const CScoreJob&) = delete;

    // False when the system made no thread.
    bool Start();

    void Cancel() { m_bCancel.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_bCancel.load(std::memory_order_relaxed); }
    uint64_t GetSerial() const { return m_nSerial; }
    ImageEntry* GetEntry() const { return m_pEntry; }
    bool Reads(const CDib* pDib) const { return pDib && (pDib == &m_source || pDib == &m_result); }

private:
    void Run();

    const uint64_t m_nSerial;
    ImageEntry* m_pEntry;
    const CDib& m_source;
    const CDib& m_result;
    QObject* m_pTarget;
    int m_nThreads;
    bool m_bGrayscale;
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
};
