// The hand-shake of the wait tests with a thread that is about to block in a wait call: the
// thread publishes its id (gettid) just before the call; the test then waits until the thread
// sleeps in the kernel, instead of sleeping a while and hoping it got there.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace orxtest {

// Whether the thread tid of this process sleeps in the kernel (state S in /proc).
inline bool sleeping(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", (int)tid);
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    char line[512] = {};
    bool s = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* end = s ? std::strrchr(line, ')') : nullptr;
    return end && end[1] == ' ' && end[2] == 'S';
}

// The hand-shake with a thread that is about to block in a wait: it publishes its id just
// before the call, and once it sleeps (twice in a row, a millisecond apart) it is inside the
// wait, as the test holds nothing else it could sleep on. False when that never happened.
inline bool blockedInWait(const std::atomic<pid_t>& tid) {
    int inARow = 0;
    for (int i = 0; i < 20000 && inARow < 2; i++) {
        inARow = tid.load() != 0 && sleeping(tid.load()) ? inARow + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return inARow == 2;
}

// The same for several threads.
template <class Tids>
bool allBlockedInWait(const Tids& tids) {
    for (auto& t : tids)
        if (!blockedInWait(t))
            return false;
    return true;
}

}  // namespace orxtest
