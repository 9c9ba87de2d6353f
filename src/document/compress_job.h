#pragma once
// One background compression of a record: its source image is compressed into
// a memory file and that stream is decoded into a new image. The worker writes
// only the record's m_nState; everything else goes back in a CDoneEvent posted
// to the result target, which installs it on its own thread.
// The stream is decoded on a second thread while it is written. A progressive
// stream's scans are taken in as they come; its rows follow the last scan.
// Optimised sequential tables are written only after a pass over the whole
// picture, so a third thread writes the same picture with the standard tables
// for the decoder: the coefficients, and so the pixels, are the same.
// The worker is a std::thread: once joined it is gone, where QThread::wait
// returns before Qt's detached thread has freed its own data.
#include "codec/jpeg_params.h"
#include "document/visible_region.h"
#include "metadata/metadata_markers.h"
#include "platform/win_types.h"

#include <QEvent>
#include <QObject>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDib;
class CMemFile;
class CFile;
class CNoticeGate;
class CNotifyReceiver;
class ImageEntry;

// Progress (sent) and completion (posted) of a job, to the main window.
constexpr UINT WM_COMPRESSNOTIFY = WM_USER + 5;
constexpr unsigned kJobFileGrowBytes = 0x80000;
constexpr UINT kJobProgressSteps = 8;

class CCompressJob : public QObject {
    Q_OBJECT
public:
    enum Outcome { Done, Failed, NoMemory };

    class CDoneEvent : public QEvent {
    public:
        static QEvent::Type EventType();
        CDoneEvent(CCompressJob* pJob, ImageEntry* pEntry);
        ~CDoneEvent() override;

        CCompressJob* m_pJob;
        ImageEntry* m_pEntry;
        Outcome m_nOutcome = Failed;
        std::unique_ptr<CDib> m_pImage;  // the decoded picture when Done
        DWORD m_nCompressedSize = 0;
        std::unique_ptr<CMemFile> m_pFile;  // the work file, emptied, for the next job
        // Set by the worker as it posts; the receiver reads it first. Qt's queue
        // orders the two already, but this edge is one that race checkers see.
        std::atomic<bool> m_bPosted{false};
    };

    // Posted before the whole result when regions were asked for: those parts
    // of it, exact, to paint first.
    class CRegionEvent : public QEvent {
    public:
        static QEvent::Type EventType();
        CRegionEvent(CCompressJob* pJob, ImageEntry* pEntry);

        CCompressJob* m_pJob;
        ImageEntry* m_pEntry;
        std::vector<CRegionPiece> m_pieces;
    };

    // Takes what the worker needs now: the record's source image and a copy of
    // its parameters. The record stays alive and its source unchanged while
    // the job runs; pResultTarget outlives the thread. pRecycled, when given,
    // is a picture nobody shows any more: the result is decoded into its memory.
    CCompressJob(ImageEntry* pEntry, std::unique_ptr<CMemFile> pFile, CNotifyReceiver* pNotify,
                 QObject* pResultTarget, std::unique_ptr<CDib> pRecycled = nullptr);
    // Waits for the worker.
    ~CCompressJob() override;

    // Parts of the picture (its pixels) to compress and decode before the
    // whole, as the views show them; before Start.
    void SetRegions(std::vector<QRect> regions) { m_regions = std::move(regions); }
    // False when the system made no thread.
    bool Start();
    // Waits until the worker has ended; user-interface thread only.
    void Wait();
    // Idle scheduling for the worker's threads while they run, or back.
    void SetIdle(bool bIdle);
    // True once the worker has posted its result: it ends right after.
    bool HasEnded() const { return m_bEnded.load(std::memory_order_acquire); }
    const std::shared_ptr<const std::vector<JpegMarker>>& GetMarkers() const { return m_pMarkers; }
    const JpegParams& GetParams() const { return m_encoding.params; }
    // The picture the job compresses; the record's may have changed since.
    const CDib* GetSource() const { return m_pSource; }

private:
    void Run();
    void PostRegions();
    bool CompressAndDecode(CDib* pResult);
    // Decoding follows the stream on a second thread. False with bStarted
    // false when no second thread could be made.
    bool CompressWhileDecoding(CDib* pResult, bool& bStarted);
    // The decoder reads the standard-table twin of the optimised stream.
    bool CompressBesideTwin(CDib* pResult, bool& bStarted);
    bool Compress(CFile& file, const JpegEncoding& encoding, bool bNotify);
    bool Compress(CFile& file) { return Compress(file, m_encoding, true); }
    bool Decode(CFile& file, CDib* pResult, CNoticeGate* pGate);
    // A helper thread's handle in *pSlot while it runs, for SetIdle.
    void EnterHelperThread(uint64_t* pSlot);
    void LeaveHelperThread(uint64_t* pSlot);

    ImageEntry* m_pEntry;
    CDib* m_pSource;
    JpegEncoding m_encoding;
    std::shared_ptr<const std::vector<JpegMarker>> m_pMarkers;
    std::unique_ptr<CMemFile> m_pFile;
    std::unique_ptr<CDib> m_pRecycled;
    CNotifyReceiver* m_pNotify;
    QObject* m_pResultTarget;
    std::vector<QRect> m_regions;
    std::unique_ptr<CDoneEvent> m_pDone;  // made up front: posting it never allocates
    std::atomic<bool> m_bEnded{false};
    std::thread m_thread;

    // The worker's own handle while Run() lasts, and the decoding thread's
    // while it lasts, for SetIdle.
    std::mutex m_handleMutex;
    uint64_t m_nNativeHandle = 0;
    uint64_t m_nDecoderHandle = 0;
    uint64_t m_nTwinHandle = 0;
    bool m_bIdle = false;  // the last one set, for each thread as it starts
};
