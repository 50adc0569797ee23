#include "orx.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(OrxSystem, SysInfoItems) {
    uint32_t v[26] = {};
    ASSERT_EQ(OrxQuerySysInfo(1, 26, v, sizeof v), ORX_NO_ERROR);
    EXPECT_EQ(v[ORX_QSV_PAGE_SIZE - 1], 4096u);
    EXPECT_EQ(v[ORX_QSV_BOOT_DRIVE - 1], 3u);
    EXPECT_GE(v[ORX_QSV_NUMPROCESSORS - 1], 1u);
    EXPECT_EQ(OrxQuerySysInfo(10, 10, v, 3), ORX_ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(OrxQuerySysInfo(0, 1, v, 8), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OrxQuerySysInfo(2, 1, v, 8), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OrxQuerySysInfo(26, 27, v, 8), ORX_ERROR_INVALID_PARAMETER);
}

uint32_t fakeMs() { return 0xFFFFFFF0u; }
int fakeTime(OrxDateTime* dt, uint64_t* secs) {
    *dt = {};
    dt->year = 2040;
    dt->month = 2;
    dt->day = 29;
    dt->hours = 23;
    dt->weekday = 3;
    *secs = 0x1'0000'0005ull;
    return 0;
}
std::vector<uint32_t> sleeps;
void fakeSleep(uint32_t ms) { sleeps.push_back(ms); }

TEST(OrxSystem, ClockAndSleepHooks) {
    orxSetMsCountHook(fakeMs);
    orxSetLocalTimeHook(fakeTime);
    orxSetSleepHook(fakeSleep);
    uint32_t v[3];
    ASSERT_EQ(OrxQuerySysInfo(14, 16, v, sizeof v), ORX_NO_ERROR);
    EXPECT_EQ(v[0], 0xFFFFFFF0u);
    EXPECT_EQ(v[1], 5u);
    EXPECT_EQ(v[2], 1u);
    OrxDateTime dt;
    ASSERT_EQ(OrxGetDateTime(&dt), ORX_NO_ERROR);
    EXPECT_EQ(dt.year, 2040);
    EXPECT_EQ(dt.day, 29);
    OrxSleep(500);
    OrxSleep(0);
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{500, 0}));
    orxSetMsCountHook(nullptr);
    orxSetLocalTimeHook(nullptr);
    orxSetSleepHook(nullptr);

    ASSERT_EQ(OrxQuerySysInfo(14, 14, v, 4), ORX_NO_ERROR);
    uint32_t t0 = v[0];
    EXPECT_EQ(OrxSleep(30), ORX_NO_ERROR);
    ASSERT_EQ(OrxQuerySysInfo(14, 14, v, 4), ORX_NO_ERROR);
    EXPECT_GE(v[0] - t0, 30u);
    ASSERT_EQ(OrxGetDateTime(&dt), ORX_NO_ERROR);
    EXPECT_GE(dt.year, 2024);
    EXPECT_LE(dt.hundredths, 99);
}

std::vector<std::pair<uint32_t, uint32_t>> tones;

TEST(OrxSystem, BeepsGoToTheHookOrPassAsSilence) {
    orxSetBeepHook([](uint32_t hz, uint32_t ms) { tones.emplace_back(hz, ms); });
    EXPECT_EQ(OrxBeep(440, 100), ORX_NO_ERROR);
    EXPECT_EQ(OrxBeep(36, 100), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OrxBeep(32768, 100), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(OrxBeep(32767, 1), ORX_NO_ERROR);
    EXPECT_EQ(tones, (std::vector<std::pair<uint32_t, uint32_t>>{{440, 100}, {32767, 1}}));
    orxSetBeepHook(nullptr);
    // Without a speaker the tone's time is slept.
    sleeps.clear();
    orxSetSleepHook(fakeSleep);
    EXPECT_EQ(OrxBeep(1000, 250), ORX_NO_ERROR);
    orxSetSleepHook(nullptr);
    EXPECT_EQ(sleeps, std::vector<uint32_t>{250});
}

TEST(OrxSystem, FileHandleLimit) {
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    int32_t delta = 0;
    uint32_t cur = 0;
    ASSERT_EQ(OrxSetMaxFH(200), ORX_NO_ERROR);
    ASSERT_EQ(OrxSetRelMaxFH(&delta, &cur), ORX_NO_ERROR);
    EXPECT_EQ(cur, 200u);
    delta = 5;
    ASSERT_EQ(OrxSetRelMaxFH(&delta, &cur), ORX_NO_ERROR);
    EXPECT_EQ(cur, 205u);
    EXPECT_EQ(OrxSetMaxFH(5), ORX_ERROR_INVALID_PARAMETER);
    setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(OrxThreads, SmallIdsInfoBlocksAndThreadLocalWords) {
    OrxTib* tib = nullptr;
    OrxPib* pib = nullptr;
    ASSERT_EQ(OrxGetInfoBlocks(&tib, &pib), ORX_NO_ERROR);
    EXPECT_EQ(tib->tib2->tid, 1u) << "the program's first thread";
    EXPECT_EQ(tib->slot, 1u);
    EXPECT_EQ(ostrelThreadId(), 1u);
    EXPECT_EQ(pib->module, 1u);
    int here = 0;
    EXPECT_LT((char*)tib->stackBottom, (char*)&here);
    EXPECT_GT((char*)tib->stackEnd, (char*)&here);
    EXPECT_EQ(tib->tib2->priority, 0x200u);
    ASSERT_EQ(OrxSetPriority(2, 3, 5, 0), ORX_NO_ERROR);
    EXPECT_EQ(tib->tib2->priority, 0x305u);
    ASSERT_EQ(OrxSetPriority(2, 0, 2, 0), ORX_NO_ERROR);
    EXPECT_EQ(tib->tib2->priority, 0x307u);
    ASSERT_EQ(OrxSetPriority(2, 2, 0, 0), ORX_NO_ERROR);

    uint32_t word = 99;
    ASSERT_EQ(OrxAllocThreadLocalMemory(1, &word), ORX_NO_ERROR);
    orxSetThreadLocal(word, 0xABCD);
    std::vector<uint32_t> ids(8), seen(8);
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; i++)
        ts.emplace_back([&, i] {
            OrxTib* t;
            OrxGetInfoBlocks(&t, nullptr);
            ids[i] = t->slot;
            seen[i] = orxGetThreadLocal(word);
            orxSetThreadLocal(word, (uint32_t)i);
        });
    for (auto& t : ts) t.join();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "one slot per thread";
    EXPECT_GT(ids[0], 1u);
    EXPECT_LT(ids[7], 100u) << "small";
    EXPECT_EQ(seen, std::vector<uint32_t>(8, 0)) << "every thread starts with 0";
    EXPECT_EQ(orxGetThreadLocal(word), 0xABCDu);
    EXPECT_EQ(OrxFreeThreadLocalMemory(word), ORX_NO_ERROR);
    EXPECT_EQ(OrxFreeThreadLocalMemory(word), ORX_ERROR_INVALID_PARAMETER);
}

TEST(OrxThreads, ExitEndsThreadOrProcess) {
    std::thread([] {
        OrxExit(ORX_EXIT_THREAD, 5);
        ADD_FAILURE() << "the thread goes on";
    }).join();
    EXPECT_EXIT(OrxExit(ORX_EXIT_PROCESS, 3), ::testing::ExitedWithCode(3), "");
}

TEST(OrxRuntime, ErrnoAndSignalNumbers) {
    ostrelSetHostError(487);
    EXPECT_EQ(*ostrelErrno(), 60);
    EXPECT_EQ(*ostrelDosErrno(), 487);
    std::thread([] { EXPECT_EQ(*ostrelErrno(), 0) << "per thread"; }).join();
    struct { int rt; int lx; } sigs[] = {{1, SIGILL}, {2, SIGSEGV}, {3, SIGFPE}, {4, SIGTERM},
                                         {5, SIGABRT}, {6, SIGINT}, {10, SIGQUIT}};
    for (auto& s : sigs) {
        EXPECT_EQ(ostrelSignalToLinux(s.rt), s.lx);
        EXPECT_EQ(ostrelSignalFromLinux(s.lx), s.rt);
    }
    EXPECT_EQ(ostrelSignalToLinux(7), 0);
    EXPECT_EQ(ostrelSignalFromLinux(SIGUSR1), 0);
}

}  // namespace
