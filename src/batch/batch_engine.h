#pragma once
// Runs a batch: one picture per worker, as many workers as asked, each
// picture read, compressed by the rule, scored when asked and written through
// the atomic save, so a file is either whole or not there. No more pictures
// are held at once than the memory budget allows.
#include "batch/batch_options.h"
#include "batch/batch_plan.h"
#include "batch/batch_result.h"
#include "batch/memory_budget.h"
#include "batch/name_pattern.h"

#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class CDib;

class CBatchEngine {
public:
    // Called on the workers, one call at a time.
    struct Callbacks {
        std::function<void(size_t nIndex, const BatchResult& result)> onResult;
        std::function<void(size_t nIndex, int nPercent)> onProgress;
        // ExistingOutput::Ask: whether to replace the file already there.
        std::function<bool(const QString& strOutput)> askReplace;
        // Pictures the codec does not read (the plug-ins' formats).
        std::function<bool(CDib& image, const QString& strPath)> loadOther;
    };

    CBatchEngine(const BatchOptions& options, std::vector<BatchItem> items, Callbacks callbacks,
                 uint64_t nMemoryBudget = CMemoryBudget::DefaultBudget());

    // Blocks until every file has its result or a cancel has stopped the
    // workers; the files not begun by then get none.
    void Run();
    // Stops after the pictures being worked on. Any thread.
    void Cancel();
    // The workers' scheduling from their next picture on. Any thread.
    void SetIdle(bool bIdle) { m_bIdle = bIdle; }

private:
    int workerCount() const;
    // Bytes a picture of these pixels takes while it is worked on.
    uint64_t pictureCost(uint64_t nPixels) const;
    void work();
    BatchResult process(size_t nIndex);
    void progress(size_t nIndex, int nPercent);

    const BatchOptions m_options;
    const CNamePattern m_pattern;
    const std::vector<BatchItem> m_items;
    const Callbacks m_callbacks;
    QSet<QString> m_inputs;  // canonical paths of every source
    CMemoryBudget m_budget;
    std::atomic<size_t> m_nNext{0};
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bIdle{false};
    std::mutex m_callbackMutex;
    std::mutex m_outputMutex;
    QSet<QString> m_written;  // outputs of this run; under m_outputMutex
    std::mutex m_loaderMutex;  // the plug-ins take one picture at a time
};
