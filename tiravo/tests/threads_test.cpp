// The Thread table driven from outside, as the virtual machine drives it, with real threads:
// creation held until resumed, suspension that stops a spinning thread, monitors with their
// entry counts, timed waits, interrupts, notification order and contention notices.
#include "harness.h"
#include "tiravo_md.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Threads {
    void** t;
    explicit Threads(Harness& h) : t(h.thread) {}
    int32_t bootstrap(sys_thread_t** tid, sys_mon_t** q, int32_t r) {
        return ((int32_t(*)(sys_thread_t**, sys_mon_t**, int32_t))t[0])(tid, q, r);
    }
    int32_t create(sys_thread_t** tid, uint32_t stack, void (*f)(void*), void* a) {
        return ((int32_t(*)(sys_thread_t**, uint32_t, void (*)(void*), void*))t[1])(tid, stack, f, a);
    }
    sys_thread_t* self() { return ((sys_thread_t * (*)()) t[2])(); }
    int32_t suspend(sys_thread_t* x) { return ((int32_t(*)(sys_thread_t*))t[4])(x); }
    int32_t resume(sys_thread_t* x) { return ((int32_t(*)(sys_thread_t*))t[5])(x); }
    int32_t setPriority(sys_thread_t* x, int32_t p) { return ((int32_t(*)(sys_thread_t*, int32_t))t[6])(x, p); }
    int32_t getPriority(sys_thread_t* x, int32_t* p) { return ((int32_t(*)(sys_thread_t*, int32_t*))t[7])(x, p); }
    void* stackPointer(sys_thread_t* x) { return ((void* (*)(sys_thread_t*))t[8])(x); }
    int32_t* regs(sys_thread_t* x, int32_t* n) { return ((int32_t * (*)(sys_thread_t*, int32_t*)) t[9])(x, n); }
    int32_t single() { return ((int32_t(*)())t[10])(); }
    void multi() { ((void (*)())t[11])(); }
    int32_t enumerate(int32_t (*f)(sys_thread_t*, void*), void* a) {
        return ((int32_t(*)(int32_t (*)(sys_thread_t*, void*), void*))t[12])(f, a);
    }
    void interrupt(sys_thread_t* x) { ((void (*)(sys_thread_t*))t[15])(x); }
    int32_t isInterrupted(sys_thread_t* x, int32_t c) { return ((int32_t(*)(sys_thread_t*, int32_t))t[16])(x, c); }
    int32_t alloc(sys_thread_t** x) { return ((int32_t(*)(sys_thread_t**))t[17])(x); }
    int32_t freeSelf() { return ((int32_t(*)())t[18])(); }
    int32_t status(sys_thread_t* x, sys_mon_t** m) { return ((int32_t(*)(sys_thread_t*, sys_mon_t**))t[20])(x, m); }
    int32_t monInit(sys_mon_t* m) { return ((int32_t(*)(sys_mon_t*))t[28])(m); }
    int32_t enter(sys_thread_t* x, sys_mon_t* m) { return ((int32_t(*)(sys_thread_t*, sys_mon_t*))t[30])(x, m); }
    int32_t exit(sys_thread_t* x, sys_mon_t* m) { return ((int32_t(*)(sys_thread_t*, sys_mon_t*))t[32])(x, m); }
    int32_t notify(sys_thread_t* x, sys_mon_t* m) { return ((int32_t(*)(sys_thread_t*, sys_mon_t*))t[33])(x, m); }
    int32_t notifyAll(sys_thread_t* x, sys_mon_t* m) { return ((int32_t(*)(sys_thread_t*, sys_mon_t*))t[34])(x, m); }
    int32_t wait(sys_thread_t* x, sys_mon_t* m, int64_t ms) {
        return ((int32_t(*)(sys_thread_t*, sys_mon_t*, int64_t))t[35])(x, m, ms);
    }
    int32_t info(sys_mon_t* m, monitor_info_t* i) { return ((int32_t(*)(sys_mon_t*, monitor_info_t*))t[38])(m, i); }
};

sys_thread_t* mainThread;
sys_mon_t* queueLock;
int32_t bootstrapResult;
std::vector<std::string> bootstrapLines;

// The first use bootstraps the threads with 13 reserved bytes, on the test's main thread.
Threads& threads() {
    static Threads* t = [] {
        Harness& h = harness();
        auto* tt = new Threads(h);
        h.setTraceLevel(2);
        h.clear();
        bootstrapResult = tt->bootstrap(&mainThread, &queueLock, 13);
        bootstrapLines = h.lines;
        h.setTraceLevel(0);
        return tt;
    }();
    return *t;
}

// Waits (bounded) until cond holds; false when it never did.
template <class F> bool eventually(F cond) {
    for (int i = 0; i < 20000; i++) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

bool inQueue(sys_thread_t* t);

// A created thread has ended once its record has left the thread queue.
bool ended(sys_thread_t* t) {
    return eventually([&] { return !inQueue(t); });
}

bool hasLine(const std::vector<std::string>& lines, const std::string& l) {
    for (auto& x : lines)
        if (x == l)
            return true;
    return false;
}

TEST(TiravoThreads, BootstrapAttachesTheFirstThreadBehindItsReservedPrefix) {
    Threads& T = threads();
    ASSERT_EQ(bootstrapResult, 0);
    ASSERT_NE(mainThread, nullptr);
    EXPECT_EQ(T.self(), mainThread);
    EXPECT_EQ(mainThread->handle, mainThread);
    EXPECT_EQ(mainThread->id, orxThreadId());
    EXPECT_EQ(mainThread->state, RUNNABLE);
    EXPECT_EQ(mainThread->priority, 2) << "regular class, delta 0";
    EXPECT_NE(mainThread->stack_ptr, nullptr);
    // 13 reserved bytes round to 16: the record begins 16 bytes into its block.
    EXPECT_GE(malloc_usable_size((char*)mainThread - 16), 16u + sizeof(sys_thread_t));
    EXPECT_TRUE(hasLine(bootstrapLines, "monitor Thread queue lock\n"));
    ASSERT_FALSE(bootstrapLines.empty());
    EXPECT_EQ(bootstrapLines.front(),
              fmt("Tiravo> sysThreadBootstrap( 0x%x, 0x%x, %d )\n", PTR(&mainThread), PTR(&queueLock), 13));
    EXPECT_EQ(bootstrapLines.back(), "Tiravo> sysThreadBootstrap returned 0\n");
    EXPECT_EQ(((int32_t(*)())harness().thread[27])(), 28) << "monitor size";
}

// ---- created threads: held until resumed, suspended, single/multi ------------------------

struct Spinner {
    std::atomic<uint32_t> counter{0};
    std::atomic<uint32_t> stop{0};
    std::atomic<int> ran{0};
};

// Counts with known values in esi and edi, so that the captured registers can be checked.
void spin(void* p) {
    Spinner* s = (Spinner*)p;
    s->ran = 1;
    __asm__ volatile("movl $0x5A5A0001, %%esi\n\t"
                     "movl $0x5A5A0002, %%edi\n"
                     "1:\n\t"
                     "lock incl (%0)\n\t"
                     "cmpl $0, (%1)\n\t"
                     "je 1b"
                     :
                     : "r"(&s->counter), "r"(&s->stop)
                     : "esi", "edi", "memory", "cc");
}

// The counter stands still: read, let the machine run a while, read again.
bool standsStill(Spinner& s) {
    uint32_t a = s.counter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return s.counter.load() == a;
}

bool advances(Spinner& s) {
    uint32_t a = s.counter.load();
    return eventually([&] { return s.counter.load() > a; });
}

TEST(TiravoThreads, CreatedThreadRunsOnlyAfterResumeAndStopsWhileSuspended) {
    Threads& T = threads();
    Harness& h = harness();
    Spinner s;
    sys_thread_t* t = nullptr;
    ASSERT_EQ(T.create(&t, 0, spin, &s), 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->handle, t);
    EXPECT_EQ(t->isAlive, 1);
    EXPECT_EQ(T.status(t, nullptr), 0x8000) << "held at its start";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.ran.load(), 0) << "the body waits for the resume";

    ASSERT_EQ(T.resume(t), 0);
    ASSERT_TRUE(eventually([&] { return s.ran.load() == 1; }));
    EXPECT_TRUE(advances(s));
    EXPECT_EQ(T.status(t, nullptr), 1);

    // Suspended: the stack pointer query waits until the thread is really stopped.
    ASSERT_EQ(T.suspend(t), 0);
    EXPECT_EQ(T.status(t, nullptr), 0x8000);
    void* sp = T.stackPointer(t);
    EXPECT_GE((uintptr_t)sp, (uintptr_t)t->stack_base);
    EXPECT_LE((uintptr_t)sp, (uintptr_t)t->stack_limit);
    EXPECT_TRUE(standsStill(s));
    h.setTraceLevel(1);
    h.clear();
    EXPECT_EQ(T.suspend(t), -1);
    EXPECT_TRUE(hasLine(h.lines, "Tiravo> sysThreadSuspend failed (TID->state = 0x1)\n"));
    h.setTraceLevel(0);
    ASSERT_EQ(T.resume(t), 0);
    EXPECT_EQ(T.status(t, nullptr), 1);
    EXPECT_TRUE(advances(s));

    // All others stopped twice; the first multi leaves them stopped, the second restarts.
    ASSERT_EQ(T.single(), 0);
    EXPECT_TRUE(standsStill(s));
    int32_t n = 0;
    int32_t* r = T.regs(t, &n);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(r, t->regs);
    EXPECT_EQ((uint32_t)r[4], 0x5A5A0001u) << "esi";
    EXPECT_EQ((uint32_t)r[5], 0x5A5A0002u) << "edi";
    ASSERT_EQ(T.single(), 0);
    T.multi();
    EXPECT_TRUE(standsStill(s));
    T.multi();
    EXPECT_TRUE(advances(s));

    // A thread suspended by sysThreadSuspend stays held through single and multi.
    ASSERT_EQ(T.suspend(t), 0);
    T.stackPointer(t);
    ASSERT_EQ(T.single(), 0);
    T.multi();
    EXPECT_TRUE(standsStill(s));
    ASSERT_EQ(T.resume(t), 0);
    EXPECT_TRUE(advances(s));

    s.stop = 1;
    EXPECT_TRUE(ended(t));
}

// A created thread whose context the host never gives (the query answers 90, "not stopped",
// for ever): creation waits a bounded time on the host's clock (a virtual one here, each
// sleep moving it 100 ms), reports -6, and leaves nothing behind: the started thread ends
// without running its body.
namespace stuck {
std::atomic<uint32_t> clock{0}, sleeps{0}, tid{0};
uint32_t msCount() { return clock.load(); }
void sleep(uint32_t ms) {
    sleeps++;
    clock += ms ? 100 * ms : 100;
}
OrxRc neverStopped(uint32_t t) {
    tid = t;
    return ORX_ERROR_NOT_FROZEN;
}
Spinner body;
}  // namespace stuck

TEST(TiravoThreads, CreationGivesUpOnAThreadThatNeverStopsAndEndsIt) {
    Threads& T = threads();
    stuck::clock = 1000;
    orxSetMsCountHook(stuck::msCount);
    orxSetSleepHook(stuck::sleep);
    orxSetContextQueryHook(stuck::neverStopped);
    sys_thread_t* t = nullptr;
    int32_t rc = T.create(&t, 0, spin, &stuck::body);
    orxSetContextQueryHook(nullptr);
    orxSetSleepHook(nullptr);
    orxSetMsCountHook(nullptr);
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(t, nullptr);
    ASSERT_NE(stuck::tid.load(), 0u);
    uint32_t waited = stuck::clock.load() - 1000;
    EXPECT_GE(waited, 1000u) << "a real wait first";
    EXPECT_LE(waited, 120000u) << stuck::sleeps.load() << " sleeps: the wait is bounded by time";
    // Ended (the host no longer knows it), and its body never ran. The priority query changes
    // nothing (class 0, delta 0) and would answer 0 for a thread still held.
    EXPECT_TRUE(eventually([] { return OrxSetPriority(2, 0, 0, stuck::tid.load()) == ORX_ERROR_INVALID_THREADID; }));
    EXPECT_EQ(stuck::body.ran.load(), 0);
}

// A thread that suspends itself lets go of its record's lock just before it is held; a resume
// that arrives in between must not be lost.
struct SelfSuspender {
    sys_thread_t* t = nullptr;
    std::atomic<int> rounds{0};
    int total = 0;
};

void suspendSelfRepeatedly(void* p) {
    SelfSuspender* s = (SelfSuspender*)p;
    Threads& T = threads();
    for (int i = 0; i < s->total; i++) {
        T.suspend(T.self());
        s->rounds++;
    }
}

TEST(TiravoThreads, SelfSuspensionRacingItsResumeNeverHangs) {
    Threads& T = threads();
    SelfSuspender s;
    s.total = 300;
    ASSERT_EQ(T.create(&s.t, 0, suspendSelfRepeatedly, &s), 0);
    ASSERT_EQ(T.resume(s.t), 0);
    for (int i = 0; i < s.total; i++) {
        // Resume as soon as the thread has marked itself suspended.
        ASSERT_TRUE(eventually([&] { return s.rounds.load() > i || s.t->state == SUSPENDED; })) << i;
        if (s.rounds.load() > i)
            continue;
        while (T.resume(s.t) != 0 && s.rounds.load() == i)
            ;
        ASSERT_TRUE(eventually([&] { return s.rounds.load() > i; })) << "round " << i << " hangs";
    }
    EXPECT_TRUE(ended(s.t));
}

// ---- priorities ---------------------------------------------------------------------------

TEST(TiravoThreads, PrioritiesMapToHostClassesAndBack) {
    Threads& T = threads();
    OrxTib* tib = nullptr;
    OrxGetInfoBlocks(&tib, nullptr);
    uint32_t saved = tib->tib2->priority;
    // Java priority -> host class and delta, and the host's back to the Java priority.
    const struct { int32_t p; uint32_t cls, delta; } kMap[] = {
        {1, 1, 4}, {2, 2, 0}, {3, 2, 1}, {4, 2, 2}, {5, 2, 3},
        {6, 2, 4}, {7, 4, 4}, {8, 4, 30}, {9, 4, 31}, {10, 3, 1},
    };
    for (auto& c : kMap) {
        ASSERT_EQ(T.setPriority(mainThread, c.p), 0) << c.p;
        EXPECT_EQ(tib->tib2->priority, (c.cls << 8) | c.delta) << c.p;
        int32_t got = 0;
        EXPECT_EQ(T.getPriority(mainThread, &got), 0);
        EXPECT_EQ(got, c.p);
        // A thread attached at this host priority reads it back.
        int32_t attached = 0;
        std::thread([&] {
            OrxSetPriority(2, c.cls, (int32_t)c.delta, 0);
            sys_thread_t* x = nullptr;
            if (T.alloc(&x) == 0) {
                attached = x->priority;
                T.freeSelf();
            }
        }).join();
        EXPECT_EQ(attached, c.p) << "class " << c.cls << " delta " << c.delta;
    }
    EXPECT_EQ(T.setPriority(mainThread, 11), -1);
    int32_t got = 0;
    T.getPriority(mainThread, &got);
    EXPECT_EQ(got, 10) << "unchanged by the refused priority";
    tib->tib2->priority = saved;
}

// ---- monitors -----------------------------------------------------------------------------

struct Mon {
    alignas(8) sys_mon_t m;
    Mon() { threads().monInit(&m); }
};

TEST(TiravoMonitors, TimedWaitWithoutNotifyTimesOutWithItsEntriesBack) {
    Threads& T = threads();
    Mon mon;
    ASSERT_EQ(T.enter(mainThread, &mon.m), 0);
    ASSERT_EQ(T.enter(mainThread, &mon.m), 0);
    EXPECT_EQ(mon.m.entry_count, 2);
    EXPECT_EQ(T.wait(mainThread, &mon.m, 50), -3);
    EXPECT_EQ(mon.m.monitor_owner, mainThread);
    EXPECT_EQ(mon.m.entry_count, 2);
    EXPECT_EQ(mon.m.monitor_waiter, nullptr);
    EXPECT_EQ(mon.m.waiter_count, 0);
    EXPECT_EQ(T.wait(mainThread, &mon.m, 0), -3) << "no time at all";
    EXPECT_EQ(T.exit(mainThread, &mon.m), 0);
    EXPECT_EQ(T.exit(mainThread, &mon.m), 0);
    EXPECT_EQ(mon.m.atomic_count, -1) << "free again";
    EXPECT_EQ(T.exit(mainThread, &mon.m), -1) << "not the owner";
    EXPECT_EQ(T.wait(mainThread, &mon.m, 10), -1) << "not the owner";
}

TEST(TiravoMonitors, InterruptBeforeAndDuringWait) {
    Threads& T = threads();
    Mon mon;
    T.interrupt(mainThread);
    T.interrupt(mainThread);
    uint32_t posts = 0;
    OrxQueryEventSem(mainThread->interrupt_event, &posts);
    EXPECT_EQ(posts, 1u) << "a second interrupt posts nothing";
    EXPECT_EQ(T.isInterrupted(mainThread, 0), 1);
    EXPECT_EQ(mainThread->interrupted, 1) << "not cleared without the clear flag";
    ASSERT_EQ(T.enter(mainThread, &mon.m), 0);
    EXPECT_EQ(T.wait(mainThread, &mon.m, -1), -2) << "returns at once";
    EXPECT_EQ(mainThread->interrupted, 0);
    EXPECT_EQ(T.isInterrupted(mainThread, 1), 0);
    EXPECT_EQ(mon.m.entry_count, 1);

    // Interrupted by another thread while waiting without a limit.
    std::thread other([&] {
        eventually([&] { return mainThread->state == CONDVAR_WAIT; });
        T.interrupt(mainThread);
    });
    EXPECT_EQ(T.wait(mainThread, &mon.m, -1), -2);
    other.join();
    EXPECT_EQ(mainThread->interrupted, 0);
    EXPECT_EQ(mon.m.monitor_owner, mainThread);
    EXPECT_EQ(T.exit(mainThread, &mon.m), 0);
}

struct Waiter {
    Mon* mon;
    int index;
    std::atomic<int> result{99};
    std::atomic<int> entries{0};
    sys_thread_t* t = nullptr;
};

void waitOnce(void* p) {
    Waiter* w = (Waiter*)p;
    Threads& T = threads();
    sys_thread_t* self = T.self();
    T.enter(self, &w->mon->m);
    T.enter(self, &w->mon->m);
    int r = T.wait(self, &w->mon->m, -1);
    w->entries = w->mon->m.entry_count;
    w->result = r;
    T.exit(self, &w->mon->m);
    T.exit(self, &w->mon->m);
}

// The wait set as sysMonitorGetInfo reports it (the queue lock held, as it requires).
std::vector<sys_thread_t*> waitSet(sys_mon_t* m, int32_t* blocked = nullptr, sys_thread_t** firstBlocked = nullptr) {
    Threads& T = threads();
    sys_thread_t* b[4] = {};
    sys_thread_t* w[8] = {};
    monitor_info_t i{nullptr, 0, b, w, 4, 8, 0, 0};
    T.enter(mainThread, queueLock);
    T.info(m, &i);
    T.exit(mainThread, queueLock);
    if (blocked)
        *blocked = i.num_monitor_waiters;
    if (firstBlocked)
        *firstBlocked = b[0];
    return std::vector<sys_thread_t*>(w, w + i.num_condvar_waiters);
}

TEST(TiravoMonitors, NotifyTakesTheOldestWaiterAndNotifyAllTheRest) {
    Threads& T = threads();
    Mon mon;
    Waiter ws[3];
    for (int i = 0; i < 3; i++) {
        ws[i].mon = &mon;
        ws[i].index = i;
        ASSERT_EQ(T.create(&ws[i].t, 0, waitOnce, &ws[i]), 0);
        ASSERT_EQ(T.resume(ws[i].t), 0);
        ASSERT_TRUE(eventually([&] { return waitSet(&mon.m).size() == size_t(i + 1); }));
    }
    std::vector<sys_thread_t*> expected = {ws[0].t, ws[1].t, ws[2].t};
    EXPECT_EQ(waitSet(&mon.m), expected) << "oldest first";
    EXPECT_EQ(T.status(ws[1].t, nullptr), 3);
    sys_mon_t* on = nullptr;
    EXPECT_EQ(T.status(ws[1].t, &on), 3);
    EXPECT_EQ(on, &mon.m);

    EXPECT_EQ(T.notify(mainThread, &mon.m), -1) << "not the owner";
    ASSERT_EQ(T.enter(mainThread, &mon.m), 0);
    ASSERT_EQ(T.notify(mainThread, &mon.m), 0);
    expected = {ws[1].t, ws[2].t};
    EXPECT_EQ(waitSet(&mon.m), expected);
    ASSERT_EQ(T.exit(mainThread, &mon.m), 0);
    ASSERT_TRUE(eventually([&] { return ws[0].result.load() != 99; }));
    EXPECT_EQ(ws[0].result.load(), 0);
    EXPECT_EQ(ws[0].entries.load(), 2) << "entry count restored";
    EXPECT_EQ(ws[1].result.load(), 99);

    ASSERT_EQ(T.enter(mainThread, &mon.m), 0);
    ASSERT_EQ(T.notifyAll(mainThread, &mon.m), 0);
    EXPECT_TRUE(waitSet(&mon.m).empty());
    ASSERT_EQ(T.exit(mainThread, &mon.m), 0);
    for (int i = 1; i < 3; i++) {
        ASSERT_TRUE(eventually([&] { return ws[i].result.load() != 99; }));
        EXPECT_EQ(ws[i].result.load(), 0);
        EXPECT_EQ(ws[i].entries.load(), 2);
    }
    EXPECT_EQ(T.notify(mainThread, &mon.m), -1);
    for (auto& w : ws)
        EXPECT_TRUE(ended(w.t));
}

struct Contender {
    Mon* mon;
    sys_thread_t* t = nullptr;
    std::atomic<int> owned{0};
};

void enterAndLeave(void* p) {
    Contender* c = (Contender*)p;
    Threads& T = threads();
    T.enter(T.self(), &c->mon->m);
    c->owned = 1;
    T.exit(T.self(), &c->mon->m);
}

TEST(TiravoMonitors, ContendedEnterBlocksAndCallsTheNoticesOnce) {
    Threads& T = threads();
    Harness& h = harness();
    auto setContention = (int32_t(*)(int32_t))h.system[9];
    Mon mon;
    Contender c;
    c.mon = &mon;
    ASSERT_EQ(T.enter(mainThread, &mon.m), 0);
    setContention(1);
    h.clear();
    ASSERT_EQ(T.create(&c.t, 0, enterAndLeave, &c), 0);
    ASSERT_EQ(T.resume(c.t), 0);
    sys_mon_t* on = nullptr;
    ASSERT_TRUE(eventually([&] { return T.status(c.t, &on) == 2; })) << "blocked entering";
    EXPECT_EQ(on, &mon.m);
    int32_t blocked = 0;
    sys_thread_t* first = nullptr;
    EXPECT_TRUE(waitSet(&mon.m, &blocked, &first).empty());
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(first, c.t);
    EXPECT_EQ(c.owned.load(), 0);
    ASSERT_EQ(T.exit(mainThread, &mon.m), 0);
    ASSERT_TRUE(eventually([&] { return c.owned.load() == 1; }));
    ASSERT_TRUE(eventually([&] { return mon.m.atomic_count == -1; }));
    EXPECT_TRUE(ended(c.t));
    setContention(0);
    std::lock_guard<std::mutex> g(h.lock);
    std::vector<Harness::Notice> onMon;   // threads starting and ending may contend elsewhere
    for (auto& n : h.notices)
        if (n.monitor == &mon.m)
            onMon.push_back(n);
    ASSERT_EQ(onMon.size(), 3u);
    std::vector<std::string> order;
    for (auto& n : onMon) {
        order.push_back(n.what);
        EXPECT_EQ(n.thread, n.what == "exit" ? (void*)mainThread : (void*)c.t) << n.what;
    }
    // The exit notice comes from the releasing thread, the entered one from the new owner:
    // both after the enter notice, in either order.
    EXPECT_EQ(order[0], "enter");
    std::sort(order.begin() + 1, order.end());
    EXPECT_EQ(order[1], "entered");
    EXPECT_EQ(order[2], "exit");
}

int32_t countThreads(sys_thread_t*, void* n) {
    ++*(int*)n;
    return 0;
}

TEST(TiravoThreads, EnumerationSkipsHiddenThreadsAndFinishedThreadsLeaveTheQueue) {
    Threads& T = threads();
    auto setFlag = (int32_t(*)(sys_thread_t*, int32_t))harness().vorn[4];
    auto getFlag = (int32_t(*)(sys_thread_t*))harness().vorn[3];
    int before = 0;
    T.enter(mainThread, queueLock);
    T.enumerate(countThreads, &before);
    T.exit(mainThread, queueLock);
    Spinner s;
    sys_thread_t* t = nullptr;
    ASSERT_EQ(T.create(&t, 0, spin, &s), 0);
    int during = 0, hidden = 0;
    T.enter(mainThread, queueLock);
    T.enumerate(countThreads, &during);
    EXPECT_EQ(setFlag(t, 1), 0);
    EXPECT_EQ(getFlag(t), 1);
    T.enumerate(countThreads, &hidden);
    EXPECT_EQ(setFlag(t, 0), 0);
    T.exit(mainThread, queueLock);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(hidden, before);
    s.stop = 1;
    ASSERT_EQ(T.resume(t), 0);
    EXPECT_TRUE(eventually([&] {
        int now = 0;
        T.enter(mainThread, queueLock);
        T.enumerate(countThreads, &now);
        T.exit(mainThread, queueLock);
        return now == before;
    })) << "the finished thread freed its record";
}

int32_t isTarget(sys_thread_t* t, void* target) { return t == target ? 1 : 0; }

bool inQueue(sys_thread_t* t) {
    Threads& T = threads();
    T.enter(mainThread, queueLock);
    int32_t r = T.enumerate(isTarget, t);
    T.exit(mainThread, queueLock);
    return r != 0;
}

}  // namespace

namespace {

// Each slot of the Thread table by the entry line its operation writes (the table's order is
// the virtual machine's), and the small answers the operations give.
TEST(TiravoThreads, SlotsByTheirEntryLinesAndSmallAnswers) {
    Threads& T = threads();
    Harness& h = harness();
    Mon mon;
    int32_t word = 0;
    void* segments[2] = {};
    int32_t count = 1;
    sys_thread_t* infoArrays[1] = {};
    monitor_info_t info{nullptr, 0, infoArrays, infoArrays, 0, 0, 0, 0};
    uint32_t m = PTR(&mon.m), self = PTR(mainThread), w = PTR(&word);
    const struct {
        int slot;
        const char* line;   // the beginning of the first line
        uint32_t a, b, c, d;
        int32_t result;     // expected answer, or 0x7FFFFFFF when it varies
    } kSlots[] = {
        {4, "Tiravo> sysThreadYield( )", 0, 0, 0, 0, 0x7FFFFFFF},
        {7, "Tiravo> sysThreadSetPriority( ", self, 5, 0, 0, 0},
        {8, "Tiravo> sysThreadGetPriority( ", self, w, 0, 0, 0},
        {10, "Tiravo> sysThreadRegs( ", self, w, 0, 0, 0x7FFFFFFF},
        {14, "Tiravo> sysThreadCheckStackE( )", 0, 0, 0, 0, 1},
        {16, "Tiravo> sysThreadInterrupt( ", self, 0, 0, 0, 0x7FFFFFFF},
        {17, "Tiravo> sysThreadIsInterrupted( ", self, 1, 0, 0, 1},
        {20, "Tiravo> sysThreadCPUTime( )", 0, 0, 0, 0, 0x7FFFFFFF},
        {21, "Tiravo> sysThreadGetStatus( ", self, 0, 0, 0, 1},
        {22, "Tiravo> sysThreadInterruptEvent( )", 0, 0, 0, 0, (int32_t)mainThread->interrupt_event},
        {23, "Tiravo> sysThreadNativeID( ", self, 0, 0, 0, (int32_t)mainThread->id},
        {24, "Tiravo> sysThreadIsRunning( ", self, 0, 0, 0, 1},
        {27, "Tiravo> sysAdjustTimeSlice( 10 )", 10, 0, 0, 0, -1},
        {28, "Tiravo> sysMonitorSizeof( )", 0, 0, 0, 0, 28},
        {29, "Tiravo> sysMonitorInit( ", m, 0, 0, 0, 0},
        {30, "Tiravo> sysMonitorDestroy( ", m, 0, 0, 0, 0},
        {32, "Tiravo> sysMonitorEntered( ", self, m, 0, 0, 0},
        {34, "Tiravo> sysMonitorNotify( ", self, m, 0, 0, -1},
        {35, "Tiravo> sysMonitorNotifyAll( ", self, m, 0, 0, -1},
        {36, "Tiravo> sysMonitorWait( ", self, m, 0, 0, -1},
        {37, "Tiravo> sysMonitorInUse( ", m, 0, 0, 0, 0},
        {38, "Tiravo> sysMonitorOwner( ", m, 0, 0, 0, 0},
        {42, "Tiravo> sysThreadStackTop( ", self, 0, 0, 0, (int32_t)PTR(mainThread->stack_limit)},
        {43, "Tiravo> sysThreadSetStackBase( ", self, 0, 0, 0, 0},
        {44, "Tiravo> sysThreadStackSegments( ", self, PTR(segments), PTR(&count), 0, 0},
        {47, "Tiravo> sysThreadGetStackBase returned 0x0", self, 0, 0, 0, 0},
    };
    T.enter(mainThread, queueLock);   // enumerating operations want the queue lock held
    h.setTraceLevel(2);
    for (auto& c : kSlots) {
        h.clear();
        int32_t r = ((int32_t(*)(uint32_t, uint32_t, uint32_t, uint32_t))h.thread[c.slot - 1])(c.a, c.b, c.c, c.d);
        ASSERT_FALSE(h.lines.empty()) << "slot " << c.slot;
        EXPECT_EQ(h.lines[0].rfind(c.line, 0), 0u) << "slot " << c.slot << ": " << h.lines[0];
        if (c.result != 0x7FFFFFFF) {
            EXPECT_EQ(r, c.result) << "slot " << c.slot;
        }
    }
    h.setTraceLevel(0);
    EXPECT_EQ(count, 0) << "no saved stack base: no segment";
    count = 0;
    EXPECT_EQ(((int32_t(*)(sys_thread_t*, void**, int32_t*))h.thread[43])(mainThread, segments, &count), -7);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(T.info(&mon.m, &info), 0);
    EXPECT_EQ(info.num_monitor_waiters, 0);
    EXPECT_EQ(info.num_condvar_waiters, 0);
    T.exit(mainThread, queueLock);

    auto sysInfo = (Tiravo_SysInfo * (*)()) h.system[0];
    Tiravo_SysInfo* si = sysInfo();
    EXPECT_STREQ(si->name, "native threads");
    EXPECT_EQ(si->isMP, std::thread::hardware_concurrency() > 1 ? 1 : 0);
    EXPECT_EQ(sysInfo(), si) << "the same record on every call";
}

}  // namespace
