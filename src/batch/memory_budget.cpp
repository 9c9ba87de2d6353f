/*
 * Workers block on one shared byte count until their request fits, so each must later release
 * exactly the amount it acquired.
 */
#include "batch/memory_budget.h"

#include <QFile>

bool CMemoryBudget::Acquire(uint64_t nBytes, const std::atomic<bool>* pCancel)
{
    std::unique_lock lock(m_mutex);
    // An unused budget admits any size: with a budget of 100, a request for 150 waits while 10 are
    // used and enters at 0.
    m_changed.wait(lock, [&] { return (pCancel && pCancel->load()) || m_nUsed == 0 || m_nUsed + nBytes <= m_nBudget; });
    if (pCancel && pCancel->load())
        return false;
    m_nUsed += nBytes;
    return true;
}

void CMemoryBudget::Release(uint64_t nBytes)
{
    {
        const std::lock_guard lock(m_mutex);
        m_nUsed -= nBytes;
    }
    m_changed.notify_all();
}

// The cancel flag must be set first; passing through the lock then leaves no waiter between its
// test and its sleep, where it would miss the wake-up.
void CMemoryBudget::WakeAll()
{
    { const std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}

uint64_t CMemoryBudget::DefaultBudget()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.startsWith("MemAvailable:"))
                continue;
            bool bOk = false;
            const uint64_t nKiB = line.mid(13).trimmed().split(' ').value(0).toULongLong(&bOk);
            if (bOk && nKiB > 0)
                return nKiB * 1024 / 2;
        }
    }
    return uint64_t(1) << 30;
}
