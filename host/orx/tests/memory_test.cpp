#include "orx.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace {

sigjmp_buf faultJump;
void onFault(int) { siglongjmp(faultJump, 1); }

// True when a write to p faults.
bool writeFaults(volatile char* p) {
    struct sigaction sa {}, oldSegv {}, oldBus {};
    sa.sa_handler = onFault;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &oldSegv);
    sigaction(SIGBUS, &sa, &oldBus);
    bool faulted = false;
    if (sigsetjmp(faultJump, 1) == 0)
        *p = 1;
    else
        faulted = true;
    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGBUS, &oldBus, nullptr);
    return faulted;
}

TEST(OrxMemory, ReserveCommitDecommitRelease) {
    void* base = nullptr;
    ASSERT_EQ(OrxAllocMem(&base, 1, ORX_PAG_READ | ORX_PAG_WRITE | ORX_PAG_EXECUTE), ORX_NO_ERROR);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ((uintptr_t)base % 0x10000, 0u) << "64 KB aligned";
    char* b = (char*)base;

    uint32_t size = 0, flags = 0;
    ASSERT_EQ(OrxQueryMem(b, &size, &flags), ORX_NO_ERROR);
    EXPECT_EQ(size, 0x10000u) << "rounded up to 64 KB";
    EXPECT_EQ(flags, (uint32_t)(ORX_PAG_BASE | 0x7)) << "reserved, not committed";
    EXPECT_TRUE(writeFaults(b + 100));

    ASSERT_EQ(OrxSetMem(b + 4096 + 100, 10, ORX_PAG_COMMIT | 0x7), ORX_NO_ERROR);
    b[4096] = 1;
    b[8191] = 2;
    EXPECT_FALSE(writeFaults(b + 5000));
    EXPECT_TRUE(writeFaults(b + 8192));
    size = 0;
    ASSERT_EQ(OrxQueryMem(b + 4096, &size, &flags), ORX_NO_ERROR);
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(flags, (uint32_t)(ORX_PAG_COMMIT | 0x7));

    ASSERT_EQ(OrxSetMem(b + 4096, 4096, ORX_PAG_DECOMMIT), ORX_NO_ERROR);
    EXPECT_TRUE(writeFaults(b + 4096));
    size = 0;
    ASSERT_EQ(OrxQueryMem(b + 4096, &size, &flags), ORX_NO_ERROR);
    EXPECT_EQ(flags & ORX_PAG_COMMIT, 0u);
    EXPECT_EQ(size, 0x10000u - 4096) << "the rest of the reservation is one run";

    // Recommitted pages come back zeroed.
    ASSERT_EQ(OrxSetMem(b + 4096, 4096, ORX_PAG_COMMIT | ORX_PAG_READ | ORX_PAG_WRITE), ORX_NO_ERROR);
    EXPECT_EQ(b[4096], 0);

    EXPECT_EQ(OrxFreeMem(b + 4096), ORX_ERROR_INVALID_ADDRESS) << "only the base";
    EXPECT_EQ(OrxFreeMem(b), ORX_NO_ERROR);
    EXPECT_EQ(OrxFreeMem(b), ORX_ERROR_INVALID_ADDRESS);
}

TEST(OrxMemory, CommittedAllocationAndErrors) {
    void* base = nullptr;
    ASSERT_EQ(OrxAllocMem(&base, 70000, ORX_PAG_COMMIT | 0x7 | ORX_OBJ_ANY), ORX_NO_ERROR);
    memset(base, 0x5A, 0x20000);
    uint32_t size = 0, flags = 0;
    ASSERT_EQ(OrxQueryMem(base, &size, &flags), ORX_NO_ERROR);
    EXPECT_EQ(size, 0x20000u);
    EXPECT_EQ(flags, (uint32_t)(ORX_PAG_BASE | ORX_PAG_COMMIT | 0x7));

    struct { void* addr; uint32_t size; uint32_t attr; OrxRc rc; } bad[] = {
        {(char*)base + 0x1F000, 0x2000, ORX_PAG_DECOMMIT, ORX_ERROR_INVALID_ADDRESS},   // runs past the end
        {(char*)base, 0, ORX_PAG_DECOMMIT, ORX_ERROR_INVALID_PARAMETER},
        {(char*)base, 4096, ORX_PAG_COMMIT | ORX_PAG_DECOMMIT | 3, ORX_ERROR_INVALID_PARAMETER},
        {(char*)base, 4096, 0x80, ORX_ERROR_INVALID_PARAMETER},
        {(void*)&size, 4, ORX_PAG_DECOMMIT, ORX_ERROR_INVALID_ADDRESS},   // a stack: never touched
    };
    for (auto& c : bad)
        EXPECT_EQ(OrxSetMem(c.addr, c.size, c.attr), c.rc);
    void* none = (void*)1;
    EXPECT_EQ(OrxAllocMem(&none, 0, 7), ORX_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(OrxAllocMem(&none, 4096, ORX_PAG_COMMIT), ORX_ERROR_INVALID_PARAMETER) << "no access";
    EXPECT_EQ(OrxAllocMem(&none, 0xF0000000u, 7), ORX_ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(OrxFreeMem(base), ORX_NO_ERROR);
}

TEST(OrxMemory, GuardPagesAndForeignMemory) {
    void* base = nullptr;
    ASSERT_EQ(OrxAllocMem(&base, 0x10000, ORX_PAG_COMMIT | 3), ORX_NO_ERROR);
    ASSERT_EQ(OrxSetMem(base, 4096, 0x1B), ORX_NO_ERROR);
    uint32_t size = 0, flags = 0;
    ASSERT_EQ(OrxQueryMem(base, &size, &flags), ORX_NO_ERROR);
    EXPECT_EQ(flags, (uint32_t)(ORX_PAG_BASE | ORX_PAG_COMMIT | ORX_PAG_GUARD | 3));
    EXPECT_TRUE(writeFaults((char*)base + 10));
    EXPECT_EQ(OrxFreeMem(base), ORX_NO_ERROR);

    // Stack and static data: committed, with their access.
    int local = 0;
    size = 0;
    ASSERT_EQ(OrxQueryMem(&local, &size, &flags), ORX_NO_ERROR);
    EXPECT_GE(size, sizeof local);
    EXPECT_EQ(flags & (ORX_PAG_COMMIT | 3), (uint32_t)(ORX_PAG_COMMIT | 3));
    size = 8;
    ASSERT_EQ(OrxQueryMem(&local, &size, &flags), ORX_NO_ERROR);
    EXPECT_EQ(size, 8u) << "limited by the size asked";
    EXPECT_EQ(OrxQueryMem(nullptr, &size, &flags), ORX_ERROR_INVALID_ADDRESS);
}

}  // namespace
