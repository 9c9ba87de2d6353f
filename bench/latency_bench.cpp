/*
 * Drives a real main window through quality changes and measures the time until the compressed
 * view paints the new result. RunLatencyBench starts the application on a settings file of its
 * own, adds the picture and lets its first job finish; each timed run then steps the quality and
 * calls Wait. CLatencyWatch filters the events of the window's objects, stamps the stages as they
 * pass and ends its event loop at the paint that counts. Both cases share one watch and one
 * direction flag, so they must run one after the other.
 */
#include "latency_bench.h"

#include "raw_roundtrip.h"

#include "app/profile_section.h"
#include "app/vellumine_app.h"
#include "document/compress_job.h"
#include "document/image_entry.h"
#include "document/vellumine_doc.h"
#include "frame/ctrl_bar.h"
#include "frame/main_frame.h"
#include "frame/quad_splitter.h"
#include "image/dib.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Has to agree with the values in kIni and with the "q85 2x2" in the labels; the bar is checked
// against it before timing starts.
constexpr JpegParams kParams{85, 2, 2, 0, 0};
constexpr int kTimeoutMs = 120000;

// A desktop-sized window, whatever the offscreen screen's size.
const char kIni[] = "[Settings]\nQuality=85\nDownSampling=2,2\nProgressive=0\nGrayscale=0\nUseSusiePlugin=0\n"
                    "[Window]\nPosition=0,0\nSize=1600,1000\n";

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Waits for the compressed view's first paint once a new output is in place,
// and notes when the stages between the change and that paint were reached.
class CLatencyWatch : public QObject {
public:
    CLatencyWatch(CMainFrame& frame, QAbstractScrollArea& compressedView, CVellumineDoc& doc) : m_doc(doc)
    {
        m_pViewport = compressedView.viewport();
        m_pViewport->installEventFilter(this);
        // The progress bar appears as the job starts.
        m_pStatus = frame.statusBar();
        m_pNotify = frame.GetNotifyReceiver();
        for (QObject* pObject : {static_cast<QObject*>(m_pStatus), static_cast<QObject*>(&doc), m_pNotify})
            pObject->installEventFilter(this);
        m_timeout.setSingleShot(true);
        m_timeout.setInterval(kTimeoutMs);
        QObject::connect(&m_timeout, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    }

    // Runs the event loop until that paint has been handled; false on timeout.
    bool Wait(const CDib* pOldOutput, Clock::time_point tChange)
    {
        // The caller reads the old output before making its change: a result counts as new when
        // its pointer differs from this one. With null, as for the first job, the first output
        // counts.
        m_pOld = pOldOutput;
        m_tChange = tChange;
        m_tJobStart = m_tJobDone = m_tNotice = m_tPaint = m_tPartsPaint = {};
        // Parts count only once the serial has moved on from here, so pieces left from an earlier
        // job are not taken for new ones.
        m_nPartsSerial = m_doc.GetRegionSerial();
        m_bArmed = true;
        m_timeout.start();
        m_loop.exec();
        m_timeout.stop();
        // The timeout and the awaited paint quit the same loop; only the paint disarms, so still
        // being armed means the time ran out.
        if (m_bArmed)
            return false;
        // The filter stamps m_tPaint before the view draws, and the loop returns after the
        // drawing, so the difference is the cost of the paint itself.
        const Clock::time_point tEnd = Clock::now();
        // A stage that was not reached still holds the default time point, and a difference from
        // it would mean nothing.
        if (m_tJobStart != Clock::time_point{} && m_tJobDone != Clock::time_point{}) {
            m_stages[0].push_back(msBetween(m_tChange, m_tJobStart) - CMainFrame::kApplyDelay);
            m_stages[1].push_back(msBetween(m_tJobStart, m_tJobDone));
            m_stages[2].push_back(msBetween(m_tJobDone, m_tNotice));
            m_stages[3].push_back(msBetween(m_tNotice, m_tPaint));
            m_stages[4].push_back(msBetween(m_tPaint, tEnd));
        }
        return true;
    }

    // The first paint of the parts the job made first, or of the whole when
    // it came first.
    Clock::time_point FirstPaint() const { return m_tPartsPaint != Clock::time_point{} ? m_tPartsPaint : m_tPaint; }
    Clock::time_point Change() const { return m_tChange; }

    // Lets the figures start afresh after the first job, which no quality change set off.
    void ClearStages()
    {
        for (auto& stage : m_stages)
            stage.clear();
    }

    void PrintStages() const
    {
        std::fprintf(stderr,
                     "latency stages (medians): change to job start less the delay %.1f ms, job %.1f ms, "
                     "result to notice %.1f ms, notice to paint %.1f ms, paint %.1f ms\n",
                     Median(m_stages[0]), Median(m_stages[1]), Median(m_stages[2]), Median(m_stages[3]),
                     Median(m_stages[4]));
    }

protected:
    // Sees each event before its receiver does and returns false throughout, so the window behaves
    // as it would unwatched.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (!m_bArmed)
            return false;
        if (pWatched == m_pViewport) {
            const ImageEntry* pEntry = m_doc.GetCurrentEntry();
            if (pEvent->type() == QEvent::Paint && m_tPartsPaint == Clock::time_point{} &&
                m_doc.GetRegionSerial() != m_nPartsSerial && !m_doc.GetRegionPieces().empty())
                m_tPartsPaint = Clock::now();
            // The paint must show a finished result: the entry is idle and its output is another
            // one than before. Paints of the old picture or of parts alone pass by without ending
            // the wait.
            if (pEvent->type() == QEvent::Paint && pEntry && !pEntry->IsBusy() && pEntry->m_pOutImage &&
                pEntry->m_pOutImage.get() != m_pOld) {
                m_tPaint = Clock::now();
                m_bArmed = false;
                m_loop.quit();  // returns once this paint is over
            }
        } else if (pWatched == &m_doc) {
            if (pEvent->type() == CCompressJob::CDoneEvent::EventType())
                m_tJobDone = Clock::now();
        } else if (pWatched == m_pStatus) {
            // Only the first child added counts, so later additions to the status bar do not move
            // the job's start.
            if (pEvent->type() == QEvent::ChildAdded && m_tJobStart == Clock::time_point{})
                m_tJobStart = Clock::now();
        } else if (pWatched == m_pNotify) {
            // The first notice after the result is the completion notice.
            if (m_tJobDone != Clock::time_point{} && m_tNotice == Clock::time_point{})
                m_tNotice = Clock::now();
        }
        return false;
    }

private:
    CVellumineDoc& m_doc;
    QWidget* m_pViewport = nullptr;
    QObject* m_pStatus = nullptr;
    QObject* m_pNotify = nullptr;
    QEventLoop m_loop;
    QTimer m_timeout;
    // Only compared, never read through, so it may outlive the image it points to.
    const CDib* m_pOld = nullptr;
    bool m_bArmed = false;
    Clock::time_point m_tChange, m_tJobStart, m_tJobDone, m_tNotice, m_tPaint, m_tPartsPaint;
    uint64_t m_nPartsSerial = 0;
    // In the order PrintStages names them: change to start, job, result to notice, notice to
    // paint, paint.
    std::vector<double> m_stages[5];
};

}  // namespace

void RunLatencyBench(const CDib& dib, const std::string& strPictureLabel, bool bOptimizeCoding,
                     const std::function<void(const BenchCase&)>& runCase)
{
    // The program's own settings file stays untouched.
    QTemporaryDir dir;
    const QString strIni = dir.filePath(QStringLiteral("vellmn.ini"));
    QFile ini(strIni);
    QByteArray settings(kIni);
    // Put in front of the [Window] line, the key falls into the [Settings] section.
    settings.replace("[Window]", bOptimizeCoding ? "OptimizeCoding=1\n[Window]" : "OptimizeCoding=0\n[Window]");
    if (!dir.isValid() || !ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size()) {
        std::fprintf(stderr, "latency bench: cannot write the settings\n");
        std::exit(1);
    }
    // Closing writes out what is still buffered, before the application is pointed at the file.
    ini.close();
    SetIniPathOverride(strIni);

    auto pApp = std::make_unique<CVellumineApp>();
    pApp->SetFrameFactory(&CMainFrame::Make);
    pApp->InitInstance({});
    auto* pFrame = qobject_cast<CMainFrame*>(pApp->GetMainWnd());
    CVellumineDoc* pDoc = pApp->GetDocument();
    // Without a frame the view is null too, so the one check below covers both.
    auto* pView = pFrame ? qobject_cast<QAbstractScrollArea*>(pFrame->GetSplitter()->GetMainView(1)) : nullptr;
    if (!pView || !pDoc) {
        std::fprintf(stderr, "latency bench: no main window\n");
        std::exit(1);
    }
    auto pWatch = std::make_unique<CLatencyWatch>(*pFrame, *pView, *pDoc);
    CLatencyWatch& watch = *pWatch;

    auto pEntry = std::make_unique<ImageEntry>();
    pEntry->m_strName = QStringLiteral("bench");
    pEntry->m_pSrcImage = std::make_unique<CDib>();
    // The order matters: the entry gets its own copy of the pixels, the document takes the entry
    // over, and only then is there a job to wait for.
    if (!pEntry->m_pSrcImage->CreateFromPackedDib(dib.GetInfo(), dib.GetBits()) ||
        pDoc->AddEntry(std::move(pEntry)) != 1 || !watch.Wait(nullptr, Clock::now())) {
        std::fprintf(stderr, "latency bench: the picture's first job did not finish\n");
        std::exit(1);
    }
    // Showing the picture re-arms the apply timer; let its retries run out.
    while (pFrame->IsApplyArmed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    watch.ClearStages();

    CCtrlBar* pBar = pFrame->GetCtrlBar();
    if (pBar->GetParams() != kParams) {
        std::fprintf(stderr, "latency bench: the bar does not show q85 2x2\n");
        std::exit(1);
    }
    const CDib& source = *pDoc->GetSourceImage();
    bool bUp = true;  // 85, 86, 85, ...: every step changes the parameters

    BenchCase benchCase;
    benchCase.strLabel = "latency " + strPictureLabel + " q85 2x2" + (bOptimizeCoding ? " opt" : "");
    benchCase.strOursName = "ours";
    // The old output and the time are taken before the step, as the change may replace the one and
    // must be inside the other. The flag turns on each call, the warm-up included: with seven
    // pairs that is eight steps, which end at 85 again.
    benchCase.ours = [&] {
        const CDib* pOld = pDoc->GetOutputImage();
        const Clock::time_point tChange = Clock::now();
        pBar->StepQuality(bUp);
        bUp = !bUp;
        if (!watch.Wait(pOld, tChange)) {
            std::fprintf(stderr, "latency bench: no repaint after the change\n");
            std::exit(1);
        }
    };
    benchCase.dOursFixedMs = CMainFrame::kApplyDelay;
    // Stays at quality 85 while the window alternates between 85 and 86; the coding option follows
    // the window's setting.
    const JpegEncoding baseline(kParams, bOptimizeCoding ? 1 : 0);
    benchCase.baseline = [&] { RawRoundTrip(source.GetBits(), source.GetWidth(), source.GetHeight(), baseline); };
    runCase(benchCase);
    // The warm-up run is among these samples. If runCase skipped the case there are none, and
    // Median gives 0 for each stage.
    watch.PrintStages();

    // The same change, until what the compressed view shows is painted; the
    // rest of the job is waited for, untimed, so that the next change starts one.
    BenchCase visible = benchCase;
    visible.strLabel = "latency visible " + strPictureLabel + " q85 2x2" + (bOptimizeCoding ? " opt" : "");
    // Takes the place of the copied ours when timed. Its result still contains the apply delay,
    // which the copied dOursFixedMs takes off.
    visible.timedOurs = [&] {
        benchCase.ours();
        return msBetween(watch.Change(), watch.FirstPaint());
    };
    runCase(visible);

    // The watch refers to the document and goes first; the settings override is lifted only once
    // the application is gone, leaving the next call a fresh start.
    pWatch.reset();
    pApp.reset();
    SetIniPathOverride(QString());
}
