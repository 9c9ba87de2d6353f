#pragma once
// Idle scheduling of a native thread (SCHED_IDLE on Linux; nothing elsewhere).
#include <cstdint>

// The calling thread's handle, for SetThreadIdlePolicy from another thread.
uint64_t CurrentThreadHandle();
// What QThread does for IdlePriority, and back: Qt keeps SCHED_IDLE when it
// raises an idle thread, so that policy is left here first. Without
// CAP_SYS_NICE the kernel may refuse; the thread then stays as it was.
void SetThreadIdlePolicy(uint64_t nHandle, bool bIdle);
