// Started threads and suspension by id: a resume that reaches a thread before it holds itself
// is kept, another thread is stopped for real and its registers read once it has stopped.
#include "orx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

template <class F> bool eventually(F cond) {
    for (int i = 0; i < 20000 && !cond(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cond();
}

struct Worker {
    std::atomic<uint32_t> id{0};
    std::atomic<int> stage{0};
    std::atomic<uint32_t> counter{0};
    std::atomic<uint32_t> stop{0};
};

// Holds itself only after the starter's resume has come: the kept resume lets it go on at once.
void resumedBeforeItHolds(void* p) {
    Worker* w = (Worker*)p;
    w->id = orxThreadId();
    w->stage = 1;
    while (w->stage.load() != 2)
        std::this_thread::yield();
    OrxSuspendThread(orxThreadId());
    w->stage = 3;
    OrxSuspendThread(orxThreadId());   // no resume kept this time: held until resumed
    w->stage = 4;
}

TEST(OrxSuspend, ResumeBeforeTheSelfSuspensionIsKept) {
    Worker w;
    int32_t id = ostrelBeginThread(resumedBeforeItHolds, nullptr, 0, &w);
    ASSERT_GT(id, 1);
    ASSERT_TRUE(eventually([&] { return w.stage.load() == 1; }));
    EXPECT_EQ(w.id.load(), (uint32_t)id) << "the id is the one the start returned";
    EXPECT_EQ(OrxResumeThread((uint32_t)id), ORX_NO_ERROR);
    w.stage = 2;
    ASSERT_TRUE(eventually([&] { return w.stage.load() == 3; })) << "the kept resume was lost";
    OrxContext c{};
    ASSERT_TRUE(eventually([&] { return OrxQueryThreadContext((uint32_t)id, ORX_CONTEXT_CONTROL, &c) == 0; }));
    EXPECT_EQ(w.stage.load(), 3) << "held by its second suspension";
    EXPECT_EQ(OrxResumeThread((uint32_t)id), ORX_NO_ERROR);
    EXPECT_TRUE(eventually([&] { return w.stage.load() == 4; }));
}

// Counts with known values in esi and edi.
void countWithMarkedRegisters(void* p) {
    Worker* w = (Worker*)p;
    __asm__ volatile("movl $0x6B6B0001, %%esi\n\t"
                     "movl $0x6B6B0002, %%edi\n"
                     "1:\n\t"
                     "lock incl (%0)\n\t"
                     "cmpl $0, (%1)\n\t"
                     "je 1b"
                     :
                     : "r"(&w->counter), "r"(&w->stop)
                     : "esi", "edi", "memory", "cc");
    w->stage = 9;
}

TEST(OrxSuspend, AnotherThreadStopsAndItsRegistersAreRead) {
    Worker w;
    int32_t id = ostrelBeginThread(countWithMarkedRegisters, nullptr, 65536, &w);
    ASSERT_GT(id, 1);
    ASSERT_TRUE(eventually([&] { return w.counter.load() > 0; }));
    OrxContext c{};
    EXPECT_EQ(OrxQueryThreadContext((uint32_t)id, ORX_CONTEXT_INTEGER, &c), (OrxRc)ORX_ERROR_NOT_FROZEN)
        << "running";
    ASSERT_EQ(OrxSuspendThread((uint32_t)id), ORX_NO_ERROR);
    ASSERT_TRUE(eventually([&] {
        return OrxQueryThreadContext((uint32_t)id, ORX_CONTEXT_INTEGER | ORX_CONTEXT_CONTROL, &c) == 0;
    }));
    EXPECT_EQ(c.esi, 0x6B6B0001u);
    EXPECT_EQ(c.edi, 0x6B6B0002u);
    uint32_t at = w.counter.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(w.counter.load(), at) << "stopped";
    ASSERT_EQ(OrxResumeThread((uint32_t)id), ORX_NO_ERROR);
    EXPECT_TRUE(eventually([&] { return w.counter.load() > at; }));
    w.stop = 1;
    ASSERT_TRUE(eventually([&] { return w.stage.load() == 9; }));
}

TEST(OrxSuspend, UnknownThreads) {
    OrxContext c{};
    EXPECT_EQ(OrxSuspendThread(0xFFFF), (OrxRc)ORX_ERROR_INVALID_THREADID);
    EXPECT_EQ(OrxResumeThread(0xFFFF), (OrxRc)ORX_ERROR_INVALID_THREADID);
    EXPECT_EQ(OrxQueryThreadContext(0xFFFF, ORX_CONTEXT_CONTROL, &c), (OrxRc)ORX_ERROR_INVALID_THREADID);
    EXPECT_EQ(ostrelBeginThread(nullptr, nullptr, 0, nullptr), -1);
}

}  // namespace
