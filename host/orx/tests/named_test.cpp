#include "orx.h"
#include "wait_handshake.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Names unique to this test run, so that runs in parallel do not meet.
std::string semName(const char* what) { return "\\SEM32\\ORXTEST\\" + std::to_string(getpid()) + what; }
std::string memName(const char* what) { return "\\SHAREMEM\\ORXTEST" + std::to_string(getpid()) + what; }

int waitChild(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(OrxMutexSem, NamesOwnershipAndRecursion) {
    std::string name = semName("A");
    OrxHMtx h = 0, h2 = 0, h3 = 0;
    ASSERT_EQ(OrxCreateMutexSem(name.c_str(), &h, 0, 0), ORX_NO_ERROR);
    EXPECT_EQ(OrxCreateMutexSem(name.c_str(), &h2, 0, 0), ORX_ERROR_DUPLICATE_NAME);
    std::string lower = name;
    for (auto& c : lower) c = (char)tolower((unsigned char)c);
    ASSERT_EQ(OrxOpenMutexSem(lower.c_str(), &h2), ORX_NO_ERROR) << "names ignore case";
    EXPECT_EQ(OrxOpenMutexSem(semName("none").c_str(), &h3), ORX_ERROR_SEM_NOT_FOUND);
    EXPECT_EQ(OrxCreateMutexSem("\\SEM\\X", &h3, 0, 0), ORX_ERROR_INVALID_NAME);
    EXPECT_EQ(OrxCreateMutexSem("\\SEM32\\", &h3, 0, 0), ORX_ERROR_INVALID_NAME);

    uint32_t pid, tid, count;
    ASSERT_EQ(OrxQueryMutexSem(h, &pid, &tid, &count), ORX_NO_ERROR);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(OrxReleaseMutexSem(h), ORX_ERROR_NOT_OWNER);
    EXPECT_EQ(OrxRequestMutexSem(h, ORX_SEM_INDEFINITE_WAIT), ORX_NO_ERROR);
    EXPECT_EQ(OrxRequestMutexSem(h2, 0), ORX_NO_ERROR) << "the same semaphore, same owner";
    ASSERT_EQ(OrxQueryMutexSem(h2, &pid, &tid, &count), ORX_NO_ERROR);
    EXPECT_EQ(pid, (uint32_t)getpid());
    EXPECT_EQ(tid, orxThreadId());
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(OrxCloseMutexSem(h), ORX_ERROR_SEM_BUSY);

    std::atomic<OrxRc> rc{999};
    auto t0 = std::chrono::steady_clock::now();
    std::thread([&] { rc = OrxRequestMutexSem(h, 60); }).join();
    EXPECT_EQ(rc.load(), ORX_ERROR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(55));
    std::thread([&] { rc = OrxReleaseMutexSem(h); }).join();
    EXPECT_EQ(rc.load(), ORX_ERROR_NOT_OWNER);

    // The releases come once the waiter waits for the mutex, so that they are what wakes it.
    std::atomic<pid_t> waiterTid{0};
    std::thread waiter([&] {
        waiterTid = gettid();
        rc = OrxRequestMutexSem(h, ORX_SEM_INDEFINITE_WAIT);
        OrxReleaseMutexSem(h);
    });
    EXPECT_TRUE(orxtest::blockedInWait(waiterTid)) << "the waiter never blocked";
    EXPECT_EQ(OrxReleaseMutexSem(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxReleaseMutexSem(h2), ORX_NO_ERROR);
    waiter.join();
    EXPECT_EQ(rc.load(), ORX_NO_ERROR);
    EXPECT_EQ(OrxCloseMutexSem(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxCloseMutexSem(h2), ORX_NO_ERROR);
    EXPECT_EQ(OrxOpenMutexSem(name.c_str(), &h3), ORX_ERROR_SEM_NOT_FOUND) << "gone with its last handle";
    EXPECT_EQ(OrxRequestMutexSem(h, 0), ORX_ERROR_INVALID_HANDLE);

    // Unnamed: this process only.
    ASSERT_EQ(OrxCreateMutexSem(nullptr, &h, 0, 1), ORX_NO_ERROR);
    ASSERT_EQ(OrxQueryMutexSem(h, &pid, &tid, &count), ORX_NO_ERROR);
    EXPECT_EQ(count, 1u) << "created owned";
    EXPECT_EQ(OrxReleaseMutexSem(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxCloseMutexSem(h), ORX_NO_ERROR);
}

TEST(OrxMutexSem, SerialisesProcessesAndSurvivesAnOwnersEnd) {
    std::string name = semName("B");
    OrxHMtx h = 0;
    ASSERT_EQ(OrxCreateMutexSem(name.c_str(), &h, 0, 0), ORX_NO_ERROR);
    void* shared = nullptr;
    std::string mem = memName("B");   // (a child has another process id)
    ASSERT_EQ(OrxAllocSharedMem(&shared, mem.c_str(), 4096, 0x13), ORX_NO_ERROR);
    volatile int* counter = (volatile int*)shared;

    constexpr int kChildren = 3, kRounds = 200;
    pid_t kids[kChildren];
    for (int k = 0; k < kChildren; k++) {
        kids[k] = fork();
        if (kids[k] == 0) {
            OrxHMtx c = 0;
            void* block = nullptr;
            OrxRc r1 = OrxOpenMutexSem(name.c_str(), &c);
            OrxRc r2 = OrxGetNamedSharedMem(&block, mem.c_str(), 3);
            if (r1 || r2) {
                fprintf(stderr, "child: open %u, shared %u\n", r1, r2);
                _exit(1);
            }
            volatile int* n = (volatile int*)block;
            for (int i = 0; i < kRounds; i++) {
                if (OrxRequestMutexSem(c, ORX_SEM_INDEFINITE_WAIT))
                    _exit(2);
                int v = *n;
                if (i % 16 == 0)
                    usleep(100);
                *n = v + 1;
                OrxReleaseMutexSem(c);
            }
            _exit(0);
        }
    }
    for (int k = 0; k < kChildren; k++)
        EXPECT_EQ(waitChild(kids[k]), 0);
    EXPECT_EQ(*counter, kChildren * kRounds) << "no lost update across processes";

    // A child takes the semaphore and ends without releasing it.
    pid_t kid = fork();
    if (kid == 0) {
        OrxHMtx c = 0;
        if (OrxOpenMutexSem(name.c_str(), &c) || OrxRequestMutexSem(c, 0))
            _exit(1);
        _exit(0);
    }
    ASSERT_EQ(waitChild(kid), 0);
    uint32_t pid, tid, count;
    ASSERT_EQ(OrxQueryMutexSem(h, &pid, &tid, &count), ORX_NO_ERROR);
    EXPECT_EQ(pid, (uint32_t)kid);
    EXPECT_EQ(OrxRequestMutexSem(h, 5000), ORX_ERROR_SEM_OWNER_DIED);
    ASSERT_EQ(OrxQueryMutexSem(h, &pid, &tid, &count), ORX_NO_ERROR);
    EXPECT_EQ(pid, (uint32_t)getpid()) << "taken over";
    EXPECT_EQ(OrxReleaseMutexSem(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxCloseMutexSem(h), ORX_NO_ERROR);
    EXPECT_EQ(OrxFreeMem(shared), ORX_NO_ERROR);
}

TEST(OrxSharedMem, NamedBlocksBetweenProcesses) {
    std::string name = memName("C");
    void* base = nullptr;
    ASSERT_EQ(OrxAllocSharedMem(&base, name.c_str(), 10000, 0x13), ORX_NO_ERROR);
    void* other = nullptr;
    EXPECT_EQ(OrxAllocSharedMem(&other, name.c_str(), 10, 0x13), ORX_ERROR_ALREADY_EXISTS);
    EXPECT_EQ(OrxAllocSharedMem(&other, "\\SHARE\\X", 10, 0x13), ORX_ERROR_INVALID_NAME);
    EXPECT_EQ(OrxGetNamedSharedMem(&other, memName("none").c_str(), 3), ORX_ERROR_FILE_NOT_FOUND);
    strcpy((char*)base + 9990, "parent");
    pid_t kid = fork();
    if (kid == 0) {
        void* mine = nullptr;
        if (OrxGetNamedSharedMem(&mine, name.c_str(), 3))
            _exit(1);
        if (strcmp((char*)mine + 9990, "parent") != 0)
            _exit(2);
        strcpy((char*)mine, "child");
        OrxFreeMem(mine);
        _exit(0);
    }
    ASSERT_EQ(waitChild(kid), 0);
    EXPECT_STREQ((char*)base, "child");
    EXPECT_EQ(OrxFreeMem(base), ORX_NO_ERROR);
    EXPECT_EQ(OrxGetNamedSharedMem(&other, name.c_str(), 3), ORX_ERROR_FILE_NOT_FOUND) << "gone with its last user";

    // A block left behind by a process that ended is taken over by the next create.
    kid = fork();
    if (kid == 0) {
        void* mine = nullptr;
        _exit(OrxAllocSharedMem(&mine, name.c_str(), 64, 0x13) ? 1 : 0);
    }
    ASSERT_EQ(waitChild(kid), 0);
    EXPECT_EQ(OrxGetNamedSharedMem(&other, name.c_str(), 3), ORX_ERROR_FILE_NOT_FOUND);
    kid = fork();
    if (kid == 0) {
        void* mine = nullptr;
        _exit(OrxAllocSharedMem(&mine, name.c_str(), 64, 0x13) ? 1 : 0);
    }
    ASSERT_EQ(waitChild(kid), 0);
    ASSERT_EQ(OrxAllocSharedMem(&base, name.c_str(), 64, 0x13), ORX_NO_ERROR);
    EXPECT_EQ(OrxFreeMem(base), ORX_NO_ERROR);
}

}  // namespace
