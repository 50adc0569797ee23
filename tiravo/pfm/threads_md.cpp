// Threads: the Thread table's thread operations (records, the thread queue, creation and
// attachment, priorities, interruption), suspension, status and stacks; monitors are in
// monitor_md.
#include "tiravo_md.h"

#include <stdlib.h>
#include <string.h>

static const char kModule[] = "tiravo/pfm/threads_md";

// ---- thread-module state ------------------------------------------------------------------
static uint32_t defaultStackSize = 262144;
static uint32_t tlsIndex = (uint32_t)-1;    // the thread-local word, -1 while none
static Tiravo_SysInfo sysInfo = {nullptr, 0, 0};
static sys_thread_t* queueHead;
static int32_t threadCount;
sys_mon_t* tiravoQueueLock;
volatile int32_t tiravoQueueReady;
static uint32_t highestThreadId;
static void* threadExitAddress;
static uint32_t breakException;
static void (*threadFreeStore)(void);

// How long a context query waits for another thread to stop (sysThreadCreate's wait for its
// new thread to hold itself among them): milliseconds of the host's count.
enum { kContextWaitMs = 20000 };

static bool isSelf(const sys_thread_t* t) { return t->id == ostrelThreadId(); }

static int32_t lockRecord(sys_thread_t* t) { return mutexLock(&t->mutex); }
static void unlockRecord(sys_thread_t* t) { mutexUnlock(&t->mutex); }

// ---- set-up -------------------------------------------------------------------------------

void threadsInit(void) {
    char fail[64];
    OrxHModule api = 0;
    if (OrxLoadModule(fail, sizeof fail, "ORXAPI", &api) == ORX_NO_ERROR) {
        void* p = nullptr;
        if (OrxQueryProcAddr(api, 877, nullptr, &p) == ORX_NO_ERROR && p)
            tiravoContextQuery = 1;
        p = nullptr;
        if (OrxQueryProcAddr(api, 553, nullptr, &p) == ORX_NO_ERROR)
            threadExitAddress = p;
    }
    if (const char* s = getenv("JAVA_DEFAULT_STACK_SIZE")) {
        int32_t v = atoi(s);
        defaultStackSize = v < 65536 ? 65536 : (uint32_t)v;
    }
    if (const char* s = getenv("JAVA_TIRAVO_BREAK_EXCEPTION")) {
        char* end = nullptr;
        unsigned long v = strtoul(s, &end, 0);
        if (*s && end && *end == '\0' && v >= 0xC0000000ul)
            breakException = (uint32_t)v;
    }
}

// ---- priorities ---------------------------------------------------------------------------

static int32_t threadCurrentPriority(void) {
    OrxTib* tib = nullptr;
    OrxRc rc = OrxGetInfoBlocks(&tib, nullptr);
    if (rc != ORX_NO_ERROR || !tib) {
        TRACE_FAIL("Tiravo> OrxGetInfoBlocks failed (Orthex RC = %d)\n", (int)rc);
        return 5;
    }
    uint32_t cls = (tib->tib2->priority >> 8) & 0xFF, delta = tib->tib2->priority & 0xFF;
    int32_t p;
    switch (cls) {
    case 1: p = 1; break;
    case 2: p = delta <= 3 ? (int32_t)delta + 2 : 6; break;
    case 4: p = delta == 4 ? 7 : delta == 30 ? 8 : 9; break;
    case 3: p = 10; break;
    default:
        TRACE_FAIL("Tiravo> Thread %d class = %d delta = %d outside normal range\n",
                   (int)tib->tib2->tid, (int)cls, (int)delta);
        p = 5;
        break;
    }
    TRACE_OUT("Tiravo> Thread %d priority = %d\n", (int)tib->tib2->tid, p);
    return p;
}

extern "C" int32_t sysThreadSetPriority(sys_thread_t* t, int32_t p) {
    static const uint8_t kClass[10] = {1, 2, 2, 2, 2, 2, 4, 4, 4, 3};
    static const uint8_t kDelta[10] = {4, 0, 1, 2, 3, 4, 4, 30, 31, 1};
    TRACE_IN("Tiravo> sysThreadSetPriority( 0x%x, %d )\n", PTR(t), p);
    TIRAVO_TP(89, K2, t, p);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(p >= 1 && p <= 10);
    OrxRc rc = 307;
    if (p >= 1 && p <= 10)
        rc = OrxSetPriority(2, kClass[p - 1], kDelta[p - 1], t->id);
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> sysThreadSetPriority failed (Orthex RC = %d, TID = %d, priority =%d)\n",
                   (int)rc, (int)t->id, p);
        TIRAVO_TP(92, K1, rc);
        return -1;
    }
    t->priority = p;
    TRACE_OUT("Tiravo> sysThreadSetPriority returned %d\n", 0);
    TIRAVO_TP(90, KNONE);
    return 0;
}

extern "C" int32_t sysThreadGetPriority(sys_thread_t* t, int32_t* p) {
    TRACE_IN("Tiravo> sysThreadGetPriority( 0x%x, 0x%x )\n", PTR(t), PTR(p));
    TIRAVO_TP(85, K2, t, p);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(p, 4, 1));
    *p = t->priority;
    TRACE_OUT("Tiravo> sysThreadGetPriority returned %d (*priority = %d)\n", 0, *p);
    TIRAVO_TP(86, KNONE);
    return 0;
}

// ---- stacks -------------------------------------------------------------------------------

// The first thread's stack bottom as its program header gives it; false when unreadable.
static bool programStackBottom(const char* path, uintptr_t end, uintptr_t* bottom) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    unsigned char mz[64], lx[196];
    bool ok = fread(mz, 1, 64, f) == 64 && mz[0] == 'M' && mz[1] == 'Z';
    if (ok) {
        uint32_t off;
        memcpy(&off, mz + 60, 4);
        ok = fseek(f, (long)off, SEEK_SET) == 0 && fread(lx, 1, 196, f) == 196 && lx[0] == 'L' &&
             lx[1] == 'X';
    }
    fclose(f);
    if (!ok) {
        if (*ostrelErrno() == 0)
            *ostrelErrno() = OSTREL_EINVAL;
        return false;
    }
    uint32_t size;
    memcpy(&size, lx + 172, 4);
    *bottom = (end - size) & ~(uintptr_t)3;
    return true;
}

static void threadInitStack(sys_thread_t* t) {
    OrxTib* tib = nullptr;
    OrxPib* pib = nullptr;
    OrxRc rc = OrxGetInfoBlocks(&tib, &pib);
    if (rc != ORX_NO_ERROR || !tib || !pib) {
        TRACE_FAIL("Tiravo> OrxGetInfoBlocks failed (Orthex RC = %d)\n", (int)rc);
        return;
    }
    if (tib->tib2->tid != 1) {
        t->stack_base = tib->stackBottom;
        t->stack_limit = tib->stackEnd;
    } else {
        char path[260] = "";
        uintptr_t bottom = 0;
        OrxQueryModuleName(pib->module, sizeof path, path);
        *ostrelErrno() = 0;
        if (programStackBottom(path, (uintptr_t)tib->stackEnd, &bottom)) {
            tib->stackBottom = (void*)bottom;
        } else {
            TRACE_FAIL("Tiravo> Unable to read %s's header (errno = %d)\n", path, *ostrelErrno());
            bottom = (uintptr_t)tib->stackBottom;
        }
        t->stack_base = (void*)bottom;
        t->stack_limit = tib->stackEnd;
        // The guard page at the stack's bottom: the host refuses to touch pages that are not
        // its own reservations, so a real thread stack stays as it is.
        uintptr_t b = (bottom + tiravoPageSize - 1) & ~(uintptr_t)(tiravoPageSize - 1);
        OrxSetMem((void*)b, 3 * tiravoPageSize, ORX_PAG_DECOMMIT);
        OrxSetMem((void*)(b + 2 * tiravoPageSize), tiravoPageSize, 0x1B);
    }
    uint32_t* limit = (uint32_t*)t->stack_limit;
    bool found = false;
    if (threadExitAddress) {
        for (int i = 1; i <= 100 && !found; i++) {
            if (limit[-i] == (uint32_t)(uintptr_t)threadExitAddress) {
                t->stack_limit = limit - i;
                found = true;
            }
        }
    }
    if (!found)
        t->stack_limit = (char*)t->stack_limit - 4;
    TRACE_OUT("Tiravo> Stack %d base = 0x%x, limit = 0x%x\n", (int)tib->tib2->tid,
              PTR(t->stack_base), PTR(t->stack_limit));
}

// ---- the thread queue ---------------------------------------------------------------------

static void queueEnter(sys_thread_t* t) {
    if (tiravoQueueReady) {
        sysMonitorEnter(sysThreadSelf(), tiravoQueueLock);
        threadCount++;
        t->next = queueHead;
        queueHead = t;
        sysMonitorExit(sysThreadSelf(), tiravoQueueLock);
    } else {
        threadCount++;
        t->next = queueHead;
        queueHead = t;
        tiravoQueueReady = 1;
    }
}

static void queueRemove(sys_thread_t* t) {
    for (sys_thread_t** p = &queueHead; *p; p = &(*p)->next) {
        if (*p == t) {
            *p = t->next;
            return;
        }
    }
}

// ---- records ------------------------------------------------------------------------------

static sys_thread_t* newRecord(void) {
    sys_thread_t* t = (sys_thread_t*)tiravoThreadRecordAlloc();
    if (!t)
        return nullptr;
    uint32_t ev = 0;
    OrxCreateEventSem(nullptr, &ev, 0, 0);
    t->interrupt_event = ev;
    mutexInit(&t->mutex);
    return t;
}

static void setSelf(sys_thread_t* t) {
    if (tlsIndex != (uint32_t)-1)
        orxSetThreadLocal(tlsIndex, (uint32_t)(uintptr_t)t);
}

extern "C" sys_thread_t* sysThreadSelf(void) {
    if (tlsIndex == (uint32_t)-1)
        return nullptr;
    return (sys_thread_t*)(uintptr_t)orxGetThreadLocal(tlsIndex);
}

extern "C" int32_t sysThreadAlloc(sys_thread_t** out) {
    TRACE_IN("Tiravo> sysThreadAlloc( 0x%x )\n", PTR(out));
    TIRAVO_TP(55, K1, out);
    TIRAVO_ASSERT(tiravoAccessible(out, 4, 1));
    sys_thread_t* t = newRecord();
    if (!t) {
        TRACE_FAIL("Tiravo> sysThreadAlloc failed with %d\n", -5);
        TIRAVO_TP(57, KNONE);
        return -5;
    }
    t->priority = threadCurrentPriority();
    t->state = RUNNABLE;
    t->id = ostrelThreadId();
    t->handle = t;
    setSelf(t);
    queueEnter(t);
    threadInitStack(t);
    int local = 0;
    t->stack_ptr = &local;
    *out = t;
    TRACE_OUT("Tiravo> sysThreadAlloc returned %d (*TIDptr = 0x%x)\n", 0, PTR(t));
    TIRAVO_TP(56, K1, t);
    return 0;
}

extern "C" int32_t sysThreadBootstrap(sys_thread_t** out, sys_mon_t** queueLock, int32_t reserved) {
    TRACE_IN("Tiravo> sysThreadBootstrap( 0x%x, 0x%x, %d )\n", PTR(out), PTR(queueLock), reserved);
    TIRAVO_TP(59, K3, out, queueLock, reserved);
    TIRAVO_ASSERT(tiravoAccessible(out, 4, 1));
    TIRAVO_ASSERT(tiravoAccessible(queueLock, 4, 1));
    TIRAVO_ASSERT(reserved >= 0);
    int32_t rc = 0;
    tiravoReservedPrefix = ((uint32_t)(reserved < 0 ? 0 : reserved) + 7) & ~7u;
    uint32_t index = 0;
    OrxRc orc = OrxAllocThreadLocalMemory(1, &index);
    if (orc != ORX_NO_ERROR) {
        tiravoHostError(orc);
        TRACE_FAIL("Tiravo> OrxAllocThreadLocalMemory failed (Orthex RC = %d)\n", (int)orc);
        rc = -5;
    } else {
        tlsIndex = index;
        tiravoQueueLock = (sys_mon_t*)malloc((size_t)sysMonitorSizeof());
        if (!tiravoQueueLock) {
            rc = -1;
        } else {
            TiravoCallbacks* cb = tiravoCallbacks;
            if (cb && cb->monitorRegister)
                cb->monitorRegister(tiravoQueueLock, "Thread queue lock\n");
            *queueLock = tiravoQueueLock;
            rc = sysThreadAlloc(out);
        }
    }
    if (rc != 0) {
        TRACE_OUT("Tiravo> sysThreadBootstrap returned %d\n", rc);
        TIRAVO_TP(60, KNONE);
        return rc;
    }
    signalSetup();
    for (int32_t fd = 0; fd <= 2; fd++)
        ostrelSetmode(fd, OSTREL_O_BINARY);
    // The x87 unit: every exception masked, 53-bit precision, rounding to nearest.
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = (uint16_t)((cw & 0xF0C0) | 0x023F);
    __asm__ volatile("fldcw %0" : : "m"(cw));
    const char* dump = getenv("JAVA_VIO_MONITOR_DUMP");
    if (dump && (*out)->id == 1)
        monitorDumpInstall(atoi(dump));
    TRACE_OUT("Tiravo> sysThreadBootstrap returned %d\n", 0);
    TIRAVO_TP(60, KNONE);
    return 0;
}

// The window system's per-thread clean-up, found beside the layer in a window-system process.
static void awtCleanUp(void) {
    if (!threadFreeStore) {
        OrxPib* pib = nullptr;
        if (OrxGetInfoBlocks(nullptr, &pib) != ORX_NO_ERROR || !pib || pib->type != 3)
            return;
        char path[260] = "";
        if (OrxQueryModuleName(tiravoModule, sizeof path, path) != ORX_NO_ERROR)
            return;
        char* base = strrchr(path, '/');
        base = base ? base + 1 : path;
        char* word = strstr(base, "Tiravo");
        if (!word)
            return;
        char name[260];
        snprintf(name, sizeof name, "%.*sAWT%s", (int)(word - path), path, word + 6);
        OrxHModule h = 0;
        void* p = nullptr;
        if (OrxQueryModuleHandle(name, &h) != ORX_NO_ERROR ||
            OrxQueryProcAddr(h, 0, "threadFreeStore", &p) != ORX_NO_ERROR || !p)
            return;
        threadFreeStore = (void (*)(void))p;
    }
    threadFreeStore();
}

extern "C" int32_t sysThreadFree(void) {
    TRACE_IN("Tiravo> sysThreadFree( )\n");
    TIRAVO_TP(72, KNONE);
    sys_thread_t* self = sysThreadSelf();
    sysMonitorEnter(self, tiravoQueueLock);
    TIRAVO_ASSERT(sysMonitorEntered(self, tiravoQueueLock));
    threadCount--;
    queueRemove(self);
    sysMonitorExit(self, tiravoQueueLock);
    setSelf(nullptr);
    OrxCloseEventSem(self->interrupt_event);
    awtCleanUp();
    tiravoThreadRecordFree(self);
    TRACE_OUT("Tiravo> sysThreadFree returned %d\n", 0);
    TIRAVO_TP(73, KNONE);
    return 0;
}

// ---- suspension helpers -------------------------------------------------------------------

static int32_t threadSuspendNative(sys_thread_t* r, int32_t kind) {
    int32_t ok = 1;
    if (kind == 2)
        lockRecord(r);
    if (r->suspend_type == 0) {
        r->suspend_type = kind;
        OrxRc rc;
        if (isSelf(r)) {
            // The record's lock is let go while the thread is held, so that the thread that
            // resumes it can take it; a resume arriving before the hold is kept by the host.
            unlockRecord(r);
            rc = OrxSuspendThread(r->id);
            lockRecord(r);
        } else {
            rc = OrxSuspendThread(r->id);
        }
        if (rc != ORX_NO_ERROR) {
            r->suspend_type = 0;
            tiravoHostError(rc);
            TRACE_FAIL("Tiravo> OrxSuspendThread failed (Orthex RC = %d, TID = %d)\n", (int)rc, (int)r->id);
            ok = 0;
        }
    }
    if (kind == 2)
        unlockRecord(r);
    return ok;
}

static int32_t threadResumeNative(sys_thread_t* r, int32_t kind) {
    int32_t ok = 1;
    if (kind == 2)
        lockRecord(r);
    if (!(kind == 2 && r->state == SUSPENDED && r->suspend_type == 1)) {
        int32_t was = r->suspend_type;
        r->suspend_type = 0;
        OrxRc rc = OrxResumeThread(r->id);
        if (rc != ORX_NO_ERROR) {
            r->suspend_type = was;
            tiravoHostError(rc);
            TRACE_FAIL("Tiravo> OrxResumeThread failed (Orthex RC = %d, TID = %d)\n", (int)rc, (int)r->id);
            ok = 0;
        }
    }
    if (kind == 2)
        unlockRecord(r);
    return ok;
}

// The registers of r: the live ones for the calling thread, else the host's copy once the
// thread has stopped.
static __attribute__((noinline)) int32_t threadGetContext(sys_thread_t* r, OrxContext* x) {
    if (isSelf(r)) {
        if (x->flags & ORX_CONTEXT_CONTROL) {
            int local = 0;
            uint32_t ss;
            __asm__ volatile("mov %%ss, %0" : "=r"(ss));
            x->esp = (uint32_t)(uintptr_t)&local;
            x->ss = ss;
        }
        if (x->flags & ORX_CONTEXT_INTEGER) {
            uint32_t v[7];
            __asm__ volatile("mov %%eax, 0(%0)\n\tmov %%ebx, 4(%0)\n\tmov %%ecx, 8(%0)\n\t"
                             "mov %%edx, 12(%0)\n\tmov %%esi, 16(%0)\n\tmov %%edi, 20(%0)\n\t"
                             "mov %%ebp, 24(%0)"
                             : : "a"(v) : "memory");
            x->eax = v[0], x->ebx = v[1], x->ecx = v[2], x->edx = v[3];
            x->esi = v[4], x->edi = v[5], x->ebp = v[6];
        }
        return 1;
    }
    OrxRc rc = OrxQueryThreadContext(r->id, x->flags, x);
    uint32_t start = 0, now = 0;
    bool clock = OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_MS_COUNT, &start, sizeof start) == ORX_NO_ERROR;
    for (uint32_t attempt = 0; rc == ORX_ERROR_NOT_FROZEN; attempt++) {
        // Without the host's count, an attempt stands for the millisecond it sleeps.
        if (clock && OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_MS_COUNT, &now, sizeof now) != ORX_NO_ERROR)
            clock = false;
        if ((clock ? now - start : attempt) >= kContextWaitMs)
            break;
        if (attempt > 0)
            OrxSleep(attempt == 1 ? 0 : 1);
        rc = OrxQueryThreadContext(r->id, x->flags, x);
    }
    if (rc != ORX_NO_ERROR) {
        tiravoHostError(rc);
        TRACE_FAIL("Tiravo> OrxQueryThreadContext failed (Orthex RC = %d, TID = %d)\n", (int)rc, (int)r->id);
        return 0;
    }
    return 1;
}

// ---- creation -----------------------------------------------------------------------------

static void threadStart(void* p) {
    sys_thread_t* t = (sys_thread_t*)p;
    t->id = ostrelThreadId();
    t->priority = threadCurrentPriority();
    t->nested_Single = 0;
    lockRecord(t);
    t->isAlive = 1;
    if (t->state == SUSPENDED) {
        threadSuspendNative(t, 1);
        t->suspend_type = 0;
        t->state = RUNNABLE;
    }
    bool abandoned = !t->start_proc;
    unlockRecord(t);
    if (abandoned) {
        // The creation gave up on this thread: it ends here, with its record.
        OrxCloseEventSem(t->interrupt_event);
        tiravoThreadRecordFree(t);
        return;
    }
    setSelf(t);
    threadInitStack(t);
    int local = 0;
    t->stack_ptr = &local;
    t->start_proc(t->start_parm);
    sysThreadFree();
}

// A started thread that never showed it was held: it is let go with nothing to run and ends at
// once, freeing its record (threadStart); a thread the host no longer knows leaves its record
// to be freed here.
static void threadAbandon(sys_thread_t* t) {
    lockRecord(t);
    t->start_proc = nullptr;
    unlockRecord(t);
    if (OrxResumeThread(t->id) != ORX_NO_ERROR) {
        OrxCloseEventSem(t->interrupt_event);
        tiravoThreadRecordFree(t);
    }
}

extern "C" int32_t sysThreadCreate(sys_thread_t** out, uint32_t stackSize, void (*proc)(void*), void* arg) {
    TRACE_IN("Tiravo> sysThreadCreate( 0x%x, %d, 0x%x, 0x%x )\n", PTR(out), (int)stackSize, PTR(proc), PTR(arg));
    TIRAVO_TP(67, K4, out, stackSize, proc, arg);
    TIRAVO_ASSERT(tiravoAccessible(out, 4, 1));
    TIRAVO_ASSERT(tiravoAccessible((void*)proc, 1, 1));
    sys_thread_t* t = newRecord();
    if (!t) {
        TRACE_FAIL("Tiravo> sysThreadCreate failed with %d\n", -5);
        TIRAVO_TP(69, KNONE);
        return -5;
    }
    t->state = SUSPENDED;
    t->start_proc = proc;
    t->start_parm = arg;
    int32_t id = ostrelBeginThread(threadStart, nullptr, stackSize ? stackSize : defaultStackSize, t);
    t->id = (uint32_t)id;
    if (id != -1)
        t->handle = t;
    // The new thread holds itself before its body runs; a bounded wait for that.
    OrxContext x{};
    x.flags = ORX_CONTEXT_CONTROL;
    if (!t->handle || !threadGetContext(t, &x)) {
        if (!t->handle) {
            OrxCloseEventSem(t->interrupt_event);
            tiravoThreadRecordFree(t);
        } else {
            threadAbandon(t);
        }
        TRACE_FAIL("Tiravo> sysThreadCreate failed with %d\n", -6);
        TIRAVO_TP(70, KNONE);
        return -6;
    }
    if (t->id > highestThreadId)
        highestThreadId = t->id;
    queueEnter(t);
    *out = t;
    TRACE_OUT("Tiravo> sysThreadCreate returned %d (*TIDptr = 0x%x)\n", 0, PTR(t));
    TIRAVO_TP(68, KNONE);
    return 0;
}

// ---- small operations ---------------------------------------------------------------------

static void sysThreadYield(void) {
    TRACE_IN("Tiravo> sysThreadYield( )\n");
    TIRAVO_TP(75, KNONE);
    OrxSleep(0);
    TRACE_OUT("Tiravo> sysThreadYield returned\n");
    TIRAVO_TP(76, KNONE);
}

extern "C" int32_t sysThreadEnumerateOver(int32_t (*f)(sys_thread_t*, void*), void* a) {
    TRACE_IN("Tiravo> sysThreadEnumerateOver( 0x%x, 0x%x )\n", PTR(f), PTR(a));
    TIRAVO_TP(98, K2, f, a);
    TIRAVO_ASSERT(tiravoAccessible((void*)f, 1, 1));
    TIRAVO_ASSERT(sysMonitorEntered(sysThreadSelf(), tiravoQueueLock));
    int32_t r = 0;
    for (sys_thread_t* t = queueHead; t && r == 0; t = t->next) {
        if (t->thread_type != 0)
            continue;
        TIRAVO_TP(99, K1, t);
        r = f(t, a);
    }
    if (r == 0) {
        TRACE_OUT("Tiravo> sysThreadEnumerateOver returned %d\n", 0);
        TIRAVO_TP(100, KNONE);
    } else {
        TRACE_FAIL("Tiravo> sysThreadEnumerateOver failed with %d (func = 0x%x, arg = 0x%x) \n", r, PTR(f), PTR(a));
        TIRAVO_TP(101, K1, r);
    }
    return r;
}

static int32_t sysThreadCheckStack(void) {
    TRACE_IN("Tiravo> sysThreadCheckStackE( )\n");
    TIRAVO_TP(62, KNONE);
    TRACE_OUT("Tiravo> sysThreadCheckStack returned %d\n", 1);
    TIRAVO_TP(63, K1, 1);
    return 1;
}

static void sysThreadPostException(sys_thread_t* t, void* object) {
    TRACE_IN("Tiravo> sysThreadPostException( 0x%x, 0x%x )\n", PTR(t), PTR(object));
    TIRAVO_TP(111, K2, t, object);
    TIRAVO_ASSERT(object != nullptr);
    OrxRc rc = OrxPostEventSem(t->interrupt_event);
    if (rc != ORX_NO_ERROR && rc != ORX_ERROR_ALREADY_POSTED) {
        TRACE_FAIL("Tiravo> sysThreadPostException failed (Orthex RC = %d, TID = %d)\n", (int)rc, (int)t->id);
        TIRAVO_TP(113, K1, rc);
        return;
    }
    TRACE_OUT("Tiravo> sysThreadPostException returned\n");
    TIRAVO_TP(112, KNONE);
}

extern "C" void sysThreadInterrupt(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadInterrupt( 0x%x )\n", PTR(t));
    TIRAVO_TP(114, K1, t);
    if (t->interrupted == 0) {
        t->interrupted = 1;
        OrxRc rc = OrxPostEventSem(t->interrupt_event);
        if (rc != ORX_NO_ERROR && rc != ORX_ERROR_ALREADY_POSTED) {
            TRACE_FAIL("Tiravo> sysThreadInterrupt failed (Orthex RC = %d, TID = %d)\n", (int)rc, (int)t->id);
            TIRAVO_TP(116, K1, rc);
        }
    }
    TRACE_OUT("Tiravo> sysThreadInterrupt returned\n");
    TIRAVO_TP(115, KNONE);
}

extern "C" int32_t sysThreadIsInterrupted(sys_thread_t* t, int32_t clear) {
    int32_t was = t->interrupted;
    TRACE_IN("Tiravo> sysThreadIsInterrupted( 0x%x, %d )\n", PTR(t), clear);
    TIRAVO_TP(117, K2, t, clear);
    if (was && clear) {
        t->interrupted = 0;
        uint32_t count = 0;
        OrxRc rc = OrxResetEventSem(t->interrupt_event, &count);
        if (rc != ORX_NO_ERROR && rc != ORX_ERROR_ALREADY_RESET) {
            TRACE_FAIL("Tiravo> sysThreadIsInterrupted failed (Orthex RC = %d, TID = %d, clearinterrupt = %d)\n",
                       (int)rc, (int)t->id, clear);
            TIRAVO_TP(119, K1, rc);
        }
    }
    TRACE_OUT("Tiravo> sysThreadIsInterrupted returned %d\n", was);
    TIRAVO_TP(118, K1, was);
    return was;
}

static int64_t sysThreadCPUTime(void) {
    TRACE_IN("Tiravo> sysThreadCPUTime( )\n");
    TIRAVO_TP(126, KNONE);
    uint32_t ms = 0;
    OrxQuerySysInfo(ORX_QSV_MS_COUNT, ORX_QSV_MS_COUNT, &ms, sizeof ms);
    int64_t ns = (int64_t)(int32_t)ms * 1000000;
    TRACE_OUT("Tiravo> sysThreadCPUTime returned %lld\n", (long long)ns);
    TIRAVO_TP(127, K2, (uint32_t)ns, (uint32_t)(ns >> 32));
    return ns;
}

static uint32_t sysThreadInterruptEvent(void) {
    TRACE_IN("Tiravo> sysThreadInterruptEvent( )\n");
    TIRAVO_TP(120, KNONE);
    sys_thread_t* self = sysThreadSelf();
    uint32_t ev = self ? self->interrupt_event : 0;
    TRACE_OUT("Tiravo> sysThreadInterruptEvent returned 0x%x\n", ev);
    TIRAVO_TP(121, K1, ev);
    return ev;
}

static int32_t sysThreadNativeID(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadNativeID( 0x%x )\n", PTR(t));
    TIRAVO_TP(96, K1, t);
    TRACE_OUT("Tiravo> sysThreadNativeID returned %d\n", (int)t->id);
    TIRAVO_TP(97, K1, t->id);
    return (int32_t)t->id;
}

static int32_t sysAdjustTimeSlice(int32_t ms) {
    TRACE_IN("Tiravo> sysAdjustTimeSlice( %d )\n", ms);
    TIRAVO_TP(142, K1, ms);
    TIRAVO_ASSERT(ms >= 0);
    TRACE_FAIL("Tiravo> sysAdjustTimeSlice failed\n");
    TIRAVO_TP(143, K1, -1);
    return -1;
}

extern "C" Tiravo_SysInfo* sysGetSysInfo(void) {
    TRACE_IN("Tiravo> sysGetSysInfo( )\n");
    TIRAVO_TP(336, KNONE);
    if (!sysInfo.name) {
        uint32_t n = 0;
        if (OrxQuerySysInfo(ORX_QSV_NUMPROCESSORS, ORX_QSV_NUMPROCESSORS, &n, sizeof n) == ORX_NO_ERROR && n > 1)
            sysInfo.isMP = 1;
        sysInfo.name = "native threads";
    }
    TRACE_OUT("Tiravo> sysGetSysInfo returned 0x%x (isMP = %d)\n", PTR(&sysInfo), sysInfo.isMP);
    TIRAVO_TP(337, K1, &sysInfo);
    return &sysInfo;
}

// ---- VORN flags ---------------------------------------------------------------------------

extern "C" int32_t sysThreadGetFlag(sys_thread_t* t) {
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    return t->thread_type;
}

extern "C" int32_t sysThreadSetFlag(sys_thread_t* t, int32_t value) {
    if (value != 0 && value != 1) {
        tiravoAssertFailed(kModule, __LINE__);
        return -1;
    }
    t->thread_type = value;
    return 0;
}

// ---- suspension ---------------------------------------------------------------------------

extern "C" int32_t sysThreadSuspend(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadSuspend( 0x%x )\n", PTR(t));
    TIRAVO_TP(77, K1, t);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    lockRecord(t);
    int32_t o = t->state;
    if (isSelf(t)) {
        t->state = SUSPENDED;
    } else if (o == RUNNABLE) {
        t->state = SUSPENDED;
    } else if (o == MONITOR_WAIT) {
        t->state = SUSPENDED;
        t->suspend_flags |= SUSPEND_FLAG_MONITOR_WAIT;
    } else if (o == CONDVAR_WAIT) {
        t->state = SUSPENDED;
        t->suspend_flags |= SUSPEND_FLAG_CONDVAR_WAIT;
    } else {
        TRACE_FAIL("Tiravo> sysThreadSuspend failed (TID->state = 0x%x)\n", o);
        TIRAVO_TP(79, KNONE);
        unlockRecord(t);
        return -1;
    }
    if (!threadSuspendNative(t, 1)) {
        t->state = o;
        t->suspend_flags = 0;
        TRACE_FAIL("Tiravo> sysThreadSuspend failed (unable to suspend thread %d)\n", (int)t->id);
        TIRAVO_TP(79, KNONE);
        unlockRecord(t);
        return -1;
    }
    unlockRecord(t);
    TRACE_OUT("Tiravo> sysThreadSuspend returned %d\n", 0);
    TIRAVO_TP(78, KNONE);
    return 0;
}

extern "C" int32_t sysThreadResume(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadResume( 0x%x )\n", PTR(t));
    TIRAVO_TP(81, K1, t);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    lockRecord(t);
    int32_t s;
    if (t->suspend_flags & SUSPEND_FLAG_MONITOR_WAIT) {
        t->suspend_flags = 0;
        s = MONITOR_WAIT;
    } else if (t->suspend_flags & SUSPEND_FLAG_CONDVAR_WAIT) {
        t->suspend_flags = 0;
        s = CONDVAR_WAIT;
    } else if (t->state == SUSPENDED) {
        s = RUNNABLE;
    } else if (t->state == MONITOR_SUSPENDED) {
        s = MONITOR_WAIT;
    } else {
        TRACE_FAIL("Tiravo> sysThreadResume failed (TID->state = 0x%x)\n", t->state);
        TIRAVO_TP(83, KNONE);
        unlockRecord(t);
        return -1;
    }
    t->state = s;
    threadResumeNative(t, 1);
    unlockRecord(t);
    TRACE_OUT("Tiravo> sysThreadResume returned %d\n", 0);
    TIRAVO_TP(82, KNONE);
    return 0;
}

static void sysThreadProfSuspend(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadProfSuspend( 0x%x )\n", PTR(t));
    TIRAVO_TP(136, K1, t);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    lockRecord(t);
    if (threadSuspendNative(t, 1)) {
        TRACE_OUT("Tiravo> sysThreadProfSuspend returned\n");
        TIRAVO_TP(137, KNONE);
    } else {
        TRACE_FAIL("Tiravo> sysThreadProfSuspend failed (last error = %d)\n", *ostrelDosErrno());
        TIRAVO_TP(138, K1, *ostrelDosErrno());
    }
    unlockRecord(t);
}

static void sysThreadProfResume(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadProfResume( 0x%x )\n", PTR(t));
    TIRAVO_TP(139, K1, t);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    lockRecord(t);
    if (threadResumeNative(t, 1)) {
        TRACE_OUT("Tiravo> sysThreadProfResume returned\n");
        TIRAVO_TP(140, KNONE);
    } else {
        TRACE_FAIL("Tiravo> sysThreadProfResume failed (last error = %d)\n", *ostrelDosErrno());
        TIRAVO_TP(141, K1, *ostrelDosErrno());
    }
    unlockRecord(t);
}

static int32_t singleSuspendOne(sys_thread_t* t, void* s) {
    if (t == s)
        return 0;
    if (t->nested_Single == 0 && !threadSuspendNative(t, 2))
        return -1;
    t->nested_Single++;
    OrxContext x{};
    x.flags = ORX_CONTEXT_CONTROL | ORX_CONTEXT_INTEGER;
    if (!threadGetContext(t, &x))
        return -1;
    t->regs[0] = (int32_t)x.eax, t->regs[1] = (int32_t)x.ebx, t->regs[2] = (int32_t)x.ecx;
    t->regs[3] = (int32_t)x.edx, t->regs[4] = (int32_t)x.esi, t->regs[5] = (int32_t)x.edi;
    t->regs[6] = (int32_t)x.ebp;
    return 0;
}

static int32_t multiResumeOne(sys_thread_t* t, void* s) {
    if (t == s)
        return 0;
    if (t->nested_Single <= 0)
        return -1;
    if (--t->nested_Single == 0)
        return threadResumeNative(t, 2) ? 0 : -1;
    return 0;
}

static int32_t sysThreadSingle(void) {
    TRACE_IN("Tiravo> sysThreadSingle( )\n");
    TIRAVO_TP(103, KNONE);
    sys_thread_t* s = sysThreadSelf();
    sysMonitorEnter(s, tiravoQueueLock);
    int32_t r = sysThreadEnumerateOver(singleSuspendOne, s);
    sysMonitorExit(s, tiravoQueueLock);
    if (r == 0) {
        TRACE_OUT("Tiravo> sysThreadSingle returned %d\n", 0);
        TIRAVO_TP(104, KNONE);
    } else {
        TRACE_FAIL("Tiravo> sysThreadSingle failed with %d\n", r);
        TIRAVO_TP(105, K1, r);
    }
    return r;
}

static void sysThreadMulti(void) {
    TRACE_IN("Tiravo> sysThreadMulti( )\n");
    TIRAVO_TP(107, KNONE);
    sys_thread_t* s = sysThreadSelf();
    sysMonitorEnter(s, tiravoQueueLock);
    int32_t r = sysThreadEnumerateOver(multiResumeOne, s);
    sysMonitorExit(s, tiravoQueueLock);
    if (r == 0) {
        TRACE_FAIL("Tiravo> sysThreadMulti returned\n");
        TIRAVO_TP(108, KNONE);
    } else {
        TRACE_FAIL("Tiravo> sysThreadMulti failed with %d\n", r);
        TIRAVO_TP(109, K1, r);
    }
}

// ---- status, registers and stacks ---------------------------------------------------------

static int32_t sysThreadGetStatus(sys_thread_t* t, sys_mon_t** m) {
    TRACE_IN("Tiravo> sysThreadGetStatus( 0x%x, 0x%x )\n", PTR(t), PTR(m));
    TIRAVO_TP(129, K2, t, m);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(!m || tiravoAccessible(m, 4, 1));
    lockRecord(t);
    int32_t st;
    switch (t->state) {
    case RUNNABLE: st = t->enter_monitor ? 2 : 1; break;
    case SUSPENDED:
        st = t->enter_monitor ? 0x8002 : (t->suspend_flags & SUSPEND_FLAG_CONDVAR_WAIT) ? 0x8003 : 0x8000;
        break;
    case MONITOR_WAIT:
        tiravoAssertFailed(kModule, __LINE__);
        st = -1;
        break;
    case CONDVAR_WAIT: st = 3; break;
    case MONITOR_SUSPENDED: st = 0x8002; break;
    default: st = -1; break;
    }
    sys_mon_t* mon = nullptr;
    if ((st & ~0x8000) == 2)
        mon = t->enter_monitor;
    else if ((st & ~0x8000) == 3)
        mon = t->wait_monitor;
    if (m)
        *m = mon;
    if (st == -1) {
        TRACE_FAIL("Tiravo> sysThreadGetStatus failed (TID = 0x%x, TID->state = 0x%x, monitorpointer = 0x%x)\n",
                   PTR(t), t->state, PTR(m));
        TIRAVO_TP(131, KNONE);
    } else {
        TRACE_OUT("Tiravo> sysThreadGetStatus returned 0x%x (*monitorpointer = 0x%x)\n", st, m ? PTR(mon) : 0);
        TIRAVO_TP(130, K1, st);
    }
    unlockRecord(t);
    return st;
}

static int32_t sysThreadIsRunning(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadIsRunning( 0x%x )\n", PTR(t));
    TIRAVO_TP(133, K1, t);
    int32_t r = t->state == RUNNABLE;
    TRACE_OUT("Tiravo> sysThreadIsRunning returned %d\n", r);
    TIRAVO_TP(134, K1, r);
    return r;
}

static void* sysThreadRegs(sys_thread_t* t, int32_t* n) {
    TRACE_IN("Tiravo> sysThreadRegs( 0x%x, 0x%x )\n", PTR(t), PTR(n));
    TIRAVO_TP(123, K2, t, n);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(n, 4, 1));
    *n = 7;
    TRACE_OUT("Tiravo> sysThreadRegs returned 0x%x (*nregs = %d)\n", PTR(t->regs), 7);
    TIRAVO_TP(124, K1, t->regs);
    return t->regs;
}

// The lowest used stack address when the stack pointer lies outside the thread's stack:
// down from the top while the pages are committed and not guard pages.
static uintptr_t usedStackBottom(sys_thread_t* t) {
    uintptr_t base = (uintptr_t)t->stack_base, a = (uintptr_t)t->stack_limit;
    for (;;) {
        uint32_t size = tiravoPageSize, flags = 0;
        if (OrxQueryMem((void*)a, &size, &flags) != ORX_NO_ERROR || !(flags & ORX_PAG_COMMIT) ||
            (flags & ORX_PAG_GUARD)) {
            a += tiravoPageSize;
            break;
        }
        if (a < base + tiravoPageSize)
            break;
        a -= tiravoPageSize;
    }
    a &= ~(uintptr_t)(tiravoPageSize - 1);
    if (a < base)
        a = base;
    if (a > (uintptr_t)t->stack_limit)
        a = (uintptr_t)t->stack_limit;
    return a;
}

static void* sysThreadStackPointer(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadStackPointer( 0x%x )\n", PTR(t));
    TIRAVO_TP(64, K1, t);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    OrxContext x{};
    x.flags = ORX_CONTEXT_CONTROL;
    if (!threadGetContext(t, &x)) {
        TRACE_FAIL("Tiravo> sysThreadStackPointer failed, unable to get thread %d context\n", (int)t->id);
        TIRAVO_TP(66, KNONE);
        return nullptr;
    }
    // Stacks are flat on this host: the stack selector never differs.
    if (!t->stack_ptr) {
        TRACE_FAIL("Tiravo> sysThreadStackPointer failed, thread %d not yet initialized\n", (int)t->id);
        TIRAVO_TP(66, KNONE);
        return nullptr;
    }
    uintptr_t sp = x.esp & ~(uintptr_t)3;
    if (sp < (uintptr_t)t->stack_base || sp > (uintptr_t)t->stack_limit)
        sp = usedStackBottom(t);
    if (sp) {
        TRACE_OUT("Tiravo> sysThreadStackPointer returned 0x%x\n", (unsigned)sp);
        TIRAVO_TP(65, K1, sp);
    }
    return (void*)sp;
}

static void* sysThreadStackTop(sys_thread_t* t) {
    TRACE_IN("Tiravo> sysThreadStackTop( 0x%x )\n", PTR(t));
    TRACE_OUT("Tiravo> sysThreadStackTop returned 0x%x\n", PTR(t->stack_limit));
    return t->stack_limit;
}

static int32_t sysThreadSetStackBase(sys_thread_t* t, void* b) {
    TRACE_IN("Tiravo> sysThreadSetStackBase( 0x%x, 0x%x )\n", PTR(t), PTR(b));
    TIRAVO_TP(370, K2, t, b);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(!b || tiravoAccessible(b, 1, 0));
    t->saved_stack_base = b;
    TRACE_OUT("Tiravo> sysThreadSetStackBase returned %d\n", 0);
    TIRAVO_TP(371, KNONE);
    return 0;
}

static void* sysThreadGetStackBase(sys_thread_t* t) {
    TRACE_OUT("Tiravo> sysThreadGetStackBase returned 0x%x\n", PTR(t->saved_stack_base));
    return t->saved_stack_base;
}

static int32_t sysThreadStackSegments(sys_thread_t* t, void** a, int32_t* n) {
    TRACE_IN("Tiravo> sysThreadStackSegments( 0x%x, 0x%x, 0x%x )\n", PTR(t), PTR(a), PTR(n));
    TIRAVO_TP(373, K3, t, a, n);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(n, 4, 1));
    if (*n <= 0) {
        *n = 0;
        TRACE_FAIL("Tiravo> sysThreadStackSegments failed with %d\n", -7);
        TIRAVO_TP(375, K1, -7);
        return -7;
    }
    TIRAVO_ASSERT(tiravoAccessible(a, (uint32_t)*n * 8, 1));
    if (!t->saved_stack_base) {
        *n = 0;
    } else {
        *n = 1;
        a[0] = sysThreadStackPointer(t);
        a[1] = t->saved_stack_base;
    }
    TRACE_OUT("Tiravo> sysThreadStackSegments returned %d\n", 0);
    TIRAVO_TP(374, K1, n);
    return 0;
}

// ---- the table ----------------------------------------------------------------------------

static int32_t sysNotSupported(...) { return -1; }
static int32_t sysReturnFailure(...) { return -1; }
static void sysNoOp(...) {}

extern "C" {
int32_t sysMonitorDestroy(sys_mon_t* mid);
int32_t sysMonitorNotify(sys_thread_t* self, sys_mon_t* mid);
int32_t sysMonitorNotifyAll(sys_thread_t* self, sys_mon_t* mid);
int32_t sysMonitorWait(sys_thread_t* self, sys_mon_t* mid, int64_t ms);
int32_t sysMonitorInUse(sys_mon_t* mid);
sys_thread_t* sysMonitorOwner(sys_mon_t* mid);
int32_t sysMonitorGetInfo(sys_mon_t* mid, monitor_info_t* info);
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
