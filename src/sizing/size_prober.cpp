/*
 * Turns size requests into tasks for worker threads and brings each result back to the object's
 * own thread as a posted event. A task sits in m_queue until a worker takes it, and in m_wanted
 * until its result is taken in or dropped; a result without an entry there is ignored. Both
 * containers and the running slots are guarded by m_mutex, while the workers never touch m_search
 * or the records' size caches. A target search loops through the same path: a stored size leads to
 * AdvanceSearch, which queues further probes or ends the search.
 */
#include "sizing/size_prober.h"

#include "document/image_entry.h"
#include "platform/thread_policy.h"
#include "sizing/size_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>

namespace {

class CSizeEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        // Registered on first use; C++ initialises the static once even when two workers post
        // their first results together.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    CSizeEvent(uint64_t nSerial, uint64_t nSize) : QEvent(EventType()), m_nSerial(nSerial), m_nSize(nSize) {}

    uint64_t m_nSerial;
    uint64_t m_nSize;
};

}  // namespace

CSizeProber::CSizeProber(int nWorkers, QObject* pParent) : QObject(pParent)
{
    if (nWorkers <= 0)
        nWorkers = std::clamp(QThread::idealThreadCount(), 1, 2);
    // Sized before any thread starts and not resized later, so each worker can keep to the slot of
    // its own index.
    m_running.resize(size_t(nWorkers));
}

void CSizeProber::StartWorkers()
{
    // Stop leaves the joined threads in the vector, so workers that ran once are not started again
    // after it.
    if (!m_workers.empty())
        return;
    for (size_t i = 0; i < m_running.size(); ++i)
        m_workers.emplace_back([this, i] { WorkerLoop(i); });
}

CSizeProber::~CSizeProber()
{
    // The workers use the mutex, the queue and this object as the event receiver, so they must
    // have ended before the members are destroyed.
    Stop();
}

void CSizeProber::Stop()
{
    m_search.reset();
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
        m_queue.clear();
        m_wanted.clear();
        for (auto& running : m_running) {
            if (running)
                *running->pCancel = true;
        }
    }
    // The lock is released by now: a worker has to take it to see m_bStopping and return, so
    // joining while holding it would hang.
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        if (worker.joinable())
            worker.join();
    }
}

void CSizeProber::WorkerLoop(size_t nIndex)
{
    SetThreadIdlePolicy(CurrentThreadHandle(), true);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
        if (m_bStopping)
            return;
        Running running{m_queue.front(), std::make_shared<std::atomic<bool>>(false)};
        m_queue.pop_front();
        // The slot shares the cancel flag with the local copy, which lets Forget and Stop raise it
        // while the worker compresses without the lock.
        m_running[nIndex] = running;
        lock.unlock();
        Task& task = running.task;
        const uint64_t nSize = CompressedSize(*task.pSource, task.key.WithQuality(task.nQuality), running.pCancel.get(),
                                              task.pMarkers.get());
        lock.lock();
        m_running[nIndex].reset();
        // Read under the lock that Forget and Stop hold when they raise the flag: a result is
        // either posted before that, and then ignored because its m_wanted entry is gone, or not
        // posted at all.
        if (!*running.pCancel)
            QCoreApplication::postEvent(this, new CSizeEvent(task.nSerial, nSize));
        // The last hold on a closed picture may be this one: it is freed
        // without the lock, which the user-interface thread takes.
        lock.unlock();
        task.pSource.reset();
        lock.lock();
    }
}

bool CSizeProber::event(QEvent* pEvent)
{
    if (pEvent->type() != CSizeEvent::EventType())
        return QObject::event(pEvent);
    const auto* pSized = static_cast<CSizeEvent*>(pEvent);
    std::optional<Task> task;
    {
        std::lock_guard lock(m_mutex);
        // Matching by serial, not by record address, keeps an old result from reaching a new
        // record that happens to be allocated at the same place.
        if (auto node = m_wanted.extract(pSized->m_nSerial))
            task = node.mapped();
    }
    // Called without the lock, because OnMeasured and the slots of its signals may take it again
    // and std::mutex is not recursive.
    if (task)
        OnMeasured(*task, pSized->m_nSize);
    return true;
}

void CSizeProber::OnMeasured(const Task& task, uint64_t nSize)
{
    if (nSize == 0) {
        // The codec refused the picture: nothing more can be measured for it.
        {
            std::lock_guard lock(m_mutex);
            DropEntry(task.pEntry);
        }
        if (m_search && m_search->pEntry == task.pEntry) {
            const SizeKey key = m_search->key;
            // The key is copied and the search cleared before the signal, so a slot sees
            // IsSearching() false and may start another search.
            m_search.reset();
            emit SearchEnded(task.pEntry, key, -1);
        }
        return;
    }
    task.pEntry->m_sizes[task.key].Set(task.nQuality, nSize);
    emit Measured(task.pEntry, task.key, task.nQuality);
    // Tested after the signal, since a slot may have cancelled or replaced the search. A curve
    // point of the same record and key moves the search on just as a probe does.
    if (m_search && m_search->pEntry == task.pEntry && m_search->key == task.key)
        AdvanceSearch();
}

template <class Pred>
int CSizeProber::CountWanted(Pred pred) const
{
    return int(std::count_if(m_wanted.begin(), m_wanted.end(), [&](const auto& wanted) { return pred(wanted.second); }));
}

bool CSizeProber::IsPending(const ImageEntry* pEntry, const SizeKey& key, int nQuality) const
{
    return CountWanted([&](const Task& task) {
        return task.pEntry == pEntry && task.key == key && task.nQuality == nQuality;
    }) > 0;
}

CSizeProber::Inputs CSizeProber::InputsFor(ImageEntry* pEntry, const SizeKey& key)
{
    // The same for every quality of the key.
    const JpegParams params = key.WithQuality(1).params;
    return {pEntry->SourceFor(params), pEntry->MarkersFor(params)};
}

void CSizeProber::Enqueue(ImageEntry* pEntry, const SizeKey& key, const Inputs& inputs, int nQuality, bool bSearch)
{
    const Task task{m_nNextSerial++, pEntry, inputs.pSource, inputs.pMarkers, key, nQuality, bSearch};
    m_wanted.emplace(task.nSerial, task);
    if (bSearch) {
        // Before every curve point, after the search's own.
        const auto it = std::find_if(m_queue.begin(), m_queue.end(), [](const Task& queued) { return !queued.bSearch; });
        m_queue.insert(it, task);
    } else {
        m_queue.push_back(task);
    }
}

void CSizeProber::DropQueued(bool bSearch)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_queue, [&](const Task& task) {
        if (task.bSearch != bSearch)
            return false;
        // Only tasks still in the queue lose their entry; one already with a worker stays wanted,
        // and its size is still stored.
        m_wanted.erase(task.nSerial);
        return true;
    });
}

void CSizeProber::RequestCurve(ImageEntry* pEntry, const SizeKey& key)
{
    DropQueued(false);
    // Without a picture the call has only cancelled the previous curve.
    if (!pEntry || !pEntry->m_pSrcImage)
        return;
    const CQualitySizes& sizes = pEntry->m_sizes[key];
    StartWorkers();
    // Before the lock: a grayscale key's first sRGB copy takes a while.
    const Inputs inputs = InputsFor(pEntry, key);
    {
        std::lock_guard lock(m_mutex);
        for (int nQuality : CurveOrder()) {
            // With 50 already known and 100 being measured, an order that begins 1, 100, 50 queues
            // only 1 of these three.
            if (!sizes.IsKnown(nQuality) && !IsPending(pEntry, key, nQuality))
                Enqueue(pEntry, key, inputs, nQuality, false);
        }
    }
    m_wake.notify_all();
}

void CSizeProber::CancelCurve()
{
    DropQueued(false);
}

void CSizeProber::StartSearch(ImageEntry* pEntry, const SizeKey& key, uint64_t nTarget)
{
    CancelSearch();
    if (!pEntry || !pEntry->m_pSrcImage)
        return;
    m_search = Search{pEntry, key, CTargetSearch(nTarget)};
    AdvanceSearch();
}

void CSizeProber::CancelSearch()
{
    m_search.reset();
    DropQueued(true);
}

void CSizeProber::AdvanceSearch()
{
    const CQualitySizes& sizes = m_search->pEntry->m_sizes[m_search->key];
    // Done when neighbouring qualities enclose the target: if 60 fits and 61 is too large, the
    // bracket is 60 to 61 and the answer 60.
    if (m_search->search.IsDone(sizes)) {
        // A copy, because the signal below needs the record and key after m_search is cleared.
        const Search ended = *m_search;
        m_search.reset();
        DropQueued(true);
        emit SearchEnded(ended.pEntry, ended.key, ended.search.GetAnswer(sizes));
        return;
    }
    // Keep both workers on the search: probes already on their way count.
    StartWorkers();
    const Inputs inputs = InputsFor(m_search->pEntry, m_search->key);
    {
        std::lock_guard lock(m_mutex);
        int nInFlight = CountWanted([](const Task& task) { return task.bSearch; });
        // With no size known the bracket is 0 to 101, so the first probes are its middle, 50, and
        // the middle of the upper half, 75.
        for (int nQuality : m_search->search.NextProbes(sizes)) {
            if (nInFlight >= CTargetSearch::kMaxProbes)
                break;
            if (!IsPending(m_search->pEntry, m_search->key, nQuality)) {
                Enqueue(m_search->pEntry, m_search->key, inputs, nQuality, true);
                ++nInFlight;
            }
        }
    }
    m_wake.notify_all();
}

int CSizeProber::GetPendingCount(const ImageEntry* pEntry, const SizeKey& key) const
{
    std::lock_guard lock(m_mutex);
    return CountWanted([&](const Task& task) { return task.pEntry == pEntry && task.key == key; });
}

void CSizeProber::Forget(const ImageEntry* pEntry)
{
    // Comes before the lock because CancelSearch takes it too. The search ends here without a
    // SearchEnded signal.
    if (m_search && m_search->pEntry == pEntry)
        CancelSearch();
    std::lock_guard lock(m_mutex);
    DropEntry(pEntry);
    // Not waited for: on a busy machine an idle worker may not reach its next row for long.
    for (auto& running : m_running) {
        if (running && running->task.pEntry == pEntry)
            *running->pCancel = true;
    }
}

void CSizeProber::DropEntry(const ImageEntry* pEntry)
{
    std::erase_if(m_queue, [&](const Task& task) { return task.pEntry == pEntry; });
    std::erase_if(m_wanted, [&](const auto& wanted) { return wanted.second.pEntry == pEntry; });
}

bool CSizeProber::IsIdle() const
{
    // The slots are checked besides m_wanted because a forgotten record's task leaves the map at
    // once while its worker may still be compressing.
    std::lock_guard lock(m_mutex);
    // A result posted but not yet taken in may still queue a search's next probes.
    return m_wanted.empty() &&
           std::none_of(m_running.begin(), m_running.end(), [](const auto& running) { return running.has_value(); });
}
