// Threads: small ids, information blocks, priorities, thread-local memory, starting threads
// and suspending them.
//
// Every thread known to these services has an entry in the thread table, kept for the life of
// the process (an ended thread's entry is marked so that no signal goes to a reused id).
// Another thread is stopped by a signal whose handler stores the interrupted registers and
// waits on the entry's hold word; a thread that suspends itself waits on the same word.
#include "orx.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

namespace {

// Hold word states.
enum : uint32_t { kRunning = 0, kHeld = 1, kResumeKept = 2 };

struct ThreadEntry {
    uint32_t id = 0;
    std::atomic<pid_t> ktid{0};            // kernel thread id; 0 once the thread has ended
    std::atomic<uint32_t> hold{kRunning};
    std::atomic<uint32_t> frozen{0};       // 1 while the thread waits in its hold
    OrxContext ctx{};                      // the registers at the stop (valid while frozen)
    OrxTib2 tib2{};
};

std::atomic<uint32_t> nextId{1};
std::atomic<uint32_t> processType{2};
std::atomic<OrxContextQueryHook> contextHook{nullptr};

// Never destroyed: threads still running while the process ends keep using them. Made on
// first use, which may come from a library constructor.
struct ThreadTable {
    std::mutex lock;
    std::vector<ThreadEntry*> entries;   // by id - 1
};
ThreadTable& threadTable() {
    static ThreadTable& t = *new ThreadTable;
    return t;
}

struct ThreadBlocks {
    OrxTib tib;
    ThreadEntry* entry;
    bool ready;
};

thread_local ThreadBlocks self;
thread_local uint32_t tlsWords[ORX_TLS_WORDS];
thread_local ThreadEntry* adopted;   // set by a thread started here before its first use

std::mutex tlsLock;
uint32_t tlsUsed;   // bit i: word i allocated

pthread_key_t endKey;
constexpr int kSuspendSignal = SIGUSR2;

long futex(std::atomic<uint32_t>* word, int op, uint32_t val) {
    return syscall(SYS_futex, (uint32_t*)word, op, val, nullptr, nullptr, 0);
}

void waitWhileHeld(ThreadEntry* e) {
    while (e->hold.load() == kHeld)
        futex(&e->hold, FUTEX_WAIT_PRIVATE, kHeld);
}

ThreadEntry* newEntry() {
    auto* e = new ThreadEntry;
    e->id = nextId.fetch_add(1);
    e->tib2.tid = e->id;
    e->tib2.priority = 0x0200;   // regular class, delta 0
    std::lock_guard<std::mutex> g(threadTable().lock);
    std::vector<ThreadEntry*>& table = threadTable().entries;
    if (table.size() < e->id)
        table.resize(e->id);
    table[e->id - 1] = e;
    return e;
}

ThreadEntry* entryOf(uint32_t id) {   // with the table's lock held
    std::vector<ThreadEntry*>& table = threadTable().entries;
    return id && id <= table.size() ? table[id - 1] : nullptr;
}

void threadEnded(void* p) {
    auto* e = (ThreadEntry*)p;
    std::lock_guard<std::mutex> g(threadTable().lock);
    e->ktid.store(0);
}

// The registers of a stopped thread as its context record holds them.
void storeRegisters(OrxContext& c, const greg_t* r) {
    c.flags = ORX_CONTEXT_CONTROL | ORX_CONTEXT_INTEGER;
    c.edi = (uint32_t)r[REG_EDI];
    c.esi = (uint32_t)r[REG_ESI];
    c.eax = (uint32_t)r[REG_EAX];
    c.ebx = (uint32_t)r[REG_EBX];
    c.ecx = (uint32_t)r[REG_ECX];
    c.edx = (uint32_t)r[REG_EDX];
    c.ebp = (uint32_t)r[REG_EBP];
    c.eip = (uint32_t)r[REG_EIP];
    c.cs = (uint32_t)r[REG_CS];
    c.eflags = (uint32_t)r[REG_EFL];
    c.esp = (uint32_t)r[REG_UESP];
    c.ss = (uint32_t)r[REG_SS];
}

void onSuspendSignal(int, siginfo_t*, void* ucv) {
    ThreadEntry* e = self.entry;
    if (!e || e->hold.load() != kHeld)
        return;   // resumed before the signal arrived
    int savedErrno = errno;
    storeRegisters(e->ctx, ((ucontext_t*)ucv)->uc_mcontext.gregs);
    e->frozen.store(1);
    waitWhileHeld(e);
    e->frozen.store(0);
    errno = savedErrno;
}

void createEndKey() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_key_create(&endKey, threadEnded); });
}

// The suspension signal's handler goes in at the first suspension, not before: a process that
// never suspends a thread (a Java runtime that loads a library linked with these services, say)
// keeps its own handler for that signal.
void installSuspendHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_sigaction = onSuspendSignal;
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(kSuspendSignal, &sa, nullptr);
    });
}

OrxTib* selfTib() {
    if (!self.ready) {
        createEndKey();
        ThreadEntry* e = adopted ? adopted : newEntry();
        e->ktid.store((pid_t)syscall(SYS_gettid));
        pthread_setspecific(endKey, e);
        self.entry = e;
        self.tib.slot = e->id;
        self.tib.tib2 = &e->tib2;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* lo = nullptr;
            size_t size = 0;
            pthread_attr_getstack(&attr, &lo, &size);
            pthread_attr_destroy(&attr);
            self.tib.stackBottom = lo;
            self.tib.stackEnd = (char*)lo + size;
        }
        self.ready = true;
    }
    return &self.tib;
}

OrxPib* processPib() {
    static OrxPib pib;
    static std::once_flag once;
    std::call_once(once, [] {
        pib.pid = (uint32_t)getpid();
        pib.parentPid = (uint32_t)getppid();
        pib.module = 1;
        pib.commandLine = "";
        pib.environment = "";
    });
    pib.type = processType.load();
    return &pib;
}

// The program's first thread takes id 1 when the library is loaded with the program.
__attribute__((constructor)) void claimFirstId() { selfTib(); }

struct StartRecord {
    void (*fn)(void*);
    void* arg;
    ThreadEntry* entry;
    std::atomic<uint32_t> started{0};
};

void* threadBody(void* p) {
    auto* s = (StartRecord*)p;
    void (*fn)(void*) = s->fn;
    void* arg = s->arg;
    adopted = s->entry;
    selfTib();
    s->started.store(1);
    futex(&s->started, FUTEX_WAKE_PRIVATE, 1);   // s belongs to the starter from here on
    fn(arg);
    return nullptr;
}

// Self-suspension: waits until resumed, or returns at once for a resume that came first.
OrxRc suspendSelf(ThreadEntry* e) {
    for (;;) {
        uint32_t s = e->hold.load();
        if (s == kResumeKept) {
            if (e->hold.compare_exchange_strong(s, kRunning))
                return ORX_NO_ERROR;
        } else if (s == kRunning) {
            if (e->hold.compare_exchange_strong(s, kHeld))
                break;
        } else {
            break;
        }
    }
    ucontext_t uc;
    getcontext(&uc);
    storeRegisters(e->ctx, uc.uc_mcontext.gregs);
    e->frozen.store(1);
    waitWhileHeld(e);
    e->frozen.store(0);
    return ORX_NO_ERROR;
}

}  // namespace

extern "C" {

OrxRc OrxGetInfoBlocks(OrxTib** tib, OrxPib** pib) {
    if (tib)
        *tib = selfTib();
    if (pib)
        *pib = processPib();
    return ORX_NO_ERROR;
}

uint32_t orxThreadId(void) { return selfTib()->tib2->tid; }
uint32_t ostrelThreadId(void) { return orxThreadId(); }

void orxSetProcessType(uint32_t type) { processType.store(type); }

OrxRc OrxSetPriority(uint32_t scope, uint32_t cls, int32_t delta, uint32_t tid) {
    if (scope != 2 || cls > 4 || delta < -31 || delta > 31)
        return ORX_ERROR_INVALID_PARAMETER;
    OrxTib2* t2 = selfTib()->tib2;
    if (tid != 0 && tid != t2->tid) {
        std::lock_guard<std::mutex> g(threadTable().lock);
        ThreadEntry* e = entryOf(tid);
        if (!e || !e->ktid.load())
            return ORX_ERROR_INVALID_THREADID;
        t2 = &e->tib2;
    }
    uint32_t c = cls ? cls : (t2->priority >> 8) & 0xFF;
    int32_t d = (int8_t)(t2->priority & 0xFF);
    d = cls ? delta : d + delta;
    if (d < 0) d = 0;
    if (d > 31) d = 31;
    t2->priority = (c << 8) | (uint32_t)d;
    return ORX_NO_ERROR;
}

void OrxExit(uint32_t action, uint32_t result) {
    if (action == ORX_EXIT_THREAD && selfTib()->tib2->tid != 1)
        pthread_exit((void*)(uintptr_t)result);
    exit((int)result);   // the process, or its first thread (which ends the process)
}

int32_t ostrelBeginThread(void (*fn)(void*), void* stack, uint32_t stackSize, void* arg) {
    if (!fn || stack)
        return -1;
    selfTib();   // the handler and the end key exist before any started thread runs
    StartRecord s;
    s.fn = fn;
    s.arg = arg;
    s.entry = newEntry();
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize)
        pthread_attr_setstacksize(&attr, stackSize < (uint32_t)PTHREAD_STACK_MIN ? (uint32_t)PTHREAD_STACK_MIN : stackSize);
    pthread_t pt;
    int rc = pthread_create(&pt, &attr, threadBody, &s);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return -1;   // the entry stays unused (ktid 0): its id is never reached
    while (s.started.load() == 0)
        futex(&s.started, FUTEX_WAIT_PRIVATE, 0);
    return (int32_t)s.entry->id;
}

void ostrelEndThread(void) { pthread_exit(nullptr); }

OrxRc OrxSuspendThread(uint32_t tid) {
    ThreadEntry* me = self.ready ? self.entry : (selfTib(), self.entry);
    if (tid == me->id)
        return suspendSelf(me);
    std::lock_guard<std::mutex> g(threadTable().lock);
    ThreadEntry* e = entryOf(tid);
    pid_t k = e ? e->ktid.load() : 0;
    if (!k)
        return ORX_ERROR_INVALID_THREADID;
    e->hold.store(kHeld);
    installSuspendHandler();
    if (syscall(SYS_tgkill, getpid(), k, kSuspendSignal) != 0) {
        e->hold.store(kRunning);
        return ORX_ERROR_INVALID_THREADID;
    }
    return ORX_NO_ERROR;
}

OrxRc OrxResumeThread(uint32_t tid) {
    ThreadEntry* e;
    {
        std::lock_guard<std::mutex> g(threadTable().lock);
        e = entryOf(tid);
        if (!e || !e->ktid.load())
            return ORX_ERROR_INVALID_THREADID;
    }
    for (;;) {
        uint32_t s = e->hold.load();
        if (s == kHeld) {
            if (e->hold.compare_exchange_strong(s, kRunning)) {
                futex(&e->hold, FUTEX_WAKE_PRIVATE, 1);
                return ORX_NO_ERROR;
            }
        } else if (s == kRunning) {
            if (e->hold.compare_exchange_strong(s, kResumeKept))
                return ORX_NO_ERROR;
        } else {
            return ORX_NO_ERROR;
        }
    }
}

void orxSetContextQueryHook(OrxContextQueryHook hook) { contextHook.store(hook); }

OrxRc OrxQueryThreadContext(uint32_t tid, uint32_t flags, OrxContext* ctx) {
    if (!ctx)
        return ORX_ERROR_INVALID_PARAMETER;
    if (OrxContextQueryHook hook = contextHook.load())
        if (OrxRc rc = hook(tid))
            return rc;
    ThreadEntry* e;
    {
        std::lock_guard<std::mutex> g(threadTable().lock);
        e = entryOf(tid);
        if (!e || !e->ktid.load())
            return ORX_ERROR_INVALID_THREADID;
    }
    if (!e->frozen.load())
        return ORX_ERROR_NOT_FROZEN;
    const OrxContext& c = e->ctx;
    if (flags & ORX_CONTEXT_INTEGER) {
        ctx->edi = c.edi;
        ctx->esi = c.esi;
        ctx->eax = c.eax;
        ctx->ebx = c.ebx;
        ctx->ecx = c.ecx;
        ctx->edx = c.edx;
        ctx->ebp = c.ebp;
    }
    if (flags & ORX_CONTEXT_CONTROL) {
        ctx->eip = c.eip;
        ctx->cs = c.cs;
        ctx->eflags = c.eflags;
        ctx->esp = c.esp;
        ctx->ss = c.ss;
    }
    ctx->flags = flags & (ORX_CONTEXT_CONTROL | ORX_CONTEXT_INTEGER);
    return ORX_NO_ERROR;
}

OrxRc OrxAllocThreadLocalMemory(uint32_t count, uint32_t* index) {
    if (!index || count == 0 || count > ORX_TLS_WORDS)
        return ORX_ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(tlsLock);
    uint32_t mask = count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1);
    for (uint32_t i = 0; i + count <= ORX_TLS_WORDS; i++) {
        if (!(tlsUsed & (mask << i))) {
            tlsUsed |= mask << i;
            *index = i;
            return ORX_NO_ERROR;
        }
    }
    return ORX_ERROR_NOT_ENOUGH_MEMORY;
}

OrxRc OrxFreeThreadLocalMemory(uint32_t index) {
    std::lock_guard<std::mutex> g(tlsLock);
    if (index >= ORX_TLS_WORDS || !(tlsUsed & (1u << index)))
        return ORX_ERROR_INVALID_PARAMETER;
    tlsUsed &= ~(1u << index);
    return ORX_NO_ERROR;
}

uint32_t orxGetThreadLocal(uint32_t index) { return index < ORX_TLS_WORDS ? tlsWords[index] : 0; }

void orxSetThreadLocal(uint32_t index, uint32_t value) {
    if (index < ORX_TLS_WORDS)
        tlsWords[index] = value;
}

}  // extern "C"
