#pragma once
// Measures compressed sizes of open pictures on worker threads at idle
// priority, so the shown picture's job never waits for them: the points of a
// size curve, coarse ones first, and the probes of a target search, which go
// before them. Results land in the record's size cache on the user-interface
// thread, where everything here is called.
#include "metadata/metadata_markers.h"
#include "sizing/quality_sizes.h"
#include "sizing/target_search.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CDib;
class ImageEntry;

// One size to measure.
struct SizeTask {
    uint64_t nSerial;
    ImageEntry* pEntry;
    // Taken on the user-interface thread: workers never read the record. Held
    // until the worker is done, so closing never waits for one.
    std::shared_ptr<CDib> pSource;
    std::shared_ptr<const std::vector<JpegMarker>> pMarkers;
    SizeKey key;
    int nQuality;
    bool bSearch;
};

class CSizeProber : public QObject {
    Q_OBJECT
public:
    // nWorkers 0: one per processor, two at most.
    explicit CSizeProber(int nWorkers = 0, QObject* pParent = nullptr);
    ~CSizeProber() override;  // Stop()

    // Cancels everything and waits for the workers; nothing is measured afterwards.
    void Stop();

    // Measures every quality the record lacks for key, coarse ones first,
    // in place of the curve asked for before.
    void RequestCurve(ImageEntry* pEntry, const SizeKey& key);
    void CancelCurve();
    // Finds the highest quality whose size is at most nTarget, in place of
    // any search before. SearchEnded may come before this returns.
    void StartSearch(ImageEntry* pEntry, const SizeKey& key, uint64_t nTarget);
    void CancelSearch();
    bool IsSearching() const { return m_search.has_value(); }
    // Qualities queued or being measured for the record under key.
    int GetPendingCount(const ImageEntry* pEntry, const SizeKey& key) const;
    // Drops everything for the record and returns at once: a worker still
    // compressing its picture holds the picture until its next row.
    void Forget(const ImageEntry* pEntry);
    // Nothing queued, measured or on its way back.
    bool IsIdle() const;
    // Started with the first task; they run at idle priority from the start.
    int GetWorkerCount() const { return int(m_running.size()); }

signals:
    // A size was stored in pEntry->m_sizes[key].
    void Measured(ImageEntry* pEntry, const SizeKey& key, int nQuality);
    // nAnswer: the highest fitting quality, 0 when none fits, -1 when the
    // picture cannot be compressed.
    void SearchEnded(ImageEntry* pEntry, const SizeKey& key, int nAnswer);

protected:
    bool event(QEvent* pEvent) override;

private:
    using Task = SizeTask;
    struct Running {
        Task task;
        std::shared_ptr<std::atomic<bool>> pCancel;
    };
    struct Search {
        ImageEntry* pEntry;
        SizeKey key;
        CTargetSearch search;
    };

    void StartWorkers();
    void WorkerLoop(size_t nIndex);
    void OnMeasured(const Task& task, uint64_t nSize);
    // Queues what the search needs next, or ends it.
    void AdvanceSearch();
    // With m_mutex held: wanted tasks for which pred is true.
    template <class Pred>
    int CountWanted(Pred pred) const;
    // Queued, being measured or on its way back; with m_mutex held.
    bool IsPending(const ImageEntry* pEntry, const SizeKey& key, int nQuality) const;
    // What a key's tasks compress: the picture (its sRGB copy for grayscale
    // output of a profiled one) and the markers.
    struct Inputs {
        std::shared_ptr<CDib> pSource;
        std::shared_ptr<const std::vector<JpegMarker>> pMarkers;
    };
    static Inputs InputsFor(ImageEntry* pEntry, const SizeKey& key);
    void Enqueue(ImageEntry* pEntry, const SizeKey& key, const Inputs& inputs, int nQuality,
                 bool bSearch);  // with m_mutex held
    void DropQueued(bool bSearch);
    // Drops the record's queued tasks and every result of it still to come; with m_mutex held.
    void DropEntry(const ImageEntry* pEntry);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a task was queued, or the end
    std::deque<Task> m_queue;
    std::vector<std::optional<Running>> m_running;  // one slot per worker
    // Every task whose result still counts, from queued to delivered, by serial.
    std::map<uint64_t, Task> m_wanted;
    uint64_t m_nNextSerial = 1;
    bool m_bStopping = false;
    std::vector<std::thread> m_workers;

    std::optional<Search> m_search;  // user-interface thread only
};
