#include "tiravo_md.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The layer state the fast lock's module refers to.
TiravoCallbacks* volatile tiravoCallbacks;
volatile int32_t tiravoTraceLevel;
TiravoTraceDescriptor tiravoTraceDescriptor;
int tiravoTraceIndex(int point) { return point; }

namespace {

using Clock = std::chrono::steady_clock;
static_assert(sizeof(mutex_t) == 16);
static_assert(offsetof(mutex_t, Owner) == 0 && offsetof(mutex_t, IncDec) == 4 &&
              offsetof(mutex_t, Sema4) == 8 && offsetof(mutex_t, Count) == 12);

uint32_t mySlot() {
    OrxTib* t;
    OrxGetInfoBlocks(&t, nullptr);
    return t->slot;
}

TEST(FastLock, RecursionAndRelease) {
    mutex_t m;
    mutexInit(&m);
    EXPECT_EQ(m.IncDec, -1);
    EXPECT_EQ(m.Sema4, 1u) << "set, so that a request blocks";
    EXPECT_EQ(mutexLock(&m), 0);
    EXPECT_EQ(mutexRequest(&m, 0), 0u);
    EXPECT_EQ(m.Owner, mySlot());
    EXPECT_EQ(m.Count, 2u);
    EXPECT_EQ(m.IncDec, 0);
    EXPECT_EQ(mutexUnlock(&m), 0);
    EXPECT_EQ(m.Owner, mySlot()) << "still owned";
    EXPECT_EQ(m.Count, 1u);
    EXPECT_EQ(mutexUnlock(&m), 0);
    EXPECT_EQ(m.Owner, 0u);
    EXPECT_EQ(m.IncDec, -1);
    EXPECT_EQ(mutexUnlock(&m), 0) << "unlock of a free lock";
    EXPECT_EQ(m.IncDec, -1);
    EXPECT_EQ(m.Count, 0u);
}

TEST(FastLock, WaiterTakesOverAndTimeoutWithdraws) {
    mutex_t m;
    mutexInit(&m);
    ASSERT_EQ(mutexLock(&m), 0);
    // A request that times out withdraws its registration.
    uint32_t rc = 0;
    std::thread([&] { rc = mutexRequest(&m, 30); }).join();
    EXPECT_EQ(rc, (uint32_t)ORX_ERROR_SEM_TIMEOUT);
    EXPECT_EQ(m.IncDec, 0) << "no waiter left";

    std::atomic<uint32_t> waiterSlot{0}, countSeen{0};
    std::atomic<bool> got{false};
    std::thread w([&] {
        waiterSlot = mySlot();
        EXPECT_EQ(mutexRequest(&m, -1), 0u);
        countSeen = m.Count;
        got = true;
        mutexUnlock(&m);
    });
    while (m.IncDec != 1)
        std::this_thread::yield();
    EXPECT_FALSE(got.load());
    mutexUnlock(&m);
    w.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(countSeen.load(), 1u) << "the waiter owns with Count 1";
    EXPECT_EQ(m.IncDec, -1);
    EXPECT_EQ(m.Owner, 0u);
}

TEST(FastLock, LockPollsOrWaitsUntilReleased) {
    for (int contextQuery : {0, 1}) {
        tiravoContextQuery = contextQuery;
        mutex_t m;
        mutexInit(&m);
        std::atomic<bool> held{false}, released{false};
        // The owner holds the lock until the main thread has registered as its waiter, a while
        // longer (the polling lock times out and asks again meanwhile), then lets it go.
        std::thread owner([&] {
            mutexLock(&m);
            held = true;
            while (m.IncDec < 1)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(180));
            released = true;
            mutexUnlock(&m);
        });
        while (!held)
            std::this_thread::yield();
        auto t0 = Clock::now();
        EXPECT_EQ(mutexLock(&m), 0);
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        EXPECT_TRUE(released.load()) << "taken before the owner let it go";
        EXPECT_GE(waited, 180) << "waited for the owner";
        EXPECT_EQ(m.Owner, mySlot());
        mutexUnlock(&m);
        owner.join();
        EXPECT_EQ(m.IncDec, -1);
    }
    tiravoContextQuery = 0;
}

// Many threads, recursion and short timeouts: the protected counter is exact, never two
// owners at once, and at the end the lock is free with no registration left over.
TEST(FastLock, StressNoLostHandOver) {
    mutex_t m;
    mutexInit(&m);
    constexpr int kThreads = 12;
    constexpr int kRounds = 3000;
    uint64_t counter = 0;                // protected by m only
    std::atomic<int> inside{0}, overlaps{0};
    std::atomic<uint64_t> acquired{0}, timedOut{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < kThreads; t++) {
        ts.emplace_back([&, t] {
            uint32_t me = mySlot();
            for (int i = 0; i < kRounds; i++) {
                int32_t timeout = (i + t) % 3 == 0 ? ((i % 2) ? 0 : 1) : -1;
                uint32_t rc = mutexRequest(&m, timeout);
                if (rc != 0) {
                    EXPECT_EQ(rc, (uint32_t)ORX_ERROR_SEM_TIMEOUT);
                    timedOut++;
                    continue;
                }
                if (inside.fetch_add(1) != 0)
                    overlaps++;
                if (m.Owner != me)
                    overlaps++;
                int depth = i % 3;
                for (int d = 0; d < depth; d++)
                    ASSERT_EQ(mutexRequest(&m, 0), 0u) << "recursion never waits";
                counter++;
                for (int d = 0; d < depth; d++)
                    mutexUnlock(&m);
                inside.fetch_sub(1);
                acquired++;
                mutexUnlock(&m);
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });
    }
    for (auto& th : ts)
        th.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, acquired.load());
    EXPECT_EQ(acquired.load() + timedOut.load(), (uint64_t)kThreads * kRounds);
    EXPECT_GT(acquired.load(), (uint64_t)kThreads * kRounds / 2);
    EXPECT_EQ(m.IncDec, -1) << "no registration lost or left over";
    EXPECT_EQ(m.Owner, 0u);
    EXPECT_EQ(m.Count, 0u);
    // The lock still works: nobody holds a hand-over that never came.
    EXPECT_EQ(mutexRequest(&m, 0), 0u);
    mutexUnlock(&m);
    std::printf("acquired %llu, timed out %llu\n", (unsigned long long)acquired.load(),
                (unsigned long long)timedOut.load());
}

}  // namespace
