/*
 * Measures how far a result is from its source on a background thread and posts the figures as
 * events. Run compares the result with the source, or with the source's luma when the result is
 * grey, and sends an interim score after SSIM and a complete one after butteraugli. A cancelled
 * run skips what is left, but the thread's ended event still follows, so the target can use it to
 * drop the job.
 */
#include "document/score_job.h"

#include "image/dib.h"
#include "metrics/butteraugli.h"
#include "metrics/butteraugli_map.h"
#include "metrics/ssim.h"
#include "platform/thread_policy.h"

#include <QCoreApplication>

#include <system_error>

bool MakeEncoderLuma(const CDib& source, CDib& luma, const std::atomic<bool>& bCancel)
{
    // The luma starts as a copy, so source stays untouched. Only 24-bit pictures are taken, as the
    // loop steps 3 bytes a pixel.
    if (source.GetBitCount() != 24 || !luma.CreateFromPackedDib(source.GetInfo(), source.GetBits()))
        return false;
    for (int y = 0; y < luma.GetHeight() && !bCancel.load(std::memory_order_relaxed); ++y) {
        uint8_t* px = luma.GetPixelAddress(0, y);
        for (int x = 0; x < luma.GetWidth(); ++x, px += 3) {
            // The weights add up to 65536 and 32768 does the rounding: pure red 255 gives 5029493
            // >> 16 = 76, and white stays 255. The bytes lie in the order blue, green, red.
            const uint8_t v = uint8_t((19595 * px[2] + 38470 * px[1] + 7471 * px[0] + 32768) >> 16);
            px[0] = px[1] = px[2] = v;
        }
    }
    // True even when cancelled halfway, with luma only partly grey: the caller must check the flag
    // before using it.
    return true;
}

QEvent::Type CScoreJob::CScoreEvent::EventType()
{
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
                     int nThreads, bool bGrayscale)
    : m_nSerial(nSerial),
      m_pEntry(pEntry),
      m_source(source),
      m_result(result),
      m_pTarget(pTarget),
      m_nThreads(nThreads),
      m_bGrayscale(bGrayscale)
{
}

CScoreJob::~CScoreJob()
{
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
    // Without memory for the luma the source itself is compared.
    CDib luma;
    const CDib& source = m_bGrayscale && MakeEncoderLuma(m_source, luma, m_bCancel) ? luma : m_source;
    if (IsCancelled())
        return;
    ImageScore score;
    score.ssim = ComputeSsim(source, m_result, &m_bCancel, m_nThreads);
    if (IsCancelled())
        return;
    if (score.ssim)
        QCoreApplication::postEvent(m_pTarget, new CScoreEvent(m_nSerial, score));
    auto pMap = std::make_shared<CButteraugliMap>();
    score.butteraugli = ComputeButteraugli(source, m_result, &m_bCancel, m_nThreads, pMap.get());
    if (IsCancelled())
        return;
    if (score.butteraugli)
        score.pHeatMap = std::move(pMap);
    // Set even if a metric gave no figure, since the receiver takes this as the end of the
    // scoring.
    score.bComplete = true;
    QCoreApplication::postEvent(m_pTarget, new CScoreEvent(m_nSerial, score));
}
