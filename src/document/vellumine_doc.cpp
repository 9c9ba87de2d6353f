#include "document/vellumine_doc.h"

#include "app/tool_array.h"
#include "document/compress_job.h"
#include "document/doc_interfaces.h"
#include "document/photo_metadata.h"
#include "document/reduction_steps.h"
#include "document/resize_job.h"
#include "document/shell_open.h"
#include "image/dib.h"
#include "platform/file.h"
#include "platform/mem_file.h"
#include "platform/message_box.h"
#include "platform/notify.h"
#include "platform/temp_folders.h"
#include "resources/string_table.h"
#include "resources/command_ids.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <typeinfo>
#include <utility>
#include <new>
#include <thread>

namespace {

// A job started before a resize compressed a picture the record no longer shows.
bool compressesShownPicture(const CCompressJob& job, ImageEntry& entry)
{
    return job.GetSource() == entry.SourceFor(job.GetParams()).get();
}

// The handler takes one id past the tenth tool; nothing sends it.
constexpr UINT kToolCommandLast = ID_TOOL_FIRST + kToolLimit;

// Sizes beyond 32 bits count as "no size": m_nFileSize is a 32-bit count.
DWORD fileSize32(int64_t nSize)
{
    return nSize < 0 || nSize > int64_t(0xFFFFFFFF) ? 0 : DWORD(nSize);
}

}  // namespace

CVellumineDoc::CVellumineDoc(QObject* pParent) : QObject(pParent) {}

CVellumineDoc::~CVellumineDoc()
{
    // Normally no job runs here. If one does, its record must outlive it, and
    // its synchronous progress notices need this thread to answer them. No
    // completion may name a record that is about to go.
    m_bTearingDown = true;
    m_pFrame = nullptr;
    DrainJobs();
    StopResizing();
    // Every other thread that reads the pictures ends before they go.
    m_sizing.Stop();
    m_scores.CancelAndWait();
    m_entries.clear();
    // The folder goes with the file in it.
    m_pTempDir.reset();
}

void CVellumineDoc::SetFrame(CDocFrame* pFrame)
{
    if (pFrame != m_pFrame) {
        // The results taken in start no job: it would notify the frame that goes.
        m_bTearingDown = true;
        DrainJobs();
        StopResizing();
        m_bTearingDown = false;
    }
    m_pFrame = pFrame;
}

void CVellumineDoc::DrainJobs()
{
    std::vector<QPointer<CCompressJob>> jobs;
    for (const auto& pEntry : m_entries) {
        if (pEntry->m_pThread)
            jobs.emplace_back(pEntry->m_pThread);
    }
    for (auto& pJob : jobs) {
        // A worker may wait for its progress notice to be answered.
        while (pJob && !pJob->HasEnded()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Their results were posted last; take them now, while the records are here.
    if (jobs.empty())
        return;
    QCoreApplication::sendPostedEvents(this, CCompressJob::CDoneEvent::EventType());
    for (auto& pJob : jobs)
        delete pJob.data();  // ended: its deleteLater may never be reached again
}

void CVellumineDoc::StopResizing()
{
    // Their progress goes to the frame's receiver, which may be about to go.
    for (const auto& pEntry : m_entries)
        pEntry->m_pResizer.reset();
    QCoreApplication::removePostedEvents(this, CResizeJob::CDoneEvent::EventType());
}

void CVellumineDoc::AddView(CDocView* pView)
{
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CVellumineDoc::RemoveView(CDocView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CVellumineDoc::UpdateAllViews(int nHint, ImageEntry* pEntry)
{
    const std::vector<CDocView*> views = m_views;  // a view may come or go meanwhile
    for (CDocView* pView : views)
        pView->OnUpdate(nHint, pEntry);
}

ImageEntry* CVellumineDoc::GetEntry(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetEntryCount() ? m_entries[size_t(nIndex)].get() : nullptr;
}

CDib* CVellumineDoc::GetSourceImage() const
{
    const ImageEntry* pEntry = GetCurrentEntry();
    return pEntry ? pEntry->m_pSrcImage.get() : nullptr;
}

CDib* CVellumineDoc::GetOutputImage() const
{
    const ImageEntry* pEntry = GetCurrentEntry();
    return pEntry ? pEntry->m_pOutImage.get() : nullptr;
}

const std::vector<CRegionPiece>& CVellumineDoc::GetRegionPieces() const
{
    static const std::vector<CRegionPiece> s_none;
    const ImageEntry* pEntry = GetCurrentEntry();
    return pEntry && pEntry == m_pRegionEntry ? m_regionPieces : s_none;
}

int CVellumineDoc::IndexOf(const ImageEntry* pEntry) const
{
    for (int i = 0; i < GetEntryCount(); ++i) {
        if (m_entries[size_t(i)].get() == pEntry)
            return i;
    }
    return -1;
}

CNotifyReceiver* CVellumineDoc::NotifyReceiver() const
{
    return m_pFrame ? m_pFrame->GetNotifyReceiver() : nullptr;
}

bool CVellumineDoc::IsAnyJobBusy() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& p) { return p->IsBusy(); });
}

int CVellumineDoc::AddEntry(std::unique_ptr<ImageEntry> pEntry)
{
    // Only 24-bit pictures enter the list: the encoder reads three bytes a pixel.
    if (!m_pFrame || !pEntry || !pEntry->m_pSrcImage || pEntry->m_pSrcImage->GetBitCount() != 24)
        return 0;
    // Every job of a picture JPEG cannot hold would fail: say so once, now.
    const CDib& source = *pEntry->m_pSrcImage;
    if (source.GetWidth() > kMaxJpegSide || source.GetHeight() > kMaxJpegSide) {
        VlmMessageBox(QString::asprintf(LoadStringId(IDS_TOO_LARGE_FOR_JPEG).toUtf8().constData(),
                                        pEntry->m_strName.toUtf8().constData(), kMaxJpegSide),
                      MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }

    ImageEntry* pAdded = pEntry.get();
    pAdded->m_params = m_pApp ? m_pApp->GetDefaultParams() : m_defaultParams;
    pAdded->m_nOptimizeCoding = m_nOptimizeCoding;
    if (m_pApp)
        pAdded->m_outputSize = m_pApp->GetDefaultOutputSize();
    m_entries.push_back(std::move(pEntry));
    // Before the picture is shown: its first job compresses the resized one.
    ApplyOutputSize(pAdded);

    int nIndex = m_pFrame->AddFileTab(pAdded);
    if (nIndex < 0)
        nIndex = GetEntryCount() - 1;  // no tab control: a tab index is a list index anyway

    if (!pAdded->m_strPath.isEmpty()) {
        const QFileInfo info(pAdded->m_strPath);
        if (info.exists())
            pAdded->m_nFileSize = fileSize32(info.size());
    }

    SetCurrent(nIndex);
    StartCompression(pAdded->m_params, false);
    return 1;
}

int CVellumineDoc::AddNamedEntry(std::unique_ptr<ImageEntry> pEntry)
{
    if (!pEntry)
        return 0;
    int* pCounter = nullptr;
    unsigned nFormatId = 0;
    if (pEntry->m_nSource == SOURCE_CLIPBOARD) {
        pCounter = &m_nPasteCount;
        nFormatId = IDS_PASTE_NAME;
    } else if (pEntry->m_nSource == SOURCE_TWAIN) {
        pCounter = &m_nTwainCount;
        nFormatId = IDS_TWAIN_NAME;
    }
    if (pCounter)
        pEntry->m_strName = QString::asprintf(LoadStringId(nFormatId).toUtf8().constData(), *pCounter);
    const int nResult = AddEntry(std::move(pEntry));
    if (nResult == 1 && pCounter)
        ++*pCounter;
    return nResult;
}

void CVellumineDoc::SetPhotoOptions(const PhotoOptions& options)
{
    const bool bNewPolicy = options.nPolicy != m_photoOptions.nPolicy;
    m_photoOptions = options;
    if (!bNewPolicy)
        return;
    // Every stream of every picture changes length: what was measured is stale.
    for (const auto& pEntry : m_entries) {
        m_sizing.Forget(pEntry.get());
        pEntry->m_sizes.clear();
        UpdatePhotoMarkers(*pEntry, options.nPolicy);
    }
    emit SizesForgotten();
    RefreshStaleOutput();
    emit EntryChanged();
}

void CVellumineDoc::SetOptimizeCoding(bool bOptimize)
{
    if (m_nOptimizeCoding == (bOptimize ? 1 : 0))
        return;
    m_nOptimizeCoding = bOptimize ? 1 : 0;
    // Sizes are kept under each coding; only the shown length goes stale.
    RefreshStaleOutput();
    emit EntryChanged();
}

void CVellumineDoc::RefreshStaleOutput()
{
    // The shown size must be the saved length: a result made with other
    // markers is made again with the same parameters. A busy record is
    // looked at again when its job is done. A picture shown only for the close
    // question is not: a job would refuse the close the answer may allow.
    // A picture whose source was replaced (resized) has no result yet.
    ImageEntry* pEntry = GetCurrentEntry();
    if (m_bAskingToClose || !pEntry || pEntry->IsBusy())
        return;
    if (pEntry->m_pOutImage ? pEntry->m_pOutMarkers != pEntry->MarkersFor(pEntry->m_params) ||
                                  pEntry->m_nOptimizeCoding != m_nOptimizeCoding
                            : !pEntry->m_bJobFailed)
        StartCompression(pEntry->m_params, false);
}

void CVellumineDoc::SetCurrent(int nIndex)
{
    if (!m_pFrame)
        return;
    if (nIndex < 0 || nIndex >= GetEntryCount())
        nIndex = -1;

    ImageEntry* pLeft = GetCurrentEntry();
    if (nIndex != m_nCurrent && pLeft) {
        UpdateAllViews(HINT_LEAVE_ENTRY, pLeft);
        pLeft->m_bZoomFixed = m_pFrame->IsZoomFixed() ? 1 : 0;
        pLeft->m_ptZoomCenter = m_pFrame->GetZoomCenter();
        if (pLeft->m_pThread)
            pLeft->m_pThread->SetIdle(true);
    }

    m_nCurrent = nIndex;
    // The tab shows what is current, whoever made it so.
    m_pFrame->SelectFileTab(nIndex);
    ImageEntry* pShown = GetCurrentEntry();
    SyncDocumentState(pShown);
    UpdateAllViews(HINT_SHOW_ENTRY, pShown);
    m_pFrame->ShowEntryStatus(pShown, true);
    if (pShown) {
        m_pFrame->SetZoomFixed(pShown->m_bZoomFixed != 0);
        m_pFrame->SetZoomCenter(pShown->m_ptZoomCenter);
        if (pShown->m_pThread)
            pShown->m_pThread->SetIdle(false);
        // Scores are made for the shown result only; one left unfinished starts again.
        else if (pShown->m_pOutImage && !pShown->m_score.bComplete && !m_scores.IsScoring(pShown))
            m_scores.Start(pShown);
    }
    RefreshStaleOutput();
    emit EntryChanged();
}

void CVellumineDoc::SyncDocumentState(const ImageEntry* pEntry)
{
    // Stored directly: a record's path does not enter the recent-file list.
    m_strPathName = pEntry ? pEntry->m_strPath : QString();
    SetTitle(pEntry ? pEntry->m_strName : QString());
    SetModifiedFlag(pEntry && pEntry->m_bModified);
}

void CVellumineDoc::SetTitle(const QString& strTitle)
{
    if (strTitle == m_strTitle)
        return;
    m_strTitle = strTitle;
    emit TitleChanged(m_strTitle);
}

std::unique_ptr<CMemFile> CVellumineDoc::CreateWorkFile() const
{
    if (m_pSpareFile)
        return std::move(m_pSpareFile);
    return std::make_unique<CMemFile>(kJobFileGrowBytes);
}

int CVellumineDoc::StartCompression(const JpegParams& params, bool bMarkModified)
{
    ImageEntry* pEntry = GetCurrentEntry();
    if (!pEntry || m_bTearingDown)
        return 0;
    if (params == pEntry->m_params) {
        // Failed parameters are tried again only after another change: the
        // job would fail again.
        if (pEntry->m_bJobFailed)
            return 0;
        // Before the busy test: a first job still running has no output, so a
        // repeat of its own parameters answers "retry" rather than "nothing to
        // do". An output written with other metadata markers is not the one
        // saving writes; the document makes it again (RefreshStaleOutput), the
        // user's request for the same parameters changes nothing.
        if (pEntry->m_pOutImage && (bMarkModified || (pEntry->m_pOutMarkers == pEntry->MarkersFor(params) &&
                                                      pEntry->m_nOptimizeCoding == m_nOptimizeCoding)))
            return 0;
    }
    if (pEntry->IsBusy())
        return -1;
    if (bMarkModified) {
        pEntry->m_bModified = 1;
        SetModifiedFlag(true);
    }
    pEntry->m_params = params;
    pEntry->m_nOptimizeCoding = m_nOptimizeCoding;
    pEntry->m_bJobFailed = false;
    // The score of the old result means nothing for the new parameters.
    m_scores.Cancel(pEntry);
    pEntry->m_score = ImageScore();
    emit EntryChanged();

    // A picture a cancelled score still reads is not written into.
    std::unique_ptr<CDib> pRecycled;
    if (!m_scores.IsReading(m_pSpareOutput.get()))
        pRecycled = std::move(m_pSpareOutput);
    CCompressJob* pJob = nullptr;
    try {
        pJob = new CCompressJob(pEntry, CreateWorkFile(), NotifyReceiver(), this, std::move(pRecycled));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // What the views show is made first; the frame knows what that is.
    if (m_pFrame)
        pJob->SetRegions(m_pFrame->GetShownRegions());
    // Set before the thread starts, so the record is busy from this moment
    // until OnJobDone has taken the result.
    pEntry->m_pThread = pJob;
    if (!pJob->Start()) {  // the system made no thread
        pEntry->m_pThread = nullptr;
        delete pJob;
        return 0;
    }
    return 1;
}

bool CVellumineDoc::event(QEvent* pEvent)
{
    if (pEvent->type() == CCompressJob::CDoneEvent::EventType()) {
        OnJobDone(pEvent);
        return true;
    }
    if (pEvent->type() == CResizeJob::CDoneEvent::EventType()) {
        OnResizeDone(pEvent);
        return true;
    }
    if (pEvent->type() == CCompressJob::CRegionEvent::EventType()) {
        OnRegionDone(pEvent);
        return true;
    }
    return QObject::event(pEvent);
}

void CVellumineDoc::FinishJob(ImageEntry* pEntry)
{
    pEntry->m_nState = JOB_IDLE;
    pEntry->m_pThread = nullptr;
}

void CVellumineDoc::OnScored(ImageEntry* pEntry)
{
    pEntry->m_sizes[SizeKey::Of(pEntry->Encoding())].SetScore(pEntry->m_params.quality, pEntry->m_score);
    if (m_pFrame && pEntry == GetCurrentEntry())
        m_pFrame->ShowEntryStatus(pEntry, false);
    if (pEntry == GetCurrentEntry() && pEntry->m_score.pHeatMap)
        UpdateAllViews(HINT_SCORED, pEntry);  // a heat map shown waits for it
    emit EntryChanged();
}

void CVellumineDoc::OnRegionDone(QEvent* pEvent)
{
    auto& region = *static_cast<CCompressJob::CRegionEvent*>(pEvent);
    ImageEntry* pEntry = region.m_pEntry;
    // Only the running job's parts, while their record is shown, and of the
    // picture it shows now (a resize may have come since the job started).
    if (IndexOf(pEntry) < 0 || pEntry->m_pThread != region.m_pJob || pEntry != GetCurrentEntry() || m_bTearingDown ||
        !compressesShownPicture(*region.m_pJob, *pEntry))
        return;
    m_regionPieces = std::move(region.m_pieces);
    m_pRegionEntry = pEntry;
    ++m_nRegionSerial;
    m_regionColour = region.m_pJob->GetParams().grayscale ? CColourTransform() : pEntry->m_colour;
    if (m_pFrame)
        m_pFrame->ShowRegionPieces();
}

void CVellumineDoc::DropRegion(const ImageEntry* pEntry)
{
    if (pEntry != m_pRegionEntry)
        return;
    m_regionPieces.clear();
    m_pRegionEntry = nullptr;
    ++m_nRegionSerial;
}

void CVellumineDoc::OnJobDone(QEvent* pEvent)
{
    auto& done = *static_cast<CCompressJob::CDoneEvent*>(pEvent);
    if (!done.m_bPosted.load(std::memory_order_acquire))
        return;  // never: the worker sets it before posting
    // Posting this was the worker's last act; let its thread end so that idle
    // means ended.
    done.m_pJob->Wait();
    done.m_pJob->deleteLater();
    ImageEntry* pEntry = done.m_pEntry;
    if (IndexOf(pEntry) < 0)
        return;  // cannot happen: busy records are never closed

    // A result of the picture before a resize is no result of this one; the
    // record is compressed again below.
    const bool bStale = done.m_nOutcome == CCompressJob::Done && !compressesShownPicture(*done.m_pJob, *pEntry);
    if (bStale)
        m_scores.Release(std::move(done.m_pImage));
    // The whole result replaces the parts, and a failed job's parts go with it.
    DropRegion(pEntry);
    // Idle before anything else: a message box runs an event loop, in which
    // the job's deleteLater runs and the retry timer may start the next job.
    if (done.m_nOutcome == CCompressJob::Done && !bStale) {
        // Here, on the user-interface thread, no paint can see the old image go.
        m_scores.Release(std::exchange(m_pSpareOutput, std::exchange(pEntry->m_pOutImage, std::move(done.m_pImage))));
        pEntry->m_nCompressedSize = done.m_nCompressedSize;
        pEntry->m_pOutMarkers = done.m_pJob->GetMarkers();
        pEntry->m_outColour = done.m_pJob->GetParams().grayscale ? CColourTransform() : pEntry->m_colour;
        // The job's stream is the one a size probe would count.
        if (pEntry->m_pOutMarkers == pEntry->MarkersFor(pEntry->m_params))
            pEntry->m_sizes[SizeKey::Of(pEntry->Encoding())].Set(pEntry->m_params.quality, done.m_nCompressedSize);
    }
    // Only our own kind of work file comes back: a test's failing one stays its own.
    if (const CMemFile* pFile = done.m_pFile.get(); pFile && typeid(*pFile) == typeid(CMemFile))
        m_pSpareFile = std::move(done.m_pFile);
    // A failed job keeps the previous output and size, and m_params keep the
    // failed values.
    pEntry->m_bJobFailed = done.m_nOutcome != CCompressJob::Done;
    FinishJob(pEntry);
    // Posted after every field is final; the frame reads a finished record,
    // and a failed job's progress bar goes with it.
    if (CNotifyReceiver* pNotify = NotifyReceiver())
        PostNotify(pNotify, WM_COMPRESSNOTIFY, 0, reinterpret_cast<LPARAM>(pEntry));
    // After the notice that shows the result; the score's thread runs only
    // when nothing else wants the processor.
    if (done.m_nOutcome == CCompressJob::Done && !bStale && pEntry == GetCurrentEntry() && !m_bTearingDown)
        m_scores.Start(pEntry);
    // A failed job is not tried again here: its message comes next.
    if (done.m_nOutcome == CCompressJob::Done)
        RefreshStaleOutput();
    if (done.m_nOutcome == CCompressJob::Failed)
        VlmMessageBox(IDS_WORK_FILE_ERROR, MB_OK | MB_ICONEXCLAMATION);
    else if (done.m_nOutcome == CCompressJob::NoMemory)
        ReportOutOfMemory();
}

void CVellumineDoc::SetOutputSize(const OutputSize& size)
{
    ImageEntry* pEntry = GetCurrentEntry();
    if (!pEntry || m_bTearingDown)
        return;
    pEntry->m_outputSize = size;
    if (m_pApp)
        m_pApp->SetDefaultOutputSize(size);
    ApplyOutputSize(pEntry);
    emit EntryChanged();
}

int CVellumineDoc::ApplyOutputSize(ImageEntry* pEntry)
{
    const std::shared_ptr<CDib>& pOpened = pEntry->Opened();
    if (!pOpened)
        return 0;
    const QSize own(pOpened->GetWidth(), pOpened->GetHeight());
    const QSize target = pEntry->m_outputSize.TargetFor(own);
    if (pEntry->m_pResizer && pEntry->m_pResizer->GetSize() == target)
        return 1;
    pEntry->m_pResizer.reset();  // another size was asked for meanwhile
    if (std::shared_ptr<CDib> pMade = target == own ? pOpened : pEntry->FindResized(target)) {
        if (pMade != pEntry->m_pSrcImage)
            ReplaceSource(pEntry, std::move(pMade));
        return 0;
    }
    if (m_bTearingDown)
        return 0;
    try {
        pEntry->m_pResizer = std::make_unique<CResizeJob>(m_nNextResizeSerial++, pEntry, pOpened, target,
                                                          NotifyReceiver(), this);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
        return 0;
    }
    if (!pEntry->m_pResizer->Start()) {
        pEntry->m_pResizer.reset();
        return 0;
    }
    if (m_pFrame && pEntry == GetCurrentEntry())
        m_pFrame->ShowEntryStatus(pEntry, false);
    return 1;
}

void CVellumineDoc::OnResizeDone(QEvent* pEvent)
{
    auto& done = *static_cast<CResizeJob::CDoneEvent*>(pEvent);
    ImageEntry* pEntry = done.m_pEntry;
    // A cancelled job's result, or one of a record that has gone.
    if (IndexOf(pEntry) < 0 || !pEntry->m_pResizer || pEntry->m_pResizer->GetSerial() != done.m_nSerial)
        return;
    const QSize size = pEntry->m_pResizer->GetSize();
    pEntry->m_pResizer.reset();  // posting was its last act
    std::shared_ptr<CDib> pImage;
    if (done.m_nResult == EResizeResult::Done) {
        try {
            pImage = std::move(done.m_pImage);
            pEntry->m_resized.emplace_back(size, pImage);
        } catch (const std::bad_alloc&) {
            pImage.reset();
        }
    }
    if (!pImage) {
        // The picture stays as it was shown; the bar goes.
        if (m_pFrame && pEntry == GetCurrentEntry())
            m_pFrame->ShowEntryStatus(pEntry, false);
        if (done.m_nResult != EResizeResult::Cancelled)
            ReportOutOfMemory();
        return;
    }
    ReplaceSource(pEntry, std::move(pImage));
}

void CVellumineDoc::ReplaceSource(ImageEntry* pEntry, std::shared_ptr<CDib> pImage)
{
    const QSize oldSize(pEntry->m_pSrcImage->GetWidth(), pEntry->m_pSrcImage->GetHeight());
    const QSize newSize(pImage->GetWidth(), pImage->GetHeight());
    auto scaled = [&](QPoint pt) {
        return QPoint(int(int64_t(pt.x()) * newSize.width() / std::max(1, oldSize.width())),
                      int(int64_t(pt.y()) * newSize.height() / std::max(1, oldSize.height())));
    };
    const bool bCurrent = pEntry == GetCurrentEntry();

    // Sizes, score and result belong to the old picture. Its pictures stay
    // in the record; what a score may still read goes to the keeper.
    m_scores.Cancel(pEntry);
    m_sizing.Forget(pEntry);
    pEntry->m_sizes.clear();
    m_scores.Release(std::move(pEntry->m_pSrgbImage));
    m_scores.Release(std::move(pEntry->m_pOutImage));
    pEntry->m_pOutMarkers.reset();
    pEntry->m_nCompressedSize = 0;
    pEntry->m_score = ImageScore();
    pEntry->m_bJobFailed = false;
    std::shared_ptr<CDib> pOpened = pEntry->Opened();
    pEntry->m_pSrcImage = std::move(pImage);
    pEntry->m_pOriginal = pEntry->m_pSrcImage == pOpened ? nullptr : std::move(pOpened);
    UpdatePhotoMarkers(*pEntry, m_photoOptions.nPolicy);
    pEntry->m_ptScroll = scaled(pEntry->m_ptScroll);
    pEntry->m_ptZoomCenter = scaled(pEntry->m_ptZoomCenter);

    if (bCurrent && m_pFrame) {
        m_pFrame->SetZoomCenter(scaled(m_pFrame->GetZoomCenter()));
        UpdateAllViews(HINT_SHOW_ENTRY, pEntry);
        m_pFrame->ShowEntryStatus(pEntry, false);
        emit SizesForgotten();
    }
    RefreshStaleOutput();
    emit EntryChanged();
}

bool CVellumineDoc::SaveModified()
{
    if (!IsModified())
        return true;
    const QString strName = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    switch (VlmMessageBox(LoadStringId(IDS_ASK_SAVE_FILE).arg(strName), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return DoFileSave();
    case IDNO: return true;
    default: return false;  // Cancel, or a box closed without an answer
    }
}

bool CVellumineDoc::DoFileSave()
{
    // A missing or read-only file cannot be written in place: ask for a name.
    const QFileInfo info(m_strPathName);
    if (m_strPathName.isEmpty() || !info.exists() || !info.isWritable())
        return DoSave(QString(), true);
    return DoSave(m_strPathName, true);
}

void CVellumineDoc::CloseCurrent()
{
    ImageEntry* pEntry = GetCurrentEntry();
    if (!pEntry || pEntry->IsBusy())
        return;  // a running job's record stays, without a question
    // The record's own flag decides: the document's may have been cleared
    // by an open that failed meanwhile.
    SetModifiedFlag(pEntry->m_bModified != 0);
    if (!SaveModified())
        return;
    // The question runs an event loop: a job may have started meanwhile.
    if (GetCurrentEntry() != pEntry || pEntry->IsBusy())
        return;

    const int nIndex = m_nCurrent;
    std::unique_ptr<ImageEntry> pClosed = std::move(m_entries[size_t(nIndex)]);
    m_entries.erase(m_entries.begin() + nIndex);
    // Nothing is current now, so SetCurrent leaves no record and stores no
    // positions, even if the tab control reports a selection change.
    m_nCurrent = -1;
    int nNext = m_pFrame ? m_pFrame->RemoveFileTab(nIndex) : nIndex;
    m_sizing.Forget(pClosed.get());
    m_scores.Release(std::move(pClosed));
    m_scores.Release(std::move(m_pSpareOutput));  // may be the size of the closed picture alone
    if (nNext >= GetEntryCount())
        nNext = GetEntryCount() - 1;
    SetCurrent(nNext);
}

int CVellumineDoc::CanCloseAll()
{
    // The scan command is still waiting for its device and will add a record.
    if (m_bScanning)
        return 0;
    if (m_entries.empty())
        return 1;
    if (IsAnyJobBusy())
        return 0;
    const auto nModified =
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& p) { return p->m_bModified != 0; });
    if (nModified == 0)
        return 1;

    bool bAskEach = true;
    if (nModified > 1) {
        switch (VlmMessageBox(IDS_ASK_SAVE_ALL, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: break;
        case IDNO: bAskEach = false; break;
        default: return 0;
        }
    }
    for (int i = 0; bAskEach && i < GetEntryCount(); ++i) {
        ImageEntry* pEntry = m_entries[size_t(i)].get();
        if (!pEntry->m_bModified)
            continue;  // its question would not be asked
        // Show the record asked about: saving writes the current record with
        // the parameters the frame shows, so it must be this one.
        if (m_pFrame) {
            m_bAskingToClose = true;
            SetCurrent(i);
            m_bAskingToClose = false;
        } else {
            SyncDocumentState(pEntry);
        }
        if (!SaveModified()) {
            RefreshStaleOutput();  // the picture stays
            return 0;
        }
    }
    // The questions run event loops: a job started meanwhile keeps its record.
    if (IsAnyJobBusy())
        return 0;
    SetModifiedFlag(false);
    return 1;
}

void CVellumineDoc::CloseAll()
{
    if (!CanCloseAll())
        return;
    if (m_pFrame)
        m_pFrame->RemoveFileTab(-1);
    m_nCurrent = -1;
    for (auto& pEntry : m_entries) {
        m_sizing.Forget(pEntry.get());
        m_scores.Release(std::move(pEntry));
    }
    m_entries.clear();
    m_scores.Release(std::move(m_pSpareOutput));
    m_pSpareFile.reset();
    SetCurrent(-1);
}

void CVellumineDoc::SetReduction(int nReduction)
{
    ImageEntry* pEntry = GetCurrentEntry();
    if (pEntry) {
        pEntry->m_bFit = nReduction == 0;
        if (nReduction > 0)
            pEntry->m_nReduction = nReduction;
    }
    UpdateAllViews(HINT_SHOW_ENTRY, pEntry);
}

bool CVellumineDoc::OnCommand(UINT nID)
{
    ImageEntry* pEntry = GetCurrentEntry();
    switch (nID) {
    case ID_FILE_CLOSE:
        CloseCurrent();
        return true;
    case ID_FILE_CLOSE_ALL:
        CloseAll();
        return true;
    case ID_FILE_SAVE_AS:
        if (pEntry)
            DoSave(QString(), true);
        return true;
    case ID_IMAGE_INFO:
        if (pEntry && m_pApp)
            m_pApp->ShowImageInfo(*pEntry);
        return true;
    case ID_EDIT_COPY:
        if (pEntry && pEntry->m_pSrcImage && m_pFrame)
            m_pFrame->NoteClipboardCopy(pEntry->m_pSrcImage.get());
        return true;
    case ID_EDIT_COPY_OUTPUT:
        if (pEntry && !pEntry->IsBusy() && pEntry->m_pOutImage && m_pFrame)
            m_pFrame->NoteOutputCopy(pEntry->m_pOutImage.get(), OutputStream(*pEntry));
        return true;
    case ID_EDIT_PASTE:
        OnEditPaste();
        return true;
    case ID_FILE_TWAIN_ACQUIRE:
        OnTwainAcquire();
        return true;
    case ID_FILE_TWAIN_SELECT:
        OnTwainSelect();
        return true;
    default:
        break;
    }
    if (const int nReduction = ReductionOfCommand(nID); nReduction >= 0) {
        SetReduction(nReduction);
        return true;
    }
    if (nID == ID_VIEW_REDUCE_LESS || nID == ID_VIEW_REDUCE_MORE) {
        if (pEntry)
            SetReduction(StepReduction(pEntry->m_nReduction, nID == ID_VIEW_REDUCE_LESS));
        return true;
    }
    if (nID >= ID_TOOL_FIRST && nID <= kToolCommandLast) {
        OnTool(int(nID - ID_TOOL_FIRST));
        return true;
    }
    return false;
}

bool CVellumineDoc::OnUpdateCommand(CCmdUI& cmdUI)
{
    const ImageEntry* pEntry = GetCurrentEntry();
    switch (cmdUI.m_nID) {
    case ID_FILE_CLOSE:
        cmdUI.Enable(pEntry && !pEntry->IsBusy());
        return true;
    case ID_FILE_CLOSE_ALL:
        cmdUI.Enable(!m_entries.empty());
        return true;
    case ID_FILE_SAVE_AS:
    case ID_IMAGE_INFO:
        cmdUI.Enable(pEntry != nullptr);
        return true;
    case ID_EDIT_COPY:
        cmdUI.Enable(pEntry && pEntry->m_pSrcImage);
        return true;
    case ID_EDIT_COPY_OUTPUT:
        cmdUI.Enable(pEntry && !pEntry->IsBusy() && pEntry->m_pOutImage);
        return true;
    case ID_EDIT_PASTE:
        cmdUI.Enable(CanPaste());
        return true;
    case ID_FILE_TWAIN_ACQUIRE:
    case ID_FILE_TWAIN_SELECT:
        cmdUI.Enable(true);
        return true;
    default:
        break;
    }
    if (const int nReduction = ReductionOfCommand(cmdUI.m_nID); nReduction >= 0) {
        cmdUI.Enable(pEntry != nullptr);
        cmdUI.SetRadio(pEntry && (nReduction == 0 ? pEntry->m_bFit
                                                  : !pEntry->m_bFit && pEntry->m_nReduction == nReduction));
        return true;
    }
    if (cmdUI.m_nID == ID_VIEW_REDUCE_LESS || cmdUI.m_nID == ID_VIEW_REDUCE_MORE) {
        cmdUI.Enable(pEntry && StepReduction(pEntry->m_nReduction, cmdUI.m_nID == ID_VIEW_REDUCE_LESS) !=
                                   pEntry->m_nReduction);
        return true;
    }
    if (cmdUI.m_nID >= ID_TOOL_FIRST && cmdUI.m_nID <= kToolCommandLast) {
        cmdUI.Enable(true);
        return true;
    }
    return false;
}

int CVellumineDoc::WriteTempBitmap(const CDib* pImage)
{
    if (!pImage || pImage->IsEmpty()) {
        VlmMessageBox(IDS_WORK_FILE_ERROR, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Never a known name in a shared folder: a folder of our own, mode 0700,
    // whose name nobody can guess, made once and reused.
    if (m_strTempFile.isEmpty()) {
        auto pDir = std::make_unique<QTemporaryDir>(PrivateTempTemplate(QDir::tempPath()));
        if (pDir->isValid()) {
            m_strTempFile = QDir::toNativeSeparators(pDir->filePath(QStringLiteral("$VLMTMP.BMP")));
            m_pTempDir = std::move(pDir);
        }
    }
    try {
        if (!m_strTempFile.isEmpty() && pImage->SaveBmp(m_strTempFile))
            return 1;
    } catch (const CFileException&) {
    }
    VlmMessageBox(IDS_WORK_FILE_ERROR, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CVellumineDoc::OnTool(int nIndex)
{
    const ToolEntry* pTool = m_pApp ? m_pApp->GetTools().GetAt(nIndex) : nullptr;
    if (!pTool)
        return;
    // The command and its argument are copied now: a message box below runs an
    // event loop in which the list may change.
    const QString strCommand = pTool->m_strCommand;
    const int nMode = pTool->m_nFlags;
    // The path travels as one argument of its own: a file name may hold quotes.
    QStringList arguments;
    const ImageEntry* pEntry = GetCurrentEntry();
    if (pEntry) {
        if (nMode == ToolArgSourceFile && !pEntry->m_strPath.isEmpty()) {
            arguments << pEntry->m_strPath;
        } else if (nMode == ToolArgSourceFile || nMode == ToolArgTempBitmap) {
            if (WriteTempBitmap(pEntry->m_pSrcImage.get()))
                arguments << m_strTempFile;
        } else if (nMode == ToolArgClipboard && pEntry->m_pSrcImage) {
            // Not through the frame: the size it keeps for its exit question
            // belongs to the copy commands.
            pEntry->m_pSrcImage->CopyToClipboard();
        }
    }
    const ShellOpenResult result = ShellOpen(strCommand, arguments);
    if (result == ShellOpenResult::Started)
        return;
    const unsigned nId = result == ShellOpenResult::NotExecutable ? IDS_TOOL_NOT_EXECUTABLE : IDS_TOOL_START_FAILED;
    VlmMessageBox(QString::asprintf(LoadStringId(nId).toUtf8().constData(),
                                    QDir::toNativeSeparators(strCommand).toUtf8().constData()),
                  MB_OK | MB_ICONEXCLAMATION);
}
