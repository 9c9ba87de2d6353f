/*
 * Compresses a picture into a memory file and decodes that stream into a new image on a worker
 * thread, then posts the outcome as an event. The worker sends the wanted regions first, then
 * picks one of two ways to run encoder and decoder side by side, and falls back to one pass after
 * the other when a helper thread cannot be made. The record's state moves to decoding only once
 * the encoder has succeeded, and a gate holds back the decoder's notices until then. Thread
 * handles are shared with SetIdle under one mutex.
 */
#include "document/compress_job.h"

#include "codec/jpeg_codec.h"
#include "document/image_entry.h"
#include "image/dib.h"
#include "platform/file.h"
#include "platform/mem_file.h"
#include "platform/notify.h"
#include "platform/stream_pipe.h"
#include "platform/thread_policy.h"

#include <QCoreApplication>

#include <new>
#include <system_error>
#include <thread>


QEvent::Type CCompressJob::CDoneEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

CCompressJob::CDoneEvent::CDoneEvent(CCompressJob* pJob, ImageEntry* pEntry)
    : QEvent(EventType()), m_pJob(pJob), m_pEntry(pEntry)
{
}

// Defined here, where CDib and CMemFile are complete: the event's unique_ptr members delete them,
// and the header only declares both classes.
CCompressJob::CDoneEvent::~CDoneEvent() = default;

QEvent::Type CCompressJob::CRegionEvent::EventType()
{
    // The worker may be the first to ask for this type, in PostRegions; C++ initialises a local
    // static once even when threads race for it.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

CCompressJob::CRegionEvent::CRegionEvent(CCompressJob* pJob, ImageEntry* pEntry)
    : QEvent(EventType()), m_pJob(pJob), m_pEntry(pEntry)
{
}

CCompressJob::CCompressJob(ImageEntry* pEntry, std::unique_ptr<CMemFile> pFile, CNotifyReceiver* pNotify,
                           QObject* pResultTarget, std::unique_ptr<CDib> pRecycled)
    : m_pEntry(pEntry),
      m_pSource(pEntry->SourceFor(pEntry->m_params).get()),
      m_encoding(pEntry->Encoding()),
      m_pMarkers(pEntry->MarkersFor(pEntry->m_params)),
      m_pFile(std::move(pFile)),
      m_pRecycled(std::move(pRecycled)),
      m_pNotify(pNotify),
      m_pResultTarget(pResultTarget),
      m_pDone(std::make_unique<CDoneEvent>(this, pEntry))
{
}

CCompressJob::~CCompressJob()
{
    // Run uses the members to its last line, and destroying a std::thread that is still joinable
    // terminates the program.
    Wait();
}

// One run per job: Run gives away m_pFile and m_pDone. After a false return no done event comes.
bool CCompressJob::Start()
{
    try {
        m_thread = std::thread(&CCompressJob::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CCompressJob::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CCompressJob::SetIdle(bool bIdle)
{
    std::lock_guard lock(m_handleMutex);
    // Kept for threads not yet running: with the decoder's slot still 0 the loop skips it, and
    // EnterHelperThread applies m_bIdle when that thread starts.
    m_bIdle = bIdle;
    for (uint64_t nHandle : {m_nNativeHandle, m_nDecoderHandle, m_nTwinHandle}) {
        if (nHandle)
            SetThreadIdlePolicy(nHandle, bIdle);
    }
}

void CCompressJob::EnterHelperThread(uint64_t* pSlot)
{
    // Handle and policy are set under one lock, so a SetIdle on another thread falls wholly before
    // or wholly after and its setting is not lost.
    std::lock_guard lock(m_handleMutex);
    *pSlot = CurrentThreadHandle();
    SetThreadIdlePolicy(*pSlot, m_bIdle);
}

void CCompressJob::LeaveHelperThread(uint64_t* pSlot)
{
    // The slot must be cleared before the thread ends, or SetIdle could use the handle of a thread
    // that is gone.
    std::lock_guard lock(m_handleMutex);
    *pSlot = 0;
}

// Both passes swap, exactly as saving does: the stream is the file that saving
// would write, and the picture is what that file decodes to.
bool CCompressJob::Compress(CFile& file, const JpegEncoding& encoding, bool bNotify)
{
    // This also runs as the body of a helper thread, where an escaping exception would end the
    // program.
    try {
        CJpegCodec encoder;
        encoder.SetImage(m_pSource);
        encoder.SetMarkers(m_pMarkers.get());
        if (bNotify)
            encoder.SetNotify(m_pNotify, WM_COMPRESSNOTIFY, kJobProgressSteps, reinterpret_cast<LPARAM>(m_pEntry));
        return encoder.Compress(file, encoding, true);
    } catch (const CFileException&) {
        return false;  // the memory file could not grow
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CCompressJob::Decode(CFile& file, CDib* pResult, CNoticeGate* pGate)
{
    try {
        CJpegCodec decoder;
        decoder.SetImage(pResult);
        decoder.SetReuseImageMemory(true);
        const LPARAM lRecord = reinterpret_cast<LPARAM>(m_pEntry);
        if (pGate)
            decoder.SetNotify(pGate, WM_COMPRESSNOTIFY, kJobProgressSteps, lRecord);
        else
            decoder.SetNotify(m_pNotify, WM_COMPRESSNOTIFY, kJobProgressSteps, lRecord);
        return decoder.Decode(file, true);
    } catch (const CFileException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CCompressJob::CompressWhileDecoding(CDib* pResult, bool& bStarted)
{
    CStreamPipe pipe(*m_pFile);
    // The decoder's notices wait until the encoder's are all out: the progress
    // bar reads the record's state to tell the passes apart.
    CNoticeGate gate(m_pNotify);
    // Written by the decoding thread and read only after its join, which orders the two accesses,
    // so it needs no atomic.
    bool bDecoded = false;
    m_pEntry->m_nState = JOB_COMPRESSING;
    std::thread decoding;
    try {
        decoding = std::thread([&] {
            EnterHelperThread(&m_nDecoderHandle);
            bDecoded = Decode(pipe.Reader(), pResult, &gate);
            LeaveHelperThread(&m_nDecoderHandle);
        });
    } catch (const std::system_error&) {
        // Tells CompressAndDecode that nothing ran, as opposed to a pass that failed.
        bStarted = false;
        return false;
    }
    bStarted = true;
    const bool bCompressed = Compress(pipe.Writer());
    // Needed after a failed compression too: the decoder must learn that no more bytes come, or
    // the join below could wait forever.
    pipe.Finish();
    if (bCompressed) {
        // The state changes before the gate opens, or held decoder notices would be shown as
        // compression progress.
        m_pEntry->m_nState = JOB_DECODING;
        gate.Open();
    }
    // A failed stream ends the decoder at once; its picture is thrown away.
    decoding.join();
    return bCompressed && bDecoded;
}

bool CCompressJob::CompressBesideTwin(CDib* pResult, bool& bStarted)
{
    CMemFile twin(kJobFileGrowBytes);
    CStreamPipe pipe(twin);
    CNoticeGate gate(m_pNotify);
    bool bDecoded = false;
    bool bTwinWritten = false;
    m_pEntry->m_nState = JOB_COMPRESSING;
    std::thread decoding;
    std::thread writing;
    try {
        decoding = std::thread([&] {
            EnterHelperThread(&m_nDecoderHandle);
            bDecoded = Decode(pipe.Reader(), pResult, &gate);
            LeaveHelperThread(&m_nDecoderHandle);
        });
        writing = std::thread([&] {
            EnterHelperThread(&m_nTwinHandle);
            // Built from the parameters alone, this encoding leaves out the optimised tables. It
            // sends no notices, as the main stream already reports the progress.
            bTwinWritten = Compress(pipe.Writer(), JpegEncoding(m_encoding.params), false);
            pipe.Finish();
            LeaveHelperThread(&m_nTwinHandle);
        });
    } catch (const std::system_error&) {
        // Reached with the decoder running when only the second thread could not be made.
        if (decoding.joinable()) {
            pipe.Finish();  // the decoder ends at once on an empty stream
            decoding.join();
        }
        bStarted = false;
        return false;
    }
    bStarted = true;
    const bool bCompressed = Compress(*m_pFile);
    writing.join();
    if (bCompressed) {
        m_pEntry->m_nState = JOB_DECODING;
        gate.Open();
    }
    decoding.join();
    // The picture comes from the twin but the size from m_pFile, so both streams must be whole.
    return bCompressed && bTwinWritten && bDecoded;
}

bool CCompressJob::CompressAndDecode(CDib* pResult)
{
    bool bStarted = false;
    // Optimised and sequential takes the twin; optimised and progressive does not, and is decoded
    // as it is written.
    const bool bTwin = m_encoding.optimizeCoding && !m_encoding.params.progressive;
    const bool bOk = bTwin ? CompressBesideTwin(pResult, bStarted) : CompressWhileDecoding(pResult, bStarted);
    if (bStarted)
        return bOk;
    // No second thread: one pass after the other.
    m_pFile->Empty();
    m_pEntry->m_nState = JOB_COMPRESSING;
    if (!Compress(*m_pFile))
        return false;
    m_pEntry->m_nState = JOB_DECODING;
    // The encoder leaves the position at the end of the stream.
    m_pFile->SeekToBegin();
    return Decode(*m_pFile, pResult, nullptr);
}

// The same parameters, markers and source as the whole: the pixels inside
// each piece's margin are the ones the whole result will have (the entropy
// coding changes no pixel, so the pieces keep the quicker standard tables).
// A piece that fails is left out; the whole follows anyway.
void CCompressJob::PostRegions()
{
    if (m_regions.empty())
        return;
    std::unique_ptr<CRegionEvent> pEvent(new (std::nothrow) CRegionEvent(this, m_pEntry));
    if (!pEvent)
        return;
    const QSize size(m_pSource->GetWidth(), m_pSource->GetHeight());
    try {
        for (const QRect& rcWanted : m_regions) {
            CRegionPiece piece;
            piece.rcCut = RegionCut(rcWanted, m_encoding.params, size);
            piece.rcExact = RegionExactPart(piece.rcCut, m_encoding.params, size);
            piece.pImage = std::make_unique<CDib>();
            // Skipped pieces make m_pieces shorter than m_regions, so an index into one does not
            // fit the other.
            if (!piece.rcCut.isEmpty() &&
                CompressRegion(*m_pSource, piece.rcCut, m_encoding.params, m_pMarkers.get(), *piece.pImage))
                pEvent->m_pieces.push_back(std::move(piece));
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!pEvent->m_pieces.empty())
        QCoreApplication::postEvent(m_pResultTarget, pEvent.release());
}

void CCompressJob::Run()
{
    {
        std::lock_guard lock(m_handleMutex);
        m_nNativeHandle = CurrentThreadHandle();
        SetThreadIdlePolicy(m_nNativeHandle, m_bIdle);
    }
    PostRegions();
    CDoneEvent& done = *m_pDone;
    done.m_pImage = m_pRecycled ? std::move(m_pRecycled) : std::unique_ptr<CDib>(new (std::nothrow) CDib);
    // NoMemory means only that the image object could not be made; memory running out inside a
    // pass is reported as Failed.
    if (!done.m_pImage) {
        done.m_nOutcome = NoMemory;
    } else if (CompressAndDecode(done.m_pImage.get())) {
        done.m_nOutcome = Done;
        const uint64_t nLength = m_pFile->GetLength();
        // A length of 0x100000000 is given as 0xFFFFFFFF, where a plain cast would wrap to 0.
        done.m_nCompressedSize = nLength > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(nLength);
    } else {
        done.m_nOutcome = Failed;
        done.m_pImage.reset();
    }
    m_pFile->Empty();
    done.m_pFile = std::move(m_pFile);
    {
        std::lock_guard lock(m_handleMutex);
        m_nNativeHandle = 0;
    }
    // From here the result target owns the outcome; the worker touches only m_bEnded.
    done.m_bPosted.store(true, std::memory_order_release);
    // Qt owns and deletes the event from here, so the reference done must not be used again.
    QCoreApplication::postEvent(m_pResultTarget, m_pDone.release());
    // The receiver may already be handling the event; the job still exists here because its
    // destructor joins this thread first.
    m_bEnded.store(true, std::memory_order_release);
}
