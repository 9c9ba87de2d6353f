#pragma once
// Idle scheduling of a native thread (SCHED_IDLE on Linux; nothing elsewhere).
#include <cstdint>

// The calling thread's handle, for SetThreadIdlePolicy from another thread.
uint64_t CurrentThreadHandle();
// Into the idle policy, or back to the normal one. Leaving it needs
// CAP_SYS_NICE; when the kernel refuses, the thread stays as it was.
void SetThreadIdlePolicy(uint64_t nHandle, bool bIdle);
