/*
 * Turns each listed picture into a JPEG file on a pool of worker threads. The workers draw indexes
 * from one atomic counter, reserve an estimated number of bytes in the shared memory budget, and
 * take the picture through process: read, resize, settle the quality by the rule, compress, score,
 * claim the output path, save. Results, progress and the question about replacing go out under one
 * callback mutex, the plug-in loader under another. Cancel sets a flag and wakes those waiting for
 * memory, so a picture already in process is still finished.
 */
#include "batch/batch_engine.h"

#include "batch/score_search.h"
#include "codec/jpeg_codec.h"
#include "document/doc_internal.h"
#include "document/image_entry.h"
#include "document/photo_metadata.h"
#include "document/score_job.h"
#include "image/dib.h"
#include "metrics/butteraugli.h"
#include "metrics/ssim.h"
#include "platform/mem_file.h"
#include "platform/save_file.h"
#include "platform/thread_policy.h"
#include "resize/resize_dib.h"
#include "resources/string_table.h"
#include "sizing/size_counter.h"
#include "sizing/target_search.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <thread>

namespace {

// A compressed stream and what it scored.
struct Probe {
    // Null until something is compressed; an empty figure below means not measured, or a result
    // that could not be decoded.
    std::unique_ptr<CMemFile> pStream;
    std::optional<double> ssim;
    std::optional<double> butteraugli;
};

std::unique_ptr<CMemFile> compress(CDib& source, const JpegEncoding& encoding, const std::vector<JpegMarker>* pMarkers)
{
    // The stream is the complete file as process later writes it, so its length is the output's
    // size. Null on failure, which process reports as Failed.
    auto pStream = std::make_unique<CMemFile>(0x80000);
    CJpegCodec codec;
    codec.SetImage(&source);
    codec.SetMarkers(pMarkers);
    // Swap on: the rows are stored blue, green, red; the file holds true colours.
    if (!codec.Compress(*pStream, encoding, true))
        return nullptr;
    return pStream;
}

// Scores the stream against reference (the source, or its luma for grey
// output): SSIM when bSsim, the butteraugli distance when bButteraugli.
void score(Probe& probe, const CDib& reference, bool bSsim, bool bButteraugli)
{
    CDib result;
    CJpegCodec codec;
    codec.SetImage(&result);
    // Starts over from the beginning because the position is wherever the last use left it, and a
    // kept probe is scored a second time for its other figure.
    probe.pStream->SeekToBegin();
    if (!codec.Decode(*probe.pStream, true) || !(result.GetBitCount() == 24 || result.ConvertTo(24)))
        return;
    // Just the figure asked for is assigned, so a second call adds the missing one and leaves the
    // first as it was.
    if (bSsim)
        probe.ssim = ComputeSsim(reference, result);
    if (bButteraugli)
        probe.butteraugli = ComputeButteraugli(reference, result);
}

QString fileErrorText(const CFileException& error)
{
    return LoadStringId(IDS_BATCH_WRITE_ERROR).arg(error.m_strOsText.isEmpty() ? error.m_strFileName : error.m_strOsText);
}

}  // namespace

CBatchEngine::CBatchEngine(const BatchOptions& options, std::vector<BatchItem> items, Callbacks callbacks,
                           uint64_t nMemoryBudget)
    : m_options(options), m_pattern(options.strPattern), m_items(std::move(items)),
      m_callbacks(std::move(callbacks)), m_budget(nMemoryBudget)
{
    // Canonical paths, so an output that reaches a source through a link or another spelling is
    // still recognised. Filled before a worker starts and not changed afterwards.
    for (const BatchItem& item : m_items)
        m_inputs.insert(QFileInfo(item.strSource).canonicalFilePath());
}

int CBatchEngine::workerCount() const
{
    // With nJobs 0, 8 cores and 3 files this gives 3 workers; an empty list still gives 1, the
    // thread that calls Run.
    const int nWanted = m_options.nJobs > 0 ? m_options.nJobs : std::max(1, QThread::idealThreadCount());
    return int(std::max<size_t>(1, std::min(size_t(nWanted), m_items.size())));
}

uint64_t CBatchEngine::pictureCost(uint64_t nPixels) const
{
    // The source, an sRGB or luma copy and the stream; scoring adds the
    // decoded result and the butteraugli distance's float planes.
    const bool bScores = m_options.bScores || m_options.nRule == BatchRule::TargetScore;
    // A picture of 4000 x 3000 is 12 million pixels: 96 MB without scoring, 960 MB with it.
    return nPixels * (bScores ? 80 : 8);
}

void CBatchEngine::Run()
{
    std::vector<std::thread> workers;
    const int nWorkers = workerCount();
    // Counts from 1 because the calling thread is a worker too. After the joins no callback can
    // come any more.
    for (int i = 1; i < nWorkers; ++i)
        workers.emplace_back([this] { work(); });
    work();
    for (std::thread& worker : workers)
        worker.join();
}

void CBatchEngine::Cancel()
{
    // The flag goes first: a worker woken inside Acquire, which is given this flag, must find it
    // set or it could go back to waiting.
    m_bCancel = true;
    m_budget.WakeAll();
}

void CBatchEngine::progress(size_t nIndex, int nPercent)
{
    if (!m_callbacks.onProgress)
        return;
    const std::lock_guard lock(m_callbackMutex);
    m_callbacks.onProgress(nIndex, nPercent);
}

void CBatchEngine::work()
{
    // What this thread was last set to, so the policy is set again just when the wish has changed.
    bool bIdle = false;
    while (!m_bCancel) {
        // The atomic increment gives an index to one worker without a lock. The counter is not
        // reset, so an engine runs its list once.
        const size_t nIndex = m_nNext++;
        if (nIndex >= m_items.size())
            break;
        if (const bool bWanted = m_bIdle; bWanted != bIdle) {
            SetThreadIdlePolicy(CurrentThreadHandle(), bWanted);
            bIdle = bWanted;
        }
        // Pixels from the file's header; where Qt cannot tell, a generous
        // guess from its length.
        const QString& strSource = m_items[nIndex].strSource;
        // Reads the header without decoding the pixels. A file of 2,000,000 bytes that Qt cannot
        // measure counts as 16 million pixels, 128 MB without scoring.
        const QSize size = QImageReader(strSource).size();
        const uint64_t nCost = pictureCost(size.isValid() ? uint64_t(size.width()) * uint64_t(size.height())
                                                          : uint64_t(QFileInfo(strSource).size()) * 8);
        // False after a cancel: the index is already taken, but its picture was not begun and gets
        // no result.
        if (!m_budget.Acquire(nCost, &m_bCancel))
            break;
        BatchResult result;
        try {
            result = process(nIndex);
        } catch (const std::bad_alloc&) {
            // The result of the broken-off process is lost, so this one starts from the defaults,
            // whose status is Failed.
            result.strSource = strSource;
            result.strMessage = LoadStringId(IDS_BATCH_NO_MEMORY);
        }
        // Reached on both paths, after process has given up its pictures, so the budget does not
        // count memory as free too early.
        m_budget.Release(nCost);
        if (m_callbacks.onResult) {
            const std::lock_guard lock(m_callbackMutex);
            m_callbacks.onResult(nIndex, result);
        }
    }
}

BatchResult CBatchEngine::process(size_t nIndex)
{
    QElapsedTimer timer;
    timer.start();
    const BatchItem& item = m_items[nIndex];
    BatchResult result;
    result.strSource = item.strSource;
    result.nSourceSize = uint64_t(QFileInfo(item.strSource).size());
    // Ends each return of process: what was filled in so far goes along with the status, the
    // message and the time taken.
    const auto finish = [&](BatchResult::Status nStatus, const QString& strMessage) {
        result.nStatus = nStatus;
        result.strMessage = strMessage;
        result.dSeconds = double(timer.nsecsElapsed()) / 1e9;
        return result;
    };

    ImageEntry entry;
    entry.m_pSrcImage = std::make_shared<CDib>();
    const auto loadOther = [this](CDib& image, const QString& strPath) {
        const std::lock_guard lock(m_loaderMutex);  // the host reads one picture at a time
        return m_callbacks.loadOther && m_callbacks.loadOther(image, strPath);
    };
    // Refers to the picture, not to the pointer: after the resize below it still names the
    // unresized one, which m_pOriginal keeps alive.
    CDib& image = *entry.m_pSrcImage;
    if (!ReadPictureFile(image, item.strSource, loadOther) || !ToTrueColour(image))
        return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_NOT_READABLE));
    TakePhotoMetadata(entry, item.strSource, m_options.photo);
    progress(nIndex, 20);

    if (!m_options.outputSize.IsOriginal()) {
        // The height of a DIB is negative when its rows run from the top down, hence the absolute
        // value.
        const QSize size = m_options.outputSize.TargetFor(QSize(image.GetWidth(), std::abs(image.GetHeight())));
        if (size != QSize(image.GetWidth(), std::abs(image.GetHeight()))) {
            auto pResized = std::make_shared<CDib>();
            // Lack of memory is thrown so that work reports it as such; other failures count as
            // not compressed.
            const EResizeResult nResult = ResizeDib(image, size.width(), size.height(), *pResized);
            if (nResult == EResizeResult::NoMemory)
                throw std::bad_alloc();
            if (nResult != EResizeResult::Done)
                return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_NOT_COMPRESSED));
            entry.m_pOriginal = std::exchange(entry.m_pSrcImage, std::move(pResized));
            UpdatePhotoMarkers(entry, m_options.photo.nPolicy);  // EXIF says the size written
        }
    }

    JpegParams params = m_options.params;
    // Holds the encoding apart from the quality, which the rule may still change, so each use
    // below sets its own through WithQuality.
    const SizeKey key = SizeKey::Of(JpegEncoding(params, m_options.bOptimizeCoding ? 1 : 0));
    const std::shared_ptr<CDib> pSource = entry.SourceFor(params);
    const std::shared_ptr<const std::vector<JpegMarker>> pMarkers = entry.MarkersFor(params);
    result.nWidth = pSource->GetWidth();
    result.nHeight = std::abs(pSource->GetHeight());

    // Grey results are scored against the luma the encoder makes, so the
    // colour they leave out does not count.
    const bool bScores = m_options.bScores || m_options.nRule == BatchRule::TargetScore;
    CDib luma;
    const CDib* pReference = pSource.get();
    // A stop flag that stays false: a cancel does not cut the luma short. If the luma cannot be
    // made, the colour source remains the reference.
    const std::atomic<bool> bNever{false};
    if (bScores && params.grayscale && MakeEncoderLuma(*pSource, luma, bNever))
        pReference = &luma;

    Probe chosen;
    if (m_options.nRule == BatchRule::TargetSize) {
        CTargetSearch search(m_options.nTargetBytes);
        CQualitySizes sizes;
        while (!search.IsDone(sizes)) {
            const std::vector<int> probes = search.NextProbes(sizes);
            // Sizes are counted with the markers included, as they are part of the file that must
            // fit.
            for (const int q : probes)
                sizes.Set(q, CompressedSize(*pSource, key.WithQuality(q), nullptr, pMarkers.get()));
            // With no probe, or one whose size stayed unknown, the search could not advance and
            // the loop would not end.
            if (probes.empty() || !sizes.IsKnown(probes.front()))
                return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_NOT_COMPRESSED));
            progress(nIndex, 20 + 10 * sizes.GetKnownCount());
        }
        // An answer of 0 means that no quality fits. It is noted as missed before the quality is
        // raised to the lowest one that can be written.
        params.quality = search.GetAnswer(sizes);
        result.bMissed = params.quality == 0;
        params.quality = std::max(params.quality, kMinSizeQuality);
    } else if (m_options.nRule == BatchRule::TargetScore) {
        CScoreSearch search(m_options.dMaxButteraugli, m_options.dMinSsim);
        const bool bButteraugli = search.UsesButteraugli();
        int nChosen = 0;
        int nProbes = 0;
        for (int q = search.NextProbe(); q != 0; q = search.NextProbe()) {
            Probe probe;
            probe.pStream = compress(*pSource, key.WithQuality(q), pMarkers.get());
            if (!probe.pStream)
                return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_NOT_COMPRESSED));
            // Probes measure just the figure the search goes by; the other is computed once, on
            // the stream finally chosen.
            score(probe, *pReference, !bButteraugli, bButteraugli);
            search.Set(q, bButteraugli ? probe.butteraugli : probe.ssim);
            // Keeps the stream of the best quality so far, so the final one need not be compressed
            // again.
            if (search.GetAnswer() == q) {
                chosen = std::move(probe);
                nChosen = q;
            }
            progress(nIndex, std::min(80, 20 + 9 * ++nProbes));
        }
        params.quality = search.GetAnswer();
        result.bMissed = params.quality > 100;
        // An answer above 100 means that even 100 scored too low. Without a stream of the very
        // quality to be written, the kept one is dropped and made anew below.
        if (result.bMissed || nChosen != params.quality) {
            params.quality = std::min(params.quality, 100);
            chosen = Probe{};
        }
    }
    if (!chosen.pStream) {
        chosen.pStream = compress(*pSource, key.WithQuality(params.quality), pMarkers.get());
        if (!chosen.pStream)
            return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_NOT_COMPRESSED));
    }
    if (bScores) {
        score(chosen, *pReference, !chosen.ssim, !chosen.butteraugli);
        result.ssim = chosen.ssim;
        result.butteraugli = chosen.butteraugli;
    }
    result.nQuality = params.quality;
    progress(nIndex, 90);

    // The name can be made no earlier, since it may depend on the chosen quality and the final
    // size.
    const QString strOutput = item.strOutputFolder + u'/' +
                              m_pattern.Expand(BatchBaseName(item.strSource), params.quality, result.nWidth,
                                               result.nHeight);
    {
        // Each output path is taken once; an original is never one.
        const std::lock_guard lock(m_outputMutex);
        const QFileInfo output(strOutput);
        if (m_inputs.contains(output.canonicalFilePath()))
            return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_ORIGINAL));
        // a.png and a.jpg both give a_web.jpg under the default pattern: the first to get here is
        // written, the other fails. Testing this before exists keeps the batch from asking to
        // replace its own output.
        if (m_written.contains(output.absoluteFilePath()))
            return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_SAME_OUTPUT));
        if (output.exists()) {
            // Without an askReplace callback, Ask acts like Skip.
            bool bReplace = m_options.nExisting == ExistingOutput::Replace;
            if (m_options.nExisting == ExistingOutput::Ask && m_callbacks.askReplace) {
                // Taken while m_outputMutex is held, so other workers wait here for the answer.
                // Code holding the callback mutex must not take the output mutex, or the two could
                // deadlock.
                const std::lock_guard callbackLock(m_callbackMutex);
                bReplace = m_callbacks.askReplace(strOutput);
            }
            if (!bReplace)
                return finish(BatchResult::Status::Skipped, LoadStringId(IDS_BATCH_EXISTS));
        }
        // Claimed under the same lock as the tests, before writing, and still claimed if the
        // writing fails.
        m_written.insert(output.absoluteFilePath());
    }
    if (!QDir().mkpath(item.strOutputFolder))
        return finish(BatchResult::Status::Failed, LoadStringId(IDS_BATCH_NO_FOLDER));
    // Open and Commit report through error while Write throws; both ways end in the same kind of
    // message.
    try {
        CSaveFile file;
        CFileException error;
        if (!file.Open(strOutput, CFile::modeCreate | CFile::modeWrite, &error))
            return finish(BatchResult::Status::Failed, fileErrorText(error));
        file.Write(chosen.pStream->GetBuffer(), unsigned(chosen.pStream->GetLength()));
        if (!file.Commit(&error))
            return finish(BatchResult::Status::Failed, fileErrorText(error));
    } catch (const CFileException& error) {
        return finish(BatchResult::Status::Failed, fileErrorText(error));
    }
    if (m_options.bKeepTime) {
        // Done after Commit, when the new file is in its place. A time that cannot be set does not
        // make the file fail.
        QFile output(strOutput);
        if (output.open(QIODevice::ReadWrite))
            output.setFileTime(QFileInfo(item.strSource).lastModified(), QFileDevice::FileModificationTime);
    }
    result.strOutput = strOutput;
    result.nOutputSize = chosen.pStream->GetLength();
    // A missed target still counts as Done; the message says so.
    QString strNote;
    if (result.bMissed)
        strNote = m_options.nRule == BatchRule::TargetSize ? LoadStringId(IDS_BATCH_SIZE_MISSED)
                                                           : LoadStringId(IDS_BATCH_SCORE_MISSED);
    return finish(BatchResult::Status::Done, strNote);
}
