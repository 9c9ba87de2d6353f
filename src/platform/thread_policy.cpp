/*
 * Switches a thread's scheduling through its pthread handle on Linux; elsewhere the handle is 0.
 */
#include "platform/thread_policy.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>

uint64_t CurrentThreadHandle()
{
    return uint64_t(pthread_self());
}

void SetThreadIdlePolicy(uint64_t nHandle, bool bIdle)
{
    const auto handle = pthread_t(nHandle);
    int nPolicy = 0;
    sched_param param{};
    // A thread that is not idle keeps its policy when asked to leave idle, even a real-time one.
    if (pthread_getschedparam(handle, &nPolicy, &param) != 0 || (nPolicy == SCHED_IDLE) == bIdle)
        return;
    // Both target policies accept only priority 0.
    param.sched_priority = 0;
    pthread_setschedparam(handle, bIdle ? SCHED_IDLE : SCHED_OTHER, &param);
}
#else
uint64_t CurrentThreadHandle()
{
    return 0;
}

void SetThreadIdlePolicy(uint64_t, bool) {}
#endif
