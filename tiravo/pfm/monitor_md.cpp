// Monitors: recursive locks with a wait set. A free monitor is taken with one
// compare-and-exchange (or increment) and released with one decrement; contenders register in
// atomic_count and block on the monitor's RAM semaphore, which a releasing owner clears to hand
// the monitor to exactly one of them. Waiters block on their own interrupt event.
//
// atomic_count changes atomically on every machine: the host here is always preemptive.
#include "tiravo_md.h"

static const char kModule[] = "tiravo/pfm/monitor_md";

static int32_t multiprocessorFlag;
static mutex_t setupLock;
static volatile int32_t setupDone;

enum { kSpinRounds = 5, kSpinAttempts = 32, kSpinPause = 256 };

static int32_t atomicAdd(volatile int32_t* p, int32_t d) {   // the new value
    return __atomic_add_fetch(p, d, __ATOMIC_SEQ_CST);
}

static void notice(int which, sys_thread_t* t, sys_mon_t* m) {
    TiravoCallbacks* cb = tiravoCallbacks;
    if (!cb || !tiravoContentionHooks)
        return;
    void (*f)(void*, void*) = which == 4 ? cb->contendedEnter : which == 5 ? cb->contendedEntered : cb->contendedExit;
    if (f)
        f(t, m);
}

static void monitorSemaphoreInit(sys_mon_t* m) {
    mutexLock(&setupLock);
    if (!m->semaphore) {
        m->RAMsemaphore = 0;
        OrxRc rc = OrxSemRequest(&m->RAMsemaphore, 0);
        if (rc == ORX_NO_ERROR)
            m->semaphore = &m->RAMsemaphore;
        else
            TRACE_FAIL("Tiravo> Unable to request semaphore (Orthex RC = %d)\n", (int)(uint16_t)rc);
    }
    mutexUnlock(&setupLock);
}

static int32_t monitorEnterSlow(sys_thread_t* t, sys_mon_t* m) {
    if (!m->semaphore) {
        monitorSemaphoreInit(m);
        if (!m->semaphore)
            return -6;
    }
    t->enter_monitor = m;
    notice(4, t, m);
    TIRAVO_TP(154, K2, t, m);
    OrxSemRequest(m->semaphore, -1);
    t->enter_monitor = nullptr;
    m->monitor_owner = t;
    m->entry_count = 1;
    notice(5, t, m);
    return 0;
}

static int32_t monitorExitSlow(sys_thread_t* t, sys_mon_t* m) {
    TIRAVO_ASSERT(m->entry_count == 0);
    TIRAVO_ASSERT(m->atomic_count >= 0);
    TIRAVO_ASSERT(m->monitor_owner == nullptr);
    if (!m->semaphore) {
        monitorSemaphoreInit(m);
        if (!m->semaphore)
            return -6;
    }
    OrxSemClear(m->semaphore);
    notice(6, t, m);
    return 0;
}

extern "C" int32_t sysMonitorSizeof(void) {
    TRACE_IN("Tiravo> sysMonitorSizeof( )\n");
    TIRAVO_TP(145, KNONE);
    TRACE_OUT("Tiravo> sysMonitorSizeof returned %d\n", (int)sizeof(sys_mon_t));
    TIRAVO_TP(146, K1, sizeof(sys_mon_t));
    return (int32_t)sizeof(sys_mon_t);
}

extern "C" int32_t sysMonitorInit(sys_mon_t* m) {
    TRACE_IN("Tiravo> sysMonitorInit( 0x%x )\n", PTR(m));
    TIRAVO_TP(147, K1, m);
    TIRAVO_ASSERT(tiravoAccessible(m, sizeof(sys_mon_t), 1));
    if (!__atomic_load_n(&setupDone, __ATOMIC_ACQUIRE)) {
        static int32_t once = 0;
        if (__atomic_exchange_n(&once, 1, __ATOMIC_SEQ_CST) == 0) {
            multiprocessorFlag = sysGetSysInfo()->isMP;
            if (multiprocessorFlag == 1)
                mutexSetMultiprocessor();
            mutexInit(&setupLock);
            __atomic_store_n(&setupDone, 1, __ATOMIC_RELEASE);
        } else {
            while (!__atomic_load_n(&setupDone, __ATOMIC_ACQUIRE))
                OrxSleep(0);
        }
    }
    m->atomic_count = -1;
    m->semaphore = nullptr;
    m->monitor_owner = nullptr;
    m->monitor_waiter = nullptr;
    m->entry_count = 0;
    m->waiter_count = 0;
    TRACE_OUT("Tiravo> sysMonitorInit returned %d\n", 0);
    TIRAVO_TP(148, KNONE);
    return 0;
}

extern "C" int32_t sysMonitorDestroy(sys_mon_t* m) {
    TRACE_IN("Tiravo> sysMonitorDestroy( 0x%x )\n", PTR(m));
    TIRAVO_TP(150, K1, m);
    TIRAVO_ASSERT(tiravoAccessible(m, sizeof(sys_mon_t), 1));
    m->semaphore = nullptr;
    TRACE_OUT("Tiravo> sysMonitorDestroy returned %d\n", 0);
    TIRAVO_TP(151, KNONE);
    return 0;
}

static bool takeFree(sys_thread_t* t, sys_mon_t* m) {
    int32_t expected = -1;
    if (__atomic_compare_exchange_n(&m->atomic_count, &expected, 0, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
        m->monitor_owner = t;
        m->entry_count = 1;
        return true;
    }
    return false;
}

extern "C" int32_t sysMonitorEnter(sys_thread_t* t, sys_mon_t* m) {
    if (multiprocessorFlag) {
        for (int round = 0; round < kSpinRounds; round++) {
            if (m->monitor_owner == t) {
                m->entry_count++;
                return 0;
            }
            for (int i = 0; i < kSpinAttempts; i++) {
                if (takeFree(t, m))
                    return 0;
                for (int k = 0; k < kSpinPause; k++)
                    __asm__ volatile("" ::: "memory");
            }
            OrxSleep(0);
        }
    } else if (m->monitor_owner == t) {
        m->entry_count++;
        return 0;
    }
    if (m->monitor_owner == t) {
        m->entry_count++;
        return 0;
    }
    if (atomicAdd(&m->atomic_count, 1) == 0) {
        m->monitor_owner = t;
        m->entry_count = 1;
        return 0;
    }
    return monitorEnterSlow(t, m);
}

extern "C" int32_t sysMonitorExit(sys_thread_t* t, sys_mon_t* m) {
    if (m->monitor_owner != t)
        return -1;
    if (--m->entry_count > 0)
        return 0;
    m->monitor_owner = nullptr;
    if (atomicAdd(&m->atomic_count, -1) < 0)
        return 0;
    return monitorExitSlow(t, m);
}

extern "C" int32_t sysMonitorEntered(sys_thread_t* t, sys_mon_t* m) {
    TRACE_IN("Tiravo> sysMonitorEntered( 0x%x, 0x%x )\n", PTR(t), PTR(m));
    TIRAVO_TP(158, K2, t, m);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(m, sizeof(sys_mon_t), 1));
    TIRAVO_ASSERT(tiravoQueueReady);
    int32_t r = m->monitor_owner == t;
    TRACE_OUT("Tiravo> sysMonitorEntered returned %d\n", r);
    TIRAVO_TP(159, K1, r);
    return r;
}

// Takes w out of m's wait set (at the head or inside).
static void unlinkWaiter(sys_mon_t* m, sys_thread_t* w) {
    for (sys_thread_t** p = &m->monitor_waiter; *p; p = &(*p)->next_waiter) {
        if (*p == w) {
            *p = w->next_waiter;
            break;
        }
    }
    w->next_waiter = nullptr;
    w->wait_monitor = nullptr;
}

static void setState(sys_thread_t* t, int32_t from, int32_t to) {
    mutexLock(&t->mutex);
    if (t->state == from)
        t->state = to;
    mutexUnlock(&t->mutex);
}

extern "C" int32_t sysMonitorWait(sys_thread_t* t, sys_mon_t* m, int64_t ms) {
    TRACE_IN("Tiravo> sysMonitorWait( 0x%x, 0x%x, %lld )\n", PTR(t), PTR(m), (long long)ms);
    TIRAVO_TP(173, K4, t, m, (uint32_t)ms, (uint32_t)(ms >> 32));
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(m, sizeof(sys_mon_t), 1));
    TIRAVO_ASSERT(ms >= 0 || ms == -1);
    if (m->monitor_owner != t) {
        TRACE_FAIL("Tiravo> sysMonitorWait failed (tid = 0x%x, mid = 0x%x)\n", PTR(t), PTR(m));
        TIRAVO_TP(175, KNONE);
        return -1;
    }
    int32_t result;
    if (sysThreadIsInterrupted(t, 1)) {
        result = -2;
    } else {
        int32_t e = m->entry_count;
        m->entry_count = 1;
        t->wait_monitor = m;
        t->next_waiter = nullptr;
        sys_thread_t** tail = &m->monitor_waiter;
        while (*tail)
            tail = &(*tail)->next_waiter;
        *tail = t;
        uint32_t timeout = (ms == -1 || ms >= ((int64_t)1 << 32)) ? ORX_SEM_INDEFINITE_WAIT : (uint32_t)ms;
        m->waiter_count++;
        sysMonitorExit(t, m);
        setState(t, RUNNABLE, CONDVAR_WAIT);
        OrxRc rc = OrxWinWaitEventSem(t->interrupt_event, timeout);
        setState(t, CONDVAR_WAIT, RUNNABLE);
        sysMonitorEnter(t, m);
        m->waiter_count--;
        m->entry_count = e;
        uint32_t count = 0;
        OrxResetEventSem(t->interrupt_event, &count);
        bool notified = t->wait_monitor == nullptr;
        if (!notified) {
            TIRAVO_ASSERT(t->wait_monitor == m && m->monitor_waiter != nullptr);
            unlinkWaiter(m, t);
        }
        // A waiter that was notified returns as notified, and an interrupt that came with the
        // notification stays pending for the thread's next wait: the notification is not lost.
        if (notified)
            result = 0;
        else if (sysThreadIsInterrupted(t, 1))
            result = -2;
        else
            result = rc == ORX_ERROR_TIMEOUT ? -3 : 0;
        if (notified && t->interrupted)
            OrxPostEventSem(t->interrupt_event);
    }
    TRACE_OUT("Tiravo> sysMonitorWait returned %d\n", result);
    TIRAVO_TP(174, K1, result);
    return result;
}

static int32_t notifyWaiters(sys_thread_t* t, sys_mon_t* m, bool all, const char* name, int tpIn) {
    TRACE_IN("Tiravo> %s( 0x%x, 0x%x )\n", name, PTR(t), PTR(m));
    TIRAVO_TP(tpIn, K2, t, m);
    TIRAVO_ASSERT(tiravoAccessible(t, sizeof(sys_thread_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(m, sizeof(sys_mon_t), 1));
    if (m->monitor_owner != t) {
        TRACE_FAIL("Tiravo> %s failed (tid = 0x%x, mid = 0x%x)\n", name, PTR(t), PTR(m));
        TIRAVO_TP(tpIn + 2, KNONE);
        return -1;
    }
    while (sys_thread_t* w = m->monitor_waiter) {
        m->monitor_waiter = w->next_waiter;
        w->next_waiter = nullptr;
        w->wait_monitor = nullptr;
        OrxPostEventSem(w->interrupt_event);
        if (!all)
            break;
    }
    TRACE_OUT("Tiravo> %s returned %d\n", name, 0);
    TIRAVO_TP(tpIn + 1, KNONE);
    return 0;
}

extern "C" int32_t sysMonitorNotify(sys_thread_t* t, sys_mon_t* m) {
    return notifyWaiters(t, m, false, "sysMonitorNotify", 165);
}

extern "C" int32_t sysMonitorNotifyAll(sys_thread_t* t, sys_mon_t* m) {
    return notifyWaiters(t, m, true, "sysMonitorNotifyAll", 169);
}

extern "C" int32_t sysMonitorInUse(sys_mon_t* m) {
    TRACE_IN("Tiravo> sysMonitorInUse( 0x%x )\n", PTR(m));
    TIRAVO_TP(177, K1, m);
    int32_t r = m->atomic_count != -1 || m->waiter_count != 0 || m->monitor_owner || m->monitor_waiter;
    TRACE_OUT("Tiravo> sysMonitorInUse returned %d\n", r);
    TIRAVO_TP(178, K1, r);
    return r;
}

extern "C" sys_thread_t* sysMonitorOwner(sys_mon_t* m) {
    TRACE_IN("Tiravo> sysMonitorOwner( 0x%x )\n", PTR(m));
    TIRAVO_TP(179, K1, m);
    sys_thread_t* o = m->monitor_owner;
    TRACE_OUT("Tiravo> sysMonitorOwner returned 0x%x\n", PTR(o));
    TIRAVO_TP(180, K1, o);
    return o;
}

namespace {
struct BlockedScan {
    sys_mon_t* m;
    monitor_info_t* info;
    int32_t room;
    int32_t count;
};
}  // namespace

static int32_t collectBlocked(sys_thread_t* t, void* p) {
    BlockedScan* s = (BlockedScan*)p;
    if (t->enter_monitor == s->m) {
        if (s->room > 0) {
            s->info->monitor_waiters[s->count] = t;
            s->room--;
        }
        s->count++;
    }
    return 0;
}

extern "C" int32_t sysMonitorGetInfo(sys_mon_t* m, monitor_info_t* i) {
    TRACE_IN("Tiravo> sysMonitorGetInfo( 0x%x, 0x%x )\n", PTR(m), PTR(i));
    TIRAVO_TP(181, K2, m, i);
    TIRAVO_ASSERT(tiravoAccessible(m, sizeof(sys_mon_t), 1));
    TIRAVO_ASSERT(tiravoAccessible(i, sizeof(monitor_info_t), 1));
    i->owner = m->monitor_owner;
    if (i->owner)
        i->entry_count = m->entry_count;
    BlockedScan s{m, i, i->sz_monitor_waiters, 0};
    sysThreadEnumerateOver(collectBlocked, &s);
    i->num_monitor_waiters = s.count;
    int32_t room = i->sz_condvar_waiters, n = 0;
    for (sys_thread_t* w = m->monitor_waiter; w; w = w->next_waiter) {
        if (room > 0) {
            i->condvar_waiters[n] = w;
            room--;
        }
        n++;
    }
    i->num_condvar_waiters = n;
    TRACE_OUT("Tiravo> sysMonitorGetInfo returned %d\n", 0);
    TIRAVO_TP(182, KNONE);
    return 0;
}
