#include "orx.h"
#include "wait_handshake.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t0) {
    return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

TEST(OrxEventSem, PostReleasesAllWaitersAndStaysPostedUntilReset) {
    OrxHEv h = 0;
    ASSERT_EQ(OrxCreateEventSem(nullptr, &h, 0, 0), ORX_NO_ERROR);
    EXPECT_EQ(OrxWaitEventSem(h, 0), ORX_ERROR_TIMEOUT);
    auto t0 = Clock::now();
    EXPECT_EQ(OrxWinWaitEventSem(h, 50), ORX_ERROR_TIMEOUT);
    EXPECT_GE(msSince(t0), 45);

    std::atomic<int> woken{0};
    std::array<std::atomic<pid_t>, 4> tids{};
    std::vector<std::thread> ts;
    for (auto& tid : tids)
        ts.emplace_back([&] {
            tid = gettid();
            if (OrxWaitEventSem(h, ORX_SEM_INDEFINITE_WAIT) == ORX_NO_ERROR)
                woken++;
        });
    EXPECT_TRUE(orxtest::allBlockedInWait(tids)) << "a waiter never blocked";
    EXPECT_EQ(woken.load(), 0);
    EXPECT_EQ(OrxPostEventSem(h), ORX_NO_ERROR);
    for (auto& t : ts) t.join();
    EXPECT_EQ(woken.load(), 4);
    EXPECT_EQ(OrxPostEventSem(h), ORX_ERROR_ALREADY_POSTED);
    EXPECT_EQ(OrxWaitEventSem(h, 0), ORX_NO_ERROR) << "still posted";
    uint32_t count = 0;
    EXPECT_EQ(OrxResetEventSem(h, &count), ORX_NO_ERROR);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(OrxResetEventSem(h, &count), ORX_ERROR_ALREADY_RESET) << "harmless";
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(OrxWaitEventSem(h, 0), ORX_ERROR_TIMEOUT);
    EXPECT_EQ(OrxCloseEventSem(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxPostEventSem(h), ORX_ERROR_INVALID_HANDLE);
}

TEST(OrxEventSem, PostThenResetStillWakesAWaiterAndCloseReleasesWaiters) {
    OrxHEv h = 0;
    ASSERT_EQ(OrxCreateEventSem(nullptr, &h, 0, 0), ORX_NO_ERROR);
    std::atomic<OrxRc> rc{999};
    std::atomic<pid_t> waiterTid{0};
    // The post and reset come once the waiter waits: one that came later would miss the post.
    std::thread waiter([&] {
        waiterTid = gettid();
        rc = OrxWaitEventSem(h, 5000);
    });
    EXPECT_TRUE(orxtest::blockedInWait(waiterTid)) << "the waiter never blocked";
    uint32_t n;
    OrxPostEventSem(h);
    OrxResetEventSem(h, &n);
    waiter.join();
    EXPECT_EQ(rc.load(), ORX_NO_ERROR);

    // The close comes once the second waiter waits, so that it is the close that releases it.
    waiterTid = 0;
    std::thread waiter2([&] {
        waiterTid = gettid();
        rc = OrxWaitEventSem(h, ORX_SEM_INDEFINITE_WAIT);
    });
    EXPECT_TRUE(orxtest::blockedInWait(waiterTid)) << "the second waiter never blocked";
    EXPECT_EQ(OrxCloseEventSem(h), ORX_NO_ERROR);
    waiter2.join();
    EXPECT_EQ(rc.load(), ORX_ERROR_INVALID_HANDLE);
    EXPECT_EQ(OrxCreateEventSem("\\SEM32\\X", &h, 0, 0), ORX_ERROR_INVALID_NAME);
}

TEST(OrxRamSem, ClearBeforeRequestIsKept) {
    alignas(4) volatile uint32_t sem = 0;
    ASSERT_EQ(OrxSemSet(&sem), ORX_NO_ERROR);
    EXPECT_EQ(OrxSemRequest(&sem, 0), ORX_ERROR_SEM_TIMEOUT);
    EXPECT_EQ(OrxSemClear(&sem), ORX_NO_ERROR);
    EXPECT_EQ(OrxSemRequest(&sem, 0), ORX_NO_ERROR) << "the earlier clear is remembered";
    EXPECT_EQ(sem, 1u) << "the request set it again";
    auto t0 = Clock::now();
    EXPECT_EQ(OrxSemRequest(&sem, 80), ORX_ERROR_SEM_TIMEOUT);
    EXPECT_GE(msSince(t0), 75);
    EXPECT_EQ(OrxSemRequest(nullptr, 0), ORX_ERROR_INVALID_PARAMETER);
}

TEST(OrxRamSem, EachClearReleasesExactlyOneBlockedRequest) {
    alignas(4) volatile uint32_t sem = 0;
    OrxSemSet(&sem);
    constexpr int kWaiters = 6;
    std::atomic<int> released{0};
    std::array<std::atomic<pid_t>, kWaiters> tids{};
    std::vector<std::thread> ts;
    for (auto& tid : tids)
        ts.emplace_back([&] {
            tid = gettid();
            if (OrxSemRequest(&sem, -1) == ORX_NO_ERROR)
                released++;
        });
    // Every request blocks before the first clear (a clear before a request is kept for it).
    EXPECT_TRUE(orxtest::allBlockedInWait(tids)) << "a request never blocked";
    for (int i = 1; i <= kWaiters; i++) {
        OrxSemClear(&sem);
        auto t0 = Clock::now();
        while (released.load() < i && msSince(t0) < 5000)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(released.load(), i) << "one request per clear";
    }
    for (auto& t : ts) t.join();
}

TEST(OrxRamSem, TimedRequestsAgainstClearsLoseNothing) {
    // Requests with short timeouts race against clears; every clear is taken exactly once:
    // by a request, or by the final drain.
    alignas(4) volatile uint32_t sem = 0;
    OrxSemSet(&sem);
    constexpr int kClears = 300;
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> ts;
    for (int i = 0; i < 4; i++)
        ts.emplace_back([&] {
            while (!stop.load())
                if (OrxSemRequest(&sem, 1) == ORX_NO_ERROR)
                    taken++;
        });
    for (int i = 0; i < kClears; i++) {
        // Clear only once the previous clear was taken (a clear of a clear semaphore
        // counts once).
        auto t0 = Clock::now();
        while (sem != 1u && msSince(t0) < 5000)
            std::this_thread::yield();
        OrxSemClear(&sem);
    }
    auto t0 = Clock::now();
    while (taken.load() < kClears && msSince(t0) < 5000)
        std::this_thread::yield();
    stop = true;
    for (auto& t : ts) t.join();
    EXPECT_EQ(taken.load(), kClears);
}

}  // namespace
