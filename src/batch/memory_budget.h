#pragma once
// Bytes that workers take before they hold a picture and give back after, so
// that no more pictures are in memory at once than the budget allows. One
// taker may always go ahead alone, however large its picture.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CMemoryBudget {
public:
    explicit CMemoryBudget(uint64_t nBudget) : m_nBudget(nBudget) {}

    // Waits until nBytes fit; false when *pCancel turned true first.
    bool Acquire(uint64_t nBytes, const std::atomic<bool>* pCancel);
    void Release(uint64_t nBytes);
    // Wakes the waiters so they see a cancel.
    void WakeAll();

    // Half of what the system says it can give without swapping; 1 GiB
    // when it does not say.
    static uint64_t DefaultBudget();

private:
    const uint64_t m_nBudget;
    uint64_t m_nUsed = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
