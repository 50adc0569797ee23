// Threads: the Thread table (threads, suspension and stacks; monitors in monitor_md).
// Not available yet: every thread operation fails.
#include "tiravo_md.h"

NA_INT(sysThreadBootstrap)
NA_INT(sysThreadCreate)
NA_PTR(sysThreadSelf)
NA_VOID(sysThreadYield)
NA_INT(sysThreadSuspend)
NA_INT(sysThreadResume)
NA_INT(sysThreadSetPriority)
NA_INT(sysThreadGetPriority)
NA_PTR(sysThreadStackPointer)
NA_PTR(sysThreadRegs)
NA_INT(sysThreadSingle)
NA_VOID(sysThreadMulti)
NA_INT(sysThreadEnumerateOver)
NA_INT(sysThreadCheckStack)
NA_VOID(sysThreadPostException)
NA_INT(sysThreadInterrupt)
NA_INT(sysThreadIsInterrupted)
NA_INT(sysThreadAlloc)
NA_INT(sysThreadFree)
NA_LONG(sysThreadCPUTime)
NA_INT(sysThreadGetStatus)
NA_PTR(sysThreadInterruptEvent)
NA_INT(sysThreadNativeID)
NA_INT(sysThreadIsRunning)
NA_VOID(sysThreadProfSuspend)
NA_VOID(sysThreadProfResume)
NA_VOID(sysAdjustTimeSlice)
NA_PTR(sysThreadStackTop)
NA_VOID(sysThreadSetStackBase)
NA_INT(sysThreadStackSegments)
NA_PTR(sysThreadGetStackBase)
NA_PTR_X(sysGetSysInfo)
NA_INT_X(sysThreadGetFlag)
NA_INT_X(sysThreadSetFlag)

static int32_t sysNotSupported(...) { return -1; }
static int32_t sysReturnFailure(...) { return -1; }
static void sysNoOp(...) {}

// Monitor operations (monitor_md).
extern "C" {
int32_t sysMonitorSizeof(...);
int32_t sysMonitorInit(...);
int32_t sysMonitorDestroy(...);
int32_t sysMonitorEnter(...);
int32_t sysMonitorEntered(...);
int32_t sysMonitorExit(...);
int32_t sysMonitorNotify(...);
int32_t sysMonitorNotifyAll(...);
int32_t sysMonitorWait(...);
int32_t sysMonitorInUse(...);
void* sysMonitorOwner(...);
int32_t sysMonitorGetInfo(...);
}

void* const tiravoThreadTable[TIRAVO_THREAD_ENTRIES] = {
    (void*)sysThreadBootstrap,     // 1
    (void*)sysThreadCreate,        // 2
    (void*)sysThreadSelf,          // 3
    (void*)sysThreadYield,         // 4
    (void*)sysThreadSuspend,       // 5
    (void*)sysThreadResume,        // 6
    (void*)sysThreadSetPriority,   // 7
    (void*)sysThreadGetPriority,   // 8
    (void*)sysThreadStackPointer,  // 9
    (void*)sysThreadRegs,          // 10
    (void*)sysThreadSingle,        // 11
    (void*)sysThreadMulti,         // 12
    (void*)sysThreadEnumerateOver, // 13
    (void*)sysThreadCheckStack,    // 14
    (void*)sysThreadPostException, // 15
    (void*)sysThreadInterrupt,     // 16
    (void*)sysThreadIsInterrupted, // 17
    (void*)sysThreadAlloc,         // 18
    (void*)sysThreadFree,          // 19
    (void*)sysThreadCPUTime,       // 20
    (void*)sysThreadGetStatus,     // 21
    (void*)sysThreadInterruptEvent,// 22
    (void*)sysThreadNativeID,      // 23
    (void*)sysThreadIsRunning,     // 24
    (void*)sysThreadProfSuspend,   // 25
    (void*)sysThreadProfResume,    // 26
    (void*)sysAdjustTimeSlice,     // 27
    (void*)sysMonitorSizeof,       // 28
    (void*)sysMonitorInit,         // 29
    (void*)sysMonitorDestroy,      // 30
    (void*)sysMonitorEnter,        // 31
    (void*)sysMonitorEntered,      // 32
    (void*)sysMonitorExit,         // 33
    (void*)sysMonitorNotify,       // 34
    (void*)sysMonitorNotifyAll,    // 35
    (void*)sysMonitorWait,         // 36
    (void*)sysMonitorInUse,        // 37
    (void*)sysMonitorOwner,        // 38
    (void*)sysMonitorGetInfo,      // 39
    (void*)sysMonitorEnter,        // 40: the raw-monitor enter
    (void*)sysMonitorWait,         // 41: the raw-monitor wait
    (void*)sysThreadStackTop,      // 42
    (void*)sysThreadSetStackBase,  // 43
    (void*)sysThreadStackSegments, // 44
    (void*)sysNotSupported,        // 45
    (void*)sysReturnFailure,       // 46
    (void*)sysThreadGetStackBase,  // 47
    (void*)sysNoOp,                // 48
    (void*)sysReturnFailure,       // 49
    (void*)sysReturnFailure,       // 50
};
