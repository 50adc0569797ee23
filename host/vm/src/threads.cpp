// Threads, the machine lock and monitors of the host virtual machine (see threads.h).
#include "threads.h"
#include "tiravo_host.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unordered_map>
#include <vector>
#ifdef VEXAVM_HAVE_JNI
#include "jni_impl.h"
#endif

namespace vm {

struct VmThread {
    ExecEnv *ee;
    pthread_cond_t cond;       // parking (under sched_lock)
    bool wakeup = false;       // an unpark not yet seen (under sched_lock)
    bool holds = false;        // holds the machine lock
    bool daemon = false;
    bool alive = false;        // counted among the live threads of its kind
    bool notified = false;     // taken out of a wait set by notify
    const void *park_sp = nullptr; // lowest live stack address while outside the machine
    int budget = 0;            // polls left before giving the lock to a waiting thread
    void *tid = nullptr;       // started with Tiravo: the thread's record in the layer
    void *sleep_mon = nullptr; // and the layer's monitor its sleeps wait on
    bool layer_started = false; // started by the layer, which frees its record itself
    bool joinable = false;     // a POSIX thread the machine started: joined once it has ended
};

std::atomic<uint32_t> vm_lock_waiters;

namespace {

constexpr int kSlice = 4000;             // polls between hand-overs when others wait
constexpr uint32_t kMaxLockIds = 0xFFFF; // id 0xFFFF marks an inflated lock

thread_local VmThread *self;

// The machine lock: a ticket lock (threads get it in the order they asked) kept under sched_lock,
// which also guards every parking and waking.
pthread_mutex_t sched_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t turn_cond = PTHREAD_COND_INITIALIZER;
uint32_t next_ticket, now_serving;

std::vector<ExecEnv *> by_lock_id(kMaxLockIds + 1);
std::vector<uint32_t> free_lock_ids;
uint32_t next_lock_id = 1;

int live_nondaemon;                 // Java threads started or attached, not daemons, not ended
VmThread *nondaemon_waiter;         // DestroyJavaVM waiting for them
std::vector<VmThread *> class_init_waiters;
bool kept_forever;
// Threads the machine started whose Java life is over, not yet joined (under sched_lock). The
// process must not end while one of them is still tearing itself down: an emulator that runs the
// machine can fail in the middle of ending the process so (a "double free" at exit).
std::vector<pthread_t> ended_threads;

// Fields of java.lang.Thread the machine reads and writes.
uint32_t off_eetop, off_daemon, off_interrupted;
bool thread_fields_known;

void acquire_locked(VmThread *t) {
    uint32_t my = next_ticket++;
    if (now_serving != my) {
        vm_lock_waiters.fetch_add(1, std::memory_order_relaxed);
        while (now_serving != my) {
            pthread_cond_wait(&turn_cond, &sched_lock);
        }
        vm_lock_waiters.fetch_sub(1, std::memory_order_relaxed);
    }
    t->holds = true;
    t->budget = kSlice;
    t->park_sp = nullptr;
}

void release_locked(VmThread *t) {
    t->holds = false;
    now_serving++;
    pthread_cond_broadcast(&turn_cond);
}

int64_t now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t deadline_after(int64_t millis) {
    if (millis <= 0) return 0;
    if (millis > int64_t(1) << 40) millis = int64_t(1) << 40; // far enough: no overflow below
    return now_ns() + millis * 1000000;
}

VmThread *new_vm_thread(ExecEnv *ee) {
    VmThread *t = new VmThread;
    t->ee = ee;
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&t->cond, &ca);
    pthread_condattr_destroy(&ca);
    ee->vm_reserved[0] = t;
    return t;
}

// Stops until unparked or until the deadline (monotonic nanoseconds; 0: none), outside the
// machine when the thread holds its lock.
__attribute__((noinline)) void park(VmThread *t, int64_t deadline) {
    jmp_buf regs;
    setjmp(regs); // the callers' registers go to the stack the collector scans
    pthread_mutex_lock(&sched_lock);
    bool held = t->holds;
    if (held) {
        t->park_sp = &regs;
        release_locked(t);
    }
    while (!t->wakeup) {
        if (deadline) {
            timespec ts{time_t(deadline / 1000000000), long(deadline % 1000000000)};
            if (pthread_cond_timedwait(&t->cond, &sched_lock, &ts) == ETIMEDOUT) break;
        } else {
            pthread_cond_wait(&t->cond, &sched_lock);
        }
    }
    t->wakeup = false;
    if (held) acquire_locked(t);
    pthread_mutex_unlock(&sched_lock);
}

void unpark(VmThread *t) {
    pthread_mutex_lock(&sched_lock);
    t->wakeup = true;
    pthread_cond_signal(&t->cond);
    pthread_mutex_unlock(&sched_lock);
}

void find_thread_fields(ExecEnv *ee) {
    if (thread_fields_known) return;
    ClassClass *tc = find_class(ee, "java/lang/Thread");
    FieldBlock *e = tc ? find_field(tc, "eetop", "I") : nullptr;
    FieldBlock *d = tc ? find_field(tc, "daemon", "Z") : nullptr;
    FieldBlock *i = tc ? find_field(tc, "interrupted", "Z") : nullptr;
    if (!e || !d || !i) fatal("java.lang.Thread lacks the fields of the machine");
    off_eetop = e->offset;
    off_daemon = d->offset;
    off_interrupted = i->offset;
    thread_fields_known = true;
}

bool &interrupted_flag(ExecEnv *ee) {
    static thread_local bool none;
    if (!ee->thread || !thread_fields_known) {
        none = false;
        return none;
    }
    return field_at<bool>(ee->thread, off_interrupted);
}

// Takes the thread's pending interrupt: true (flag cleared) when there was one.
bool take_interrupt(ExecEnv *ee) {
    bool &f = interrupted_flag(ee);
    if (!f) return false;
    f = false;
    return true;
}

uint32_t new_lock_id(ExecEnv *ee) {
    uint32_t id;
    if (!free_lock_ids.empty()) {
        id = free_lock_ids.back();
        free_lock_ids.pop_back();
    } else if (next_lock_id < kMaxLockIds) {
        id = next_lock_id++;
    } else {
        return 0;
    }
    by_lock_id[id] = ee;
    return id << LOCK_OWNER_SHIFT;
}

void drop_lock_id(ExecEnv *ee) {
    uint32_t id = ee->lock_id >> LOCK_OWNER_SHIFT;
    if (id && id < kMaxLockIds && by_lock_id[id] == ee) {
        by_lock_id[id] = nullptr;
        free_lock_ids.push_back(id);
    }
    ee->lock_id = 0;
}

void link_thread(ExecEnv *ee) {
    ExecEnv *p = main_ee;
    while (p->next) p = p->next;
    p->next = ee;
    ee->next = nullptr;
}

void unlink_thread(ExecEnv *ee) {
    for (ExecEnv *p = main_ee; p; p = p->next) {
        if (p->next == ee) {
            p->next = ee->next;
            ee->next = nullptr;
            return;
        }
    }
}

void set_native_stack(ExecEnv *ee) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void *addr;
        size_t size = 0;
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        char *lo = static_cast<char *>(addr);
        size_t reserve = size / 4 < (2u << 20) ? size / 4 : (2u << 20);
        ee->native_stack_limit = lo + reserve;
        ee->native_stack_base = lo + size;
    }
}

void free_thread_env(ExecEnv *ee) {
    munmap(ee->stack_base, size_t(ee->stack_limit - ee->stack_base));
    VmThread *t = vm_thread(ee);
    if (t->sleep_mon) tiravo::monitor_free(t->sleep_mon);
    pthread_cond_destroy(&t->cond);
    delete t;
    free(ee);
}

// ----- monitors on objects -------------------------------------------------------------------

constexpr uint32_t LOCK_INFLATED = 0xFFFFu << LOCK_OWNER_SHIFT;

struct Monitor {
    ExecEnv *owner = nullptr;
    uint32_t count = 0;                 // entries of the owner
    void *tmon = nullptr;               // started with Tiravo: the layer's monitor
    int transit = 0;                    // threads blocked in the layer's monitor or waiting
    std::vector<VmThread *> entrants;   // threads waiting to enter, in arrival order
    std::vector<VmThread *> wait_set;   // threads in Object.wait, in arrival order
};

std::unordered_map<HObject *, Monitor *> monitors; // inflated locks

// The monitor of o, inflating a thin lock (its owner and count carried over).
Monitor *inflate(HObject *o) {
    uint32_t w = o->lockword;
    if ((w & LOCK_OWNER_MASK) == LOCK_INFLATED) return monitors.at(o);
    Monitor *m = new Monitor;
    if (uint32_t owner = w & LOCK_OWNER_MASK) {
        m->owner = by_lock_id[owner >> LOCK_OWNER_SHIFT];
        m->count = ((w & LOCK_RECURSION_MASK) >> 8) + 1;
    }
    monitors[o] = m;
    o->lockword = (w & OBJ_FLAGS_MASK) | LOCK_INFLATED;
    return m;
}

void deflate_if_idle(HObject *o, Monitor *m) {
    if (!m->owner && m->entrants.empty() && m->wait_set.empty()) {
        monitors.erase(o);
        o->lockword &= OBJ_FLAGS_MASK;
        delete m;
    }
}

void remove_from(std::vector<VmThread *> &v, VmThread *t) {
    for (size_t i = 0; i < v.size(); i++) {
        if (v[i] == t) {
            v.erase(v.begin() + long(i));
            return;
        }
    }
}

// Enters m for ee with `count` entries once it is free; t is among the entrants already.
void enter_queued(ExecEnv *ee, Monitor *m, VmThread *t, uint32_t count) {
    while (m->owner) park(t, 0);
    remove_from(m->entrants, t);
    m->owner = ee;
    m->count = count;
}

// Enters m for ee with `count` entries, waiting while another thread owns it.
void enter_inflated(ExecEnv *ee, Monitor *m, uint32_t count) {
    if (m->owner) {
        VmThread *t = vm_thread(ee);
        m->entrants.push_back(t);
        enter_queued(ee, m, t, count);
        return;
    }
    m->owner = ee;
    m->count = count;
}

void release_inflated(HObject *o, Monitor *m) {
    m->owner = nullptr;
    m->count = 0;
    if (!m->entrants.empty()) {
        unpark(m->entrants.front());
    } else {
        deflate_if_idle(o, m);
    }
}

// ----- machine monitors ----------------------------------------------------------------------

struct SysMonitor {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    void *owner;
    int count;
};

std::mutex keyed_lock;
std::unordered_map<int, SysMonitor *> keyed;

ExecEnv *ee_of(void *sys_thr) { return static_cast<ExecEnv *>(sys_thr); }

} // namespace

VmThread *vm_thread(ExecEnv *ee) { return static_cast<VmThread *>(ee->vm_reserved[0]); }
VmThread *vm_self() { return self; }

ExecEnv *current_ee() { return self ? self->ee : main_ee; }

void threads_init(ExecEnv *main) {
    VmThread *t = new_vm_thread(main);
    main->lock_id = new_lock_id(main);
    main->sys_thr = main;
    self = t;
    if (options.tiravo >= 0) {
        if (!tiravo::start(options.tiravo)) fatal("-Xtiravo: the porting layer cannot be used");
        t->tid = tiravo::bootstrap_record();
    }
    pthread_mutex_lock(&sched_lock);
    acquire_locked(t);
    pthread_mutex_unlock(&sched_lock);
}

void thread_bind(ExecEnv *ee, HObject *thread) {
    find_thread_fields(ee);
    ee->thread = thread;
    field_at<int32_t>(thread, off_eetop) = reinterpret_cast<int32_t>(ee);
    VmThread *t = vm_thread(ee);
    if (t && !t->alive) {
        t->alive = true;
        t->daemon = field_at<bool>(thread, off_daemon);
        if (!t->daemon) live_nondaemon++;
    }
}

void vm_enter(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
    if (!t || t->holds) return;
    pthread_mutex_lock(&sched_lock);
    acquire_locked(t);
    pthread_mutex_unlock(&sched_lock);
}

__attribute__((noinline)) void vm_leave(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
    if (!t || !t->holds || kept_forever) return;
    char here;
    pthread_mutex_lock(&sched_lock);
    t->park_sp = &here;
    release_locked(t);
    pthread_mutex_unlock(&sched_lock);
}

bool vm_holds_lock() { return self && self->holds; }

void vm_keep_forever() { kept_forever = true; }

__attribute__((noinline)) void outside_vm(ExecEnv *ee, void (*fn)(void *), void *arg) {
    VmThread *t = ee ? vm_thread(ee) : nullptr;
    if (!t || t != self || !t->holds || kept_forever) {
        fn(arg);
        return;
    }
    jmp_buf regs;
    setjmp(regs);
    pthread_mutex_lock(&sched_lock);
    t->park_sp = &regs;
    release_locked(t);
    pthread_mutex_unlock(&sched_lock);
    fn(arg);
    pthread_mutex_lock(&sched_lock);
    acquire_locked(t);
    pthread_mutex_unlock(&sched_lock);
}

void vm_safepoint(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
    if (!t || !t->holds || --t->budget > 0) return;
    outside_vm(ee, [] {});
}

void thread_stack_range(ExecEnv *ee, const void **lo, const void **hi) {
    VmThread *t = vm_thread(ee);
    *lo = *hi = nullptr;
    if (!t || t == self || !t->park_sp || !ee->native_stack_base) return;
    *lo = t->park_sp;
    *hi = ee->native_stack_base;
}

void wait_for_class_init(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
    if (!t) fatal("class initialisation by another thread on a thread unknown to the machine");
    class_init_waiters.push_back(t);
    park(t, deadline_after(50)); // woken by class_init_done; the deadline only guards the wake-up
    remove_from(class_init_waiters, t);
}

void class_init_done() {
    for (VmThread *t : class_init_waiters) unpark(t);
}

// ----- thread life ---------------------------------------------------------------------------

namespace {

struct StartArgs {
    ExecEnv *ee;
};

// The end of a thread's Java life: Thread.isAlive turns false and joiners are woken.
void end_java_thread(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
    HObject *thread = ee->thread;
    if (thread) {
        HObject *pending = exception_pending(ee) ? exception_clear(ee) : nullptr;
        monitor_enter(ee, thread);
        field_at<int32_t>(thread, off_eetop) = 0;
        monitor_notify(ee, thread, true);
        monitor_exit(ee, thread);
        exception_clear(ee);
        (void)pending;
    }
    if (t->alive) {
        t->alive = false;
        if (!t->daemon && --live_nondaemon == 0 && nondaemon_waiter) unpark(nondaemon_waiter);
    }
}

// The end of the calling thread's record: its native-interface state, its place in the thread
// list and its lock id given up, the machine released, the record freed.
void retire_thread(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
#ifdef VEXAVM_HAVE_JNI
    jni_release(ee);
#endif
    cache_retire(ee);
    unlink_thread(ee);
    drop_lock_id(ee);
    self = nullptr;
    pthread_mutex_lock(&sched_lock);
    // listed before the machine is given up: whoever takes it next may be ending the process
    if (t->joinable) ended_threads.push_back(pthread_self());
    release_locked(t);
    pthread_mutex_unlock(&sched_lock);
    if (t->tid && !t->layer_started) tiravo::free_self();
    free_thread_env(ee);
}

void *thread_main(void *p) {
    StartArgs *sa = static_cast<StartArgs *>(p);
    ExecEnv *ee = sa->ee;
    delete sa;
    VmThread *t = vm_thread(ee);
    self = t;
    set_native_stack(ee);
    pthread_mutex_lock(&sched_lock);
    acquire_locked(t);
    pthread_mutex_unlock(&sched_lock);
    uint64_t r;
    uint32_t a[1] = {reinterpret_cast<uint32_t>(ee->thread)};
    if (!call_virtual(ee, ee->thread, "run", "()V", a, &r)) {
        HObject *exc = exception_clear(ee);
        uint32_t b[2] = {reinterpret_cast<uint32_t>(ee->thread), reinterpret_cast<uint32_t>(exc)};
        if (!call_virtual(ee, ee->thread, "dispatchUncaughtException", "(Ljava/lang/Throwable;)V", b, &r)) {
            exception_clear(ee); // the handler's own failure is dropped, as the platform does
        }
    }
    end_java_thread(ee);
    retire_thread(ee);
    return nullptr;
}

} // namespace

bool make_thread_object(ExecEnv *ee, const char *name, bool daemon, HObject *group) {
    uint64_t r = 0;
    ClassClass *tc = find_class(ee, "java/lang/Thread");
    HObject *jname = name ? new_string_utf8(ee, name) : nullptr;
    uint32_t a[3] = {reinterpret_cast<uint32_t>(jname), daemon ? 1u : 0u, reinterpret_cast<uint32_t>(group)};
    if (!tc || (name && !jname) ||
        !call_static(ee, tc, "makeAttachedThread", "(Ljava/lang/String;ZLjava/lang/ThreadGroup;)Ljava/lang/Thread;", a,
                     &r)) {
        exception_clear(ee);
        return false;
    }
    thread_bind(ee, reinterpret_cast<HObject *>(uint32_t(r)));
    return true;
}

ExecEnv *attach_native_thread(size_t javaStack, const char *name, bool daemon, HObject *group) {
    ExecEnv *ee = new_thread_env(javaStack);
    VmThread *t = new_vm_thread(ee);
    self = t;
    if (tiravo::on()) t->tid = tiravo::attach();
    set_native_stack(ee);
    ee->sys_thr = ee;
    pthread_mutex_lock(&sched_lock);
    acquire_locked(t);
    pthread_mutex_unlock(&sched_lock);
    ee->lock_id = new_lock_id(ee);
    link_thread(ee);
#ifdef VEXAVM_HAVE_JNI
    jni_attach(ee);
#endif
    // Before it runs any Java code this thread holds no monitor another thread may wait for.
    if (ee->lock_id) jit_start_deferred(ee);
    if (!ee->lock_id || (tiravo::on() && !t->tid) || !make_thread_object(ee, name, daemon, group)) {
        retire_thread(ee);
        return nullptr;
    }
    return ee;
}

void detach_thread(ExecEnv *ee) {
    end_java_thread(ee);
    ee->thread = nullptr;
    if (ee == main_ee) return; // the creating thread's record stays: the machine is named by it
    retire_thread(ee);
}

void wait_for_nondaemon_threads(ExecEnv *ee) {
    VmThread *t = vm_thread(ee);
    end_java_thread(ee);
    nondaemon_waiter = t;
    while (live_nondaemon > 0) park(t, 0);
    nondaemon_waiter = nullptr;
    join_ended_threads();
}

void join_ended_threads() {
    std::vector<pthread_t> ended;
    pthread_mutex_lock(&sched_lock);
    ended.swap(ended_threads);
    pthread_mutex_unlock(&sched_lock);
    // each of them has given the machine up and only frees its own records before it ends
    for (pthread_t p : ended) pthread_join(p, nullptr);
}

// ----- monitors on the porting layer (started with Tiravo) ------------------------------------
//
// Every object monitor is inflated at its first enter and backed by a monitor of the layer: the
// layer decides who owns it, blocks contenders and waiters (outside the machine) and wakes
// them; the machine keeps the owner and the Java entry count for its own questions. A monitor
// goes back to a thin lock when it is released with nobody blocked on it or waiting.

namespace {

Monitor *layer_monitor(HObject *o) {
    Monitor *m = inflate(o);
    if (!m->tmon) {
        m->tmon = tiravo::monitor_new();
        if (!m->tmon) fatal("no memory for a monitor of the porting layer");
        if (m->owner) tiravo::monitor_hand_to(vm_thread(m->owner)->tid, m->tmon); // a thin lock's owner
    }
    return m;
}

void layer_release(HObject *o, Monitor *m, ExecEnv *ee) {
    m->owner = nullptr;
    m->count = 0;
    tiravo::monitor_exit(vm_thread(ee)->tid, m->tmon);
    if (m->transit == 0 && m->wait_set.empty() && m->entrants.empty()) {
        tiravo::monitor_free(m->tmon);
        m->tmon = nullptr;
        deflate_if_idle(o, m);
    }
}

// The layer's interrupt flag follows the Java one (Thread.interrupted clears only the latter).
void layer_sync_interrupt(ExecEnv *ee, void *tid) {
    bool java = interrupted_flag(ee);
    bool layer = tiravo::interrupted(tid, false);
    if (layer && !java) {
        tiravo::interrupted(tid, true);
    } else if (java && !layer) {
        tiravo::interrupt(tid);
    }
}

// Waits in the layer on mon (entered by the thread) for ms (-1: no limit); the answer of the
// layer's wait.
int layer_wait(ExecEnv *ee, void *mon, int64_t ms) {
    void *tid = vm_thread(ee)->tid;
    layer_sync_interrupt(ee, tid);
    int r = 0;
    outside_vm(ee, [&] { r = tiravo::monitor_wait(tid, mon, ms); });
    if (r == -2) interrupted_flag(ee) = false;
    return r;
}

bool layer_enter(ExecEnv *ee, HObject *o) {
    Monitor *m = layer_monitor(o);
    if (m->owner == ee) {
        m->count++;
        return true;
    }
    void *tid = vm_thread(ee)->tid, *mon = m->tmon;
    if (!m->owner && m->transit == 0) {
        // Nobody holds it or is on the way to it (all of them would be counted here): the
        // layer's enter takes it at once, and the thread keeps the machine as for a thin lock.
        tiravo::monitor_enter(tid, mon);
    } else {
        m->transit++;
        outside_vm(ee, [&] { tiravo::monitor_enter(tid, mon); });
        m->transit--;
    }
    m->owner = ee;
    m->count = 1;
    return true;
}

bool layer_monitor_wait(ExecEnv *ee, HObject *o, int64_t millis) {
    Monitor *m = layer_monitor(o);
    uint32_t count = m->count;
    m->owner = nullptr;
    m->count = 0;
    m->transit++;
    int r = layer_wait(ee, m->tmon, millis == 0 ? -1 : millis);
    m->transit--;
    m->owner = ee;
    m->count = count;
    if (r == -2) {
        throw_new(ee, "java/lang/InterruptedException", nullptr);
        return false;
    }
    return true;
}

} // namespace

// ----- monitors ------------------------------------------------------------------------------

bool monitor_enter(ExecEnv *ee, HObject *o) {
    if (tiravo::on() && vm_thread(ee) && vm_thread(ee)->tid) return layer_enter(ee, o);
    uint32_t w = o->lockword;
    uint32_t owner = w & LOCK_OWNER_MASK;
    if (owner == 0) {
        o->lockword = w | ee->lock_id;
        return true;
    }
    if (owner == ee->lock_id) {
        if ((w & LOCK_RECURSION_MASK) != LOCK_RECURSION_MASK) {
            o->lockword = w + LOCK_RECURSION_ONE;
        } else {
            inflate(o)->count++;
        }
        return true;
    }
    Monitor *m = inflate(o);
    if (m->owner == ee) {
        m->count++;
        return true;
    }
    enter_inflated(ee, m, 1);
    return true;
}

bool monitor_exit(ExecEnv *ee, HObject *o) {
    uint32_t w = o->lockword;
    uint32_t owner = w & LOCK_OWNER_MASK;
    if (owner == ee->lock_id && owner != 0) {
        o->lockword = (w & LOCK_RECURSION_MASK) ? w - LOCK_RECURSION_ONE : (w & OBJ_FLAGS_MASK);
        return true;
    }
    if (owner == LOCK_INFLATED) {
        Monitor *m = monitors.at(o);
        if (m->owner == ee) {
            if (--m->count == 0) {
                if (m->tmon) {
                    layer_release(o, m, ee);
                } else {
                    release_inflated(o, m);
                }
            }
            return true;
        }
    }
    throw_new(ee, "java/lang/IllegalMonitorStateException", nullptr);
    return false;
}

bool monitor_held(ExecEnv *ee, HObject *o) {
    uint32_t owner = o->lockword & LOCK_OWNER_MASK;
    if (owner == LOCK_INFLATED) return monitors.at(o)->owner == ee;
    return owner != 0 && owner == ee->lock_id;
}

void monitor_flat_exit(ExecEnv *, HObject *o) {
    // A thin lock was released with the contention bit set: waiting threads wait on the
    // inflated monitor, so only the bit is cleared here.
    reinterpret_cast<uint8_t *>(o)[-1] &= uint8_t(~HEAPHDR_CONTENTION_BIT);
}

bool monitor_wait(ExecEnv *ee, HObject *o, int64_t millis) {
    if (millis < 0) {
        throw_new(ee, "java/lang/IllegalArgumentException", "timeout value is negative");
        return false;
    }
    if (!monitor_held(ee, o)) {
        throw_new(ee, "java/lang/IllegalMonitorStateException", "current thread is not owner");
        return false;
    }
    if (tiravo::on() && vm_thread(ee) && vm_thread(ee)->tid) return layer_monitor_wait(ee, o, millis);
    if (take_interrupt(ee)) {
        throw_new(ee, "java/lang/InterruptedException", nullptr);
        return false;
    }
    VmThread *t = vm_thread(ee);
    if (!t) fatal("Object.wait on a thread unknown to the machine");
    Monitor *m = inflate(o);
    uint32_t count = m->count;
    t->notified = false;
    m->wait_set.push_back(t);
    m->owner = nullptr;
    m->count = 0;
    if (!m->entrants.empty()) unpark(m->entrants.front());
    int64_t deadline = deadline_after(millis);
    while (!t->notified && !interrupted_flag(ee) && !(deadline && now_ns() >= deadline)) {
        park(t, deadline);
    }
    if (!t->notified) {
        // timed out or interrupted: from the wait set to the entrants (notify moves it there)
        remove_from(m->wait_set, t);
        m->entrants.push_back(t);
    }
    enter_queued(ee, m, t, count);
    if (take_interrupt(ee)) {
        throw_new(ee, "java/lang/InterruptedException", nullptr);
        return false;
    }
    return true;
}

bool monitor_notify(ExecEnv *ee, HObject *o, bool all) {
    if (!monitor_held(ee, o)) {
        throw_new(ee, "java/lang/IllegalMonitorStateException", "current thread is not owner");
        return false;
    }
    if ((o->lockword & LOCK_OWNER_MASK) != LOCK_INFLATED) return true; // nobody waits on a thin lock
    Monitor *m = monitors.at(o);
    if (m->tmon) return tiravo::monitor_notify(vm_thread(ee)->tid, m->tmon, all) == 0;
    while (!m->wait_set.empty()) {
        VmThread *t = m->wait_set.front();
        m->wait_set.erase(m->wait_set.begin());
        m->entrants.push_back(t); // it competes for the monitor from now on
        t->notified = true;
        unpark(t);
        if (!all) break;
    }
    return true;
}

// ----- machine monitors ----------------------------------------------------------------------

size_t sys_monitor_size() { return sizeof(SysMonitor); }

int sys_monitor_init(void *p) {
    SysMonitor *m = static_cast<SysMonitor *>(p);
    m->owner = nullptr;
    m->count = 0;
    pthread_condattr_t ca;
    pthread_condattr_init(&ca);
    pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
    pthread_cond_init(&m->cond, &ca);
    pthread_condattr_destroy(&ca);
    return pthread_mutex_init(&m->mutex, nullptr);
}

int sys_monitor_enter(void *sys_thr, void *p) {
    SysMonitor *m = static_cast<SysMonitor *>(p);
    if (m->owner == sys_thr && sys_thr) {
        m->count++;
        return 0;
    }
    if (pthread_mutex_trylock(&m->mutex) != 0) {
        // held by a thread that may need the machine lock to go on
        ExecEnv *ee = sys_thr ? ee_of(sys_thr) : current_ee();
        outside_vm(ee, [m] { pthread_mutex_lock(&m->mutex); });
    }
    m->owner = sys_thr;
    m->count = 1;
    return 0;
}

int sys_monitor_exit(void *sys_thr, void *p) {
    SysMonitor *m = static_cast<SysMonitor *>(p);
    if (m->count == 0 || m->owner != sys_thr) return -1;
    if (--m->count == 0) {
        m->owner = nullptr;
        pthread_mutex_unlock(&m->mutex);
    }
    return 0;
}

bool sys_monitor_entered(void *sys_thr, void *p) {
    SysMonitor *m = static_cast<SysMonitor *>(p);
    return m->count > 0 && m->owner == sys_thr;
}

int sys_monitor_wait(void *sys_thr, void *p, int64_t millis) {
    SysMonitor *m = static_cast<SysMonitor *>(p);
    if (m->count == 0 || m->owner != sys_thr) return -1;
    int count = m->count;
    m->owner = nullptr;
    m->count = 0;
    int64_t deadline = millis > 0 ? deadline_after(millis) : 0;
    outside_vm(ee_of(sys_thr), [m, deadline] {
        if (deadline) {
            timespec ts{time_t(deadline / 1000000000), long(deadline % 1000000000)};
            pthread_cond_timedwait(&m->cond, &m->mutex, &ts);
        } else {
            pthread_cond_wait(&m->cond, &m->mutex);
        }
    });
    m->owner = sys_thr;
    m->count = count;
    return 0;
}

int sys_monitor_notify(void *sys_thr, void *p, bool all) {
    SysMonitor *m = static_cast<SysMonitor *>(p);
    if (m->count == 0 || m->owner != sys_thr) return -1;
    if (all) {
        pthread_cond_broadcast(&m->cond);
    } else {
        pthread_cond_signal(&m->cond);
    }
    return 0;
}

// Keyed monitors of the machine, made on first use of their key.
int global_monitor_enter(ExecEnv *ee, int key, int) {
    SysMonitor *m;
    {
        std::lock_guard<std::mutex> l(keyed_lock);
        auto it = keyed.find(key);
        if (it == keyed.end()) {
            m = static_cast<SysMonitor *>(malloc(sizeof(SysMonitor)));
            if (!m) return -1;
            sys_monitor_init(m);
            keyed[key] = m;
        } else {
            m = it->second;
        }
    }
    return sys_monitor_enter(ee ? ee->sys_thr : nullptr, m);
}

int global_monitor_exit(ExecEnv *ee, int key) {
    SysMonitor *m;
    {
        std::lock_guard<std::mutex> l(keyed_lock);
        auto it = keyed.find(key);
        if (it == keyed.end()) return -1;
        m = it->second;
    }
    return sys_monitor_exit(ee ? ee->sys_thr : nullptr, m);
}

// ----- natives -------------------------------------------------------------------------------

namespace {
inline HObject *obj(uint32_t w) { return reinterpret_cast<HObject *>(w); }
inline int64_t arg_l(const uint32_t *a) {
    int64_t v;
    memcpy(&v, a, 8);
    return v;
}
} // namespace

uint64_t Thread_start0(ExecEnv *ee, uint32_t *a) {
    jit_start_deferred(ee); // while this is the only thread, nobody else holds a monitor
    HObject *thread = obj(a[0]);
    find_thread_fields(ee);
    ExecEnv *nee = new_thread_env(options.java_stack);
    VmThread *t = new_vm_thread(nee);
    nee->sys_thr = nee;
    nee->lock_id = new_lock_id(nee);
    if (!nee->lock_id) {
        free_thread_env(nee);
        throw_new(ee, "java/lang/OutOfMemoryError", "unable to create native thread: too many threads");
        return 0;
    }
#ifdef VEXAVM_HAVE_JNI
    jni_attach(nee);
#endif
    thread_bind(nee, thread);
    link_thread(nee);
    int rc;
    if (tiravo::on()) {
        // The new thread waits for the machine's lock, which this thread holds, before it
        // reads its record.
        StartArgs *sa = new StartArgs{nee};
        t->layer_started = true;
        t->tid = tiravo::start_thread(thread_host_stack, [](void *p) { thread_main(p); }, sa);
        rc = t->tid ? 0 : -1;
        if (rc != 0) delete sa;
    } else {
        // the threads that ended before are joined now, so that they do not pile up
        join_ended_threads();
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, thread_host_stack);
        pthread_t pt;
        t->joinable = true;
        rc = pthread_create(&pt, &attr, thread_main, new StartArgs{nee});
        pthread_attr_destroy(&attr);
    }
    if (rc != 0) {
        // never ran: not alive, not counted (the caller holds the Thread's monitor in start)
        field_at<int32_t>(thread, off_eetop) = 0;
        if (t->alive && !t->daemon) live_nondaemon--;
        t->alive = false;
#ifdef VEXAVM_HAVE_JNI
        jni_release(nee);
#endif
        unlink_thread(nee);
        drop_lock_id(nee);
        free_thread_env(nee);
        throw_new(ee, "java/lang/OutOfMemoryError",
                  "unable to create native thread: possibly out of memory or process/resource limits reached");
        return 0;
    }
    return 0;
}

uint64_t Thread_currentThread(ExecEnv *ee, uint32_t *) { return reinterpret_cast<uint32_t>(ee->thread); }

uint64_t Thread_sleep(ExecEnv *ee, uint32_t *a) {
    int64_t ms = arg_l(a);
    if (ms < 0) {
        throw_new(ee, "java/lang/IllegalArgumentException", "timeout value is negative");
        return 0;
    }
    VmThread *t = vm_thread(ee);
    int64_t deadline = now_ns() + (ms > (int64_t(1) << 40) ? (int64_t(1) << 40) : ms) * 1000000;
    if (t && t->tid) {
        // On the layer: a timed wait on the thread's own monitor, which only an interrupt (or a
        // posted exception) ends early.
        if (!t->sleep_mon && !(t->sleep_mon = tiravo::monitor_new())) fatal("no memory for a monitor");
        int r;
        do {
            int64_t left = (deadline - now_ns() + 999999) / 1000000;
            tiravo::monitor_enter(t->tid, t->sleep_mon);
            r = layer_wait(ee, t->sleep_mon, left > 0 ? left : 0);
            tiravo::monitor_exit(t->tid, t->sleep_mon);
        } while (r == 0 && now_ns() < deadline);
        if (r == -2) throw_new(ee, "java/lang/InterruptedException", "sleep interrupted");
        return 0;
    }
    for (;;) {
        if (take_interrupt(ee)) {
            throw_new(ee, "java/lang/InterruptedException", "sleep interrupted");
            return 0;
        }
        if (now_ns() >= deadline) break;
        if (t) {
            park(t, deadline);
        } else {
            int64_t left = deadline - now_ns();
            if (left > 0) {
                timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
                nanosleep(&ts, nullptr);
            }
        }
    }
    return 0;
}

uint64_t Thread_yield(ExecEnv *ee, uint32_t *) {
    if (vm_lock_waiters.load(std::memory_order_relaxed) != 0) {
        outside_vm(ee, [] {});
    } else {
        outside_vm(ee, [] { sched_yield(); });
    }
    return 0;
}

uint64_t Thread_interrupt0(ExecEnv *, uint32_t *a) {
    HObject *thread = obj(a[0]);
    if (!thread_fields_known) return 0;
    ExecEnv *target = reinterpret_cast<ExecEnv *>(field_at<int32_t>(thread, off_eetop));
    if (target && vm_thread(target) && vm_thread(target)->tid) tiravo::interrupt(vm_thread(target)->tid);
    if (target && vm_thread(target)) unpark(vm_thread(target));
    return 0;
}

uint64_t Thread_holdsLock(ExecEnv *ee, uint32_t *a) {
    if (!a[0]) {
        throw_new(ee, "java/lang/NullPointerException", nullptr);
        return 0;
    }
    return monitor_held(ee, obj(a[0])) ? 1 : 0;
}

uint64_t Object_wait(ExecEnv *ee, uint32_t *a) {
    monitor_wait(ee, obj(a[0]), arg_l(a + 1));
    return 0;
}

uint64_t Object_notify(ExecEnv *ee, uint32_t *a) {
    monitor_notify(ee, obj(a[0]), false);
    return 0;
}

uint64_t Object_notifyAll(ExecEnv *ee, uint32_t *a) {
    monitor_notify(ee, obj(a[0]), true);
    return 0;
}

} // namespace vm
