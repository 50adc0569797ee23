// Layer-wide state and helpers shared by the porting layer's modules.
#pragma once

#include "orx.h"
#include "sys_api.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// ---- layer state (sys_api_md) -----------------------------------------------------------
extern TiravoCallbacks* volatile tiravoCallbacks;
extern volatile int32_t tiravoTraceLevel;
extern volatile int32_t tiravoContentionHooks;
extern OrxHModule tiravoModule;
extern TiravoTraceDescriptor tiravoTraceDescriptor;

// Trace lines: entry and success at level 2, failures at level 1.
#define TIRAVO_LINE(level, ...)                                                          \
    do {                                                                                 \
        TiravoCallbacks* cb_ = tiravoCallbacks;                                          \
        if (cb_ && tiravoTraceLevel >= (level))                                          \
            cb_->print(stderr, __VA_ARGS__);                                             \
    } while (0)
#define TRACE_IN(...) TIRAVO_LINE(2, __VA_ARGS__)
#define TRACE_OUT(...) TIRAVO_LINE(2, __VA_ARGS__)
#define TRACE_FAIL(...) TIRAVO_LINE(1, __VA_ARGS__)

// Trace points: point n fires when its activity byte is set and the engine is known.
int tiravoTraceIndex(int point);
#define TIRAVO_TP(n, kinds, ...)                                                         \
    do {                                                                                 \
        uint8_t a_ = tiravoTraceDescriptor.active[tiravoTraceIndex(n)];                 \
        void** if_ = tiravoTraceDescriptor.traceInterface;                               \
        if (a_ && if_)                                                                   \
            ((TiravoTraceFn)if_[4])(0, 0x2000000u + (uint32_t)(n) * 256u + a_, kinds,   \
                                    ##__VA_ARGS__);                                      \
    } while (0)
// Argument kinds: a number or pointer, a text.
#define K1 "\x04"
#define K2 "\x04\x04"
#define K3 "\x04\x04\x04"
#define K4 "\x04\x04\x04\x04"
#define KT "\xFF"
#define KNONE ((const char*)0)

// Assertions (debug build): reported through the callback vector; the operation goes on.
void tiravoAssertFailed(const char* module, int line);
#if defined(VEXA_DEBUG)
#define TIRAVO_ASSERT(cond)                                                              \
    do {                                                                                 \
        if (!(cond))                                                                     \
            tiravoAssertFailed(kModule, __LINE__);                                       \
    } while (0)
#else
#define TIRAVO_ASSERT(cond) ((void)0)
#endif
// p can be read for n bytes (committed: and the memory is committed).
int tiravoAccessible(const void* p, uint32_t n, int committed);

// Records a host failure in the runtime's errno (60) and host-error value.
void tiravoHostError(OrxRc rc);

#define PTR(p) ((unsigned)(uintptr_t)(p))

// ---- fast lock (mutex_md) ---------------------------------------------------------------
typedef struct _QUICKSEM {
    volatile uint32_t Owner;
    volatile int32_t IncDec;
    volatile uint32_t Sema4;
    volatile uint32_t Count;
} QUICKSEM;
typedef QUICKSEM mutex_t;

enum { MUTEX_INCONSISTENT = 2989 };

void mutexInit(mutex_t* m);
uint32_t mutexRequest(mutex_t* m, int32_t timeout);
int32_t mutexLock(mutex_t* m);
int32_t mutexUnlock(mutex_t* m);
void mutexSetMultiprocessor(void);
// Set by the thread set-up when the host kernel API offers ordinal 877.
extern volatile int32_t tiravoContextQuery;

// ---- threads and monitors (threads_md, monitor_md) ----------------------------------------
enum { TIRAVO_THREAD_RECORD_SIZE = 132 };
typedef int32_t bool_t;
typedef int32_t sys_register_t;
typedef enum {
    RUNNABLE = 0,
    SUSPENDED = 1,
    MONITOR_WAIT = 2,
    CONDVAR_WAIT = 3,
    MONITOR_SUSPENDED = 4,
    NUM_THREAD_STATES = 5,
    FIRST_THREAD_STATE = 0,
} thread_state_t;
enum { SUSPEND_FLAG_MONITOR_WAIT = 1, SUSPEND_FLAG_CONDVAR_WAIT = 2 };

struct sys_mon;
typedef struct sys_thread {
    struct sys_thread* handle;
    uint32_t id;
    sys_register_t regs[7];          // eax, ebx, ecx, edx, esi, edi, ebp
    int32_t state;                   // thread_state_t
    bool_t system_thread;
    bool_t interrupted;
    uint16_t suspend_flags;
    uint32_t interrupt_event;        // OrxHEv
    struct sys_mon* wait_monitor;
    struct sys_thread* next_waiter;
    struct sys_mon* enter_monitor;
    void (*start_proc)(void*);
    void* start_parm;
    struct sys_thread* next;
    void* stack_ptr;
    void* stack_base;
    void* stack_limit;
    int32_t priority;
    int32_t nested_Single;
    int32_t thread_type;
    int32_t suspend_type;
    mutex_t mutex;
    int32_t isAlive;
    void* saved_stack_base;
} sys_thread_t;
static_assert(sizeof(sys_thread_t) == TIRAVO_THREAD_RECORD_SIZE, "thread record layout");

typedef struct sys_mon {
    volatile int32_t atomic_count;
    volatile uint32_t RAMsemaphore;
    volatile uint32_t* semaphore;
    sys_thread_t* volatile monitor_owner;
    int32_t entry_count;
    sys_thread_t* monitor_waiter;
    int32_t waiter_count;
} sys_mon_t;
static_assert(sizeof(sys_mon_t) == 28, "monitor record layout");

typedef struct monitor_info {
    sys_thread_t* owner;
    int32_t entry_count;
    sys_thread_t** monitor_waiters;
    sys_thread_t** condvar_waiters;
    int32_t sz_monitor_waiters;
    int32_t sz_condvar_waiters;
    int32_t num_monitor_waiters;
    int32_t num_condvar_waiters;
} monitor_info_t;
static_assert(sizeof(monitor_info_t) == 32, "monitor information layout");

typedef struct Tiravo_SysInfo {
    const char* name;
    int32_t isMP;
    int32_t kernelType;
} Tiravo_SysInfo;

extern "C" {
sys_thread_t* sysThreadSelf(void);
int32_t sysThreadIsInterrupted(sys_thread_t* tid, int32_t clear);
int32_t sysThreadEnumerateOver(int32_t (*func)(sys_thread_t*, void*), void* arg);
Tiravo_SysInfo* sysGetSysInfo(void);
int32_t sysMonitorSizeof(void);
int32_t sysMonitorInit(sys_mon_t* mid);
int32_t sysMonitorEnter(sys_thread_t* self, sys_mon_t* mid);
int32_t sysMonitorEntered(sys_thread_t* self, sys_mon_t* mid);
int32_t sysMonitorExit(sys_thread_t* self, sys_mon_t* mid);
}
// Thread set-up at library load (threads_md).
void threadsInit(void);
// The thread queue (threads_md): its lock and whether it is in use yet.
extern sys_mon_t* tiravoQueueLock;
extern volatile int32_t tiravoQueueReady;

// ---- memory (memory_md) -----------------------------------------------------------------
extern uint32_t tiravoPageSize;
extern uint32_t tiravoHighMemory;
extern uint32_t tiravoReservedPrefix;
void memorySetup(void);
void* tiravoThreadRecordAlloc(void);
void tiravoThreadRecordFree(void* record);

// ---- paths and files (path_md, sys_api_md) -----------------------------------------------
void pathSetup(void);
extern "C" char* sysNativePath(char* path);

// ---- system services (system_md) --------------------------------------------------------
// Signal dispatching (sysThreadBootstrap): the event, the lock and the pending counters.
void signalSetup(void);
// The console-interrupt monitor dump for signal 6 (JAVA_VIO_MONITOR_DUMP): its exit code.
void monitorDumpInstall(int32_t exitCode);

// ---- libraries (linker_md) --------------------------------------------------------------
void librarySetup(void);

// ---- tables --------------------------------------------------------------------------------
extern void* const tiravoMemoryTable[TIRAVO_MEMORY_ENTRIES];
extern void* const tiravoLibraryTable[TIRAVO_LIBRARY_ENTRIES];
extern void* const tiravoSystemTable[TIRAVO_SYSTEM_ENTRIES];
extern void* const tiravoThreadTable[TIRAVO_THREAD_ENTRIES];
extern void* const tiravoFileTable[TIRAVO_FILE_ENTRIES];
extern void* const tiravoSocketTable[TIRAVO_SOCKET_ENTRIES];
extern void* const tiravoVornTable[TIRAVO_VORN_WORDS];
