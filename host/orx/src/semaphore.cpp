// Event semaphores (manual reset) and RAM semaphores (a word in the caller's memory,
// over futexes).
#include "orx.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

// ---- event semaphores -------------------------------------------------------------------

struct EventSem {
    std::mutex lock;
    std::condition_variable posted;
    uint32_t postCount = 0;   // posts since the last reset; > 0 means posted
    uint64_t generation = 0;  // bumped by every post, so waiters see a post-then-reset
    bool open = true;
};

struct EventTable {
    std::mutex lock;
    std::vector<EventSem*> slots;   // handle i + 1
};

// Never destroyed: threads still running while the process ends keep using it.
EventTable& events() {
    static EventTable& t = *new EventTable;
    return t;
}

EventSem* eventOf(OrxHEv h) {
    EventTable& t = events();
    std::lock_guard<std::mutex> g(t.lock);
    if (h == 0 || h > t.slots.size())
        return nullptr;
    return t.slots[h - 1];
}

OrxRc waitEvent(OrxHEv h, uint32_t timeout) {
    EventSem* e = eventOf(h);
    if (!e)
        return ORX_ERROR_INVALID_HANDLE;
    std::unique_lock<std::mutex> g(e->lock);
    if (e->postCount)
        return ORX_NO_ERROR;
    if (timeout == 0)
        return ORX_ERROR_TIMEOUT;
    uint64_t gen = e->generation;
    auto done = [&] { return e->generation != gen || !e->open; };
    if (timeout == ORX_SEM_INDEFINITE_WAIT) {
        e->posted.wait(g, done);
    } else if (!e->posted.wait_for(g, std::chrono::milliseconds(timeout), done)) {
        return ORX_ERROR_TIMEOUT;
    }
    return e->open ? ORX_NO_ERROR : ORX_ERROR_INVALID_HANDLE;
}

// ---- RAM semaphores ---------------------------------------------------------------------

long futex(volatile uint32_t* word, int op, uint32_t val, const timespec* ts) {
    return syscall(SYS_futex, (uint32_t*)word, op, val, ts, nullptr, 0);
}

std::atomic_ref<uint32_t> atomicWord(volatile uint32_t* sem) { return std::atomic_ref<uint32_t>(*(uint32_t*)sem); }

}  // namespace

extern "C" {

OrxRc OrxCreateEventSem(const char* name, OrxHEv* h, uint32_t flags, uint32_t posted) {
    if (!h)
        return ORX_ERROR_INVALID_PARAMETER;
    *h = 0;
    if (name)
        return ORX_ERROR_INVALID_NAME;
    auto* e = new EventSem;
    e->postCount = posted ? 1 : 0;
    EventTable& t = events();
    std::lock_guard<std::mutex> g(t.lock);
    size_t i = 0;
    while (i < t.slots.size() && t.slots[i])
        i++;
    if (i == t.slots.size())
        t.slots.push_back(nullptr);
    t.slots[i] = e;
    *h = (OrxHEv)(i + 1);
    return ORX_NO_ERROR;
}

OrxRc OrxCloseEventSem(OrxHEv h) {
    EventTable& t = events();
    EventSem* e;
    {
        std::lock_guard<std::mutex> g(t.lock);
        if (h == 0 || h > t.slots.size() || !t.slots[h - 1])
            return ORX_ERROR_INVALID_HANDLE;
        e = t.slots[h - 1];
        t.slots[h - 1] = nullptr;
    }
    // A closed semaphore's record is kept: a waiter that raced with the close may still
    // be inside it. Its waiters are released with an invalid-handle answer.
    std::lock_guard<std::mutex> ge(e->lock);
    e->open = false;
    e->posted.notify_all();
    return ORX_NO_ERROR;
}

OrxRc OrxPostEventSem(OrxHEv h) {
    EventSem* e = eventOf(h);
    if (!e)
        return ORX_ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(e->lock);
    if (e->postCount == 0xFFFF)
        return ORX_ERROR_TOO_MANY_POSTS;
    bool already = e->postCount > 0;
    e->postCount++;
    e->generation++;
    e->posted.notify_all();
    return already ? (OrxRc)ORX_ERROR_ALREADY_POSTED : (OrxRc)ORX_NO_ERROR;
}

OrxRc OrxResetEventSem(OrxHEv h, uint32_t* count) {
    EventSem* e = eventOf(h);
    if (!e)
        return ORX_ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(e->lock);
    if (count)
        *count = e->postCount;
    if (e->postCount == 0)
        return ORX_ERROR_ALREADY_RESET;
    e->postCount = 0;
    return ORX_NO_ERROR;
}

OrxRc OrxQueryEventSem(OrxHEv h, uint32_t* count) {
    EventSem* e = eventOf(h);
    if (!e || !count)
        return e ? (OrxRc)ORX_ERROR_INVALID_PARAMETER : (OrxRc)ORX_ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(e->lock);
    *count = e->postCount;
    return ORX_NO_ERROR;
}

OrxRc OrxWaitEventSem(OrxHEv h, uint32_t timeout) { return waitEvent(h, timeout); }
OrxRc OrxWinWaitEventSem(OrxHEv h, uint32_t timeout) { return waitEvent(h, timeout); }

OrxRc OrxSemSet(volatile uint32_t* sem) {
    if (!sem || ((uintptr_t)sem & 3))
        return ORX_ERROR_INVALID_PARAMETER;
    atomicWord(sem).store(1);
    return ORX_NO_ERROR;
}

OrxRc OrxSemRequest(volatile uint32_t* sem, int32_t timeout) {
    if (!sem || ((uintptr_t)sem & 3))
        return ORX_ERROR_INVALID_PARAMETER;
    auto word = atomicWord(sem);
    timespec deadline{};
    if (timeout > 0) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeout / 1000;
        deadline.tv_nsec += (long)(timeout % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec++;
            deadline.tv_nsec -= 1000000000L;
        }
    }
    for (;;) {
        uint32_t expected = 0;
        if (word.compare_exchange_strong(expected, 1))
            return ORX_NO_ERROR;
        if (timeout == 0)
            return ORX_ERROR_SEM_TIMEOUT;
        const timespec* limit = nullptr;
        timespec left;
        if (timeout > 0) {
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            int64_t ns = (int64_t)(deadline.tv_sec - now.tv_sec) * 1000000000LL +
                         (deadline.tv_nsec - now.tv_nsec);
            if (ns <= 0)
                return ORX_ERROR_SEM_TIMEOUT;
            left.tv_sec = (time_t)(ns / 1000000000LL);
            left.tv_nsec = (long)(ns % 1000000000LL);
            limit = &left;
        }
        futex(sem, FUTEX_WAIT_PRIVATE, expected, limit);
        // Woken, timed out, interrupted or the word changed: look again (a timeout is
        // noticed by the deadline check, after a last attempt to take a clear).
    }
}

OrxRc OrxSemClear(volatile uint32_t* sem) {
    if (!sem || ((uintptr_t)sem & 3))
        return ORX_ERROR_INVALID_PARAMETER;
    atomicWord(sem).store(0);
    futex(sem, FUTEX_WAKE_PRIVATE, 1, nullptr);
    return ORX_NO_ERROR;
}

}  // extern "C"
