#include "platform/app/ThreadPriority.h"

#if defined(_WIN32)
#include <windows.h>

void RaiseCurrentThreadPriority()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}
#elif defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void RaiseCurrentThreadPriority()
{
    // A nice value of its own for this thread (Linux schedules threads apart), as SDL does for
    // its audio thread.
    constexpr int Nice = -15;
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), Nice);
}
#else
void RaiseCurrentThreadPriority() {}
#endif
