// The fast lock: a recursive four-word lock that takes one atomic increment when free and
// falls back to the host RAM semaphore in Sema4 only under contention.
//
// IncDec counts the owner plus the registered waiters, minus one: -1 free, 0 owned, n > 0
// owned with n waiters. A releasing owner that finds waiters clears Sema4, which hands the
// lock to exactly one of them (a clear that comes before the waiter's request is kept).
// The counting steps are atomic from the start.
#include "tiravo_md.h"

volatile int32_t tiravoContextQuery;
static volatile int32_t multiprocessor;

static uint32_t callerSlot() {
    OrxTib* tib = nullptr;
    OrxGetInfoBlocks(&tib, nullptr);
    return tib->slot;
}

static int32_t atomicAdd(volatile int32_t* p, int32_t d) {   // returns the old value
    return __atomic_fetch_add(p, d, __ATOMIC_SEQ_CST);
}

void mutexInit(mutex_t* m) {
    m->Owner = 0;
    m->Sema4 = 0;
    m->Count = 0;
    __atomic_store_n(&m->IncDec, -1, __ATOMIC_SEQ_CST);
    OrxSemSet(&m->Sema4);
}

uint32_t mutexRequest(mutex_t* m, int32_t timeout) {
    uint32_t s = callerSlot();
    if (m->Owner == s) {
        m->Count = m->Count + 1;
        return 0;
    }
    if (atomicAdd(&m->IncDec, 1) + 1 == 0) {
        m->Owner = s;
        m->Count = 1;
        return 0;
    }
    // Registered as a waiter: wait for the hand-over.
    for (;;) {
        OrxRc rc;
        do {
            rc = OrxSemRequest(&m->Sema4, timeout);
        } while (rc == ORX_ERROR_INTERRUPT);
        if (rc == ORX_NO_ERROR) {
            m->Owner = s;
            m->Count = m->Count + 1;
            return 0;
        }
        // Withdraw the registration. When the count shows no waiter left besides the
        // owner's share, a release has already handed the lock to this caller: its clear
        // is kept, so requesting again takes the lock.
        for (;;) {
            int32_t v = __atomic_load_n(&m->IncDec, __ATOMIC_SEQ_CST);
            if (v - 1 < 0)
                break;   // handed over: request again
            if (__atomic_compare_exchange_n(&m->IncDec, &v, v - 1, false, __ATOMIC_SEQ_CST,
                                            __ATOMIC_SEQ_CST))
                return rc;
        }
    }
}

int32_t mutexUnlock(mutex_t* m) {
    uint32_t c = m->Count - 1;
    if ((int32_t)c > 0) {
        m->Count = c;
        return 0;
    }
    if ((int32_t)c < 0)
        return 0;   // not held: nothing changes
    m->Count = 0;
    m->Owner = 0;
    if (atomicAdd(&m->IncDec, -1) - 1 >= 0)
        OrxSemClear(&m->Sema4);
    return 0;
}

int32_t mutexLock(mutex_t* m) {
    if (tiravoContextQuery)
        return mutexRequest(m, -1) ? -1 : 0;
    uint32_t rc;
    do {
        rc = mutexRequest(m, 50);
    } while (rc == ORX_ERROR_SEM_TIMEOUT);
    return rc ? -1 : 0;
}

void mutexSetMultiprocessor(void) { multiprocessor = 1; }
